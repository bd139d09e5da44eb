# Compiler launcher and sanitizer switches shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

set(SABRO_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, 'address;undefined' or 'thread'")

if(SABRO_SANITIZE)
    list(JOIN SABRO_SANITIZE "," sabro_sanitizers)
    add_compile_options(-fsanitize=${sabro_sanitizers} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${sabro_sanitizers})
    if("undefined" IN_LIST SABRO_SANITIZE)
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# Coverage instrumentation for the libFuzzer targets (clang only); the targets
# themselves link with -fsanitize=fuzzer.
option(SABRO_FUZZ "Instrument the code for libFuzzer and build the fuzz targets" OFF)

if(SABRO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "SABRO_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings are errors in the project's own code. JUCE's headers are included as
# system headers (see Plugin.cmake), and its module sources are compiled without
# warnings (sabro_quiet_framework_sources): they are the framework's to mend, and a
# build should show its progress, not a page of someone else's notes.
option(SABRO_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" ON)

function(sabro_warnings_as_errors)
    if(SABRO_WARNINGS_AS_ERRORS)
        set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
            PROPERTIES COMPILE_OPTIONS "$<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>")
    endif()
endfunction()

# The framework's module sources (and the format wrappers, which live among them)
# are compiled without warnings, in every folder whose targets compile them.
function(sabro_quiet_framework_sources)
    file(GLOB framework_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
    foreach(folder ${ARGN})
        set_source_files_properties(${framework_sources} DIRECTORY "${folder}"
            PROPERTIES COMPILE_OPTIONS "$<IF:$<CXX_COMPILER_ID:MSVC>,/w,-w>")
    endforeach()
endfunction()
