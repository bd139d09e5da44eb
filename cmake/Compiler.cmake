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
