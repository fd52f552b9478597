# Warnings and sanitizers, set in one place for every target of the project.
function(stv_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    if(STV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${STV_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${STV_SANITIZE})
    endif()
    if(STV_FUZZ)
        # Coverage for libFuzzer in every library; the fuzz targets themselves link the fuzzer.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
endfunction()
