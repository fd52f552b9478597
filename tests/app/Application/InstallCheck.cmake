# Installs the build into a scratch prefix and checks that the desktop entry and the document type
# arrive where the desktop looks for them, in a form its own tools accept.
# Arguments: -DBUILD_DIR=<build folder> -DPREFIX=<scratch prefix>
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(installed bin/stavelo share/applications/org.stavelo.Stavelo.desktop share/mime/packages/org.stavelo.Stavelo.xml)
    if(NOT EXISTS "${PREFIX}/${installed}")
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

execute_process(COMMAND desktop-file-validate "${PREFIX}/share/applications/org.stavelo.Stavelo.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "error:")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()

# The database the desktop builds from the package must map the extension to the type.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_DIRS=${PREFIX}/share" update-mime-database "${PREFIX}/share/mime"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "update-mime-database: ${result} ${output}")
endif()
file(READ "${PREFIX}/share/mime/globs2" globs)
if(NOT globs MATCHES "application/x-stavelo:\\*\\.stvl")
    message(FATAL_ERROR "*.stvl is not mapped to application/x-stavelo:\n${globs}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
