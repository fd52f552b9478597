# Warnings and sanitizers, set in one place for every target of the project.
function(stv_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(STV_WARNINGS_AS_ERRORS)
        # Our own sources only: the libraries' headers come in as system headers, which warn about nothing.
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    if(STV_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A test fixture in an unnamed namespace is only reported as such when its file is not the
        # translation unit's main file, which every file of a unity batch is not. (clang has no such
        # warning.)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(STV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${STV_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${STV_SANITIZE})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC 12 finds uninitialized members in std::regex and std::function under the address
            # sanitizer that are not there (GCC bug 105616); the plain build keeps the warning.
            target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
        endif()
    endif()
    if(STV_FUZZ)
        # Coverage for libFuzzer in every library; the fuzz targets themselves link the fuzzer.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
endfunction()

# Precompiled headers: the Qt and standard headers nearly every source of a target includes, parsed
# once per target instead of once per translation unit. KIND is core (no widgets, for the engine
# and everything below it), widgets, or a test kind (core-test, widgets-test) that adds GoogleTest.
function(stv_precompile_headers target kind)
    set(core_headers
        <QByteArray> <QColor> <QFont> <QHash> <QImage> <QList> <QMap> <QObject> <QPainter>
        <QPainterPath> <QPointF> <QRectF> <QSizeF> <QString> <QStringList> <QVariant>
        <algorithm> <cmath> <functional> <memory> <optional> <vector>)
    set(widget_headers <QApplication> <QEvent> <QLabel> <QLayout> <QPushButton> <QStyle> <QWidget>)
    set(test_headers <QTest> <gtest/gtest.h>)
    set(headers ${core_headers})
    if(kind MATCHES "^widgets")
        list(APPEND headers ${widget_headers})
    endif()
    if(kind MATCHES "-test$")
        list(APPEND headers ${test_headers})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Test programs are compiled without optimisation: their own code only drives the product
# libraries, which keep the build type's optimisation, and it compiles in about half the time.
function(stv_configure_test_target target)
    stv_configure_target(${target})
    target_compile_options(${target} PRIVATE -O0)
endfunction()
