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
