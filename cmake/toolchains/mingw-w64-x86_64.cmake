# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX thread model,
# which std::thread and std::mutex need).
#
#   cmake -S . -B build-win64 -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#
# Build tools that run during the build (juceaide, the preset generator) stay
# native; only what the build produces is for Windows.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(SABRO_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${SABRO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SABRO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${SABRO_MINGW_TRIPLE}-windres)
set(CMAKE_AR           /usr/bin/${SABRO_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${SABRO_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and from the prefix holding
# the cross-built image libraries; programs come from the build machine.
set(SABRO_WINDOWS_DEPS_PREFIX "" CACHE PATH "Prefix holding the cross-built static libpng and libjpeg")
set(CMAKE_FIND_ROOT_PATH /usr/${SABRO_MINGW_TRIPLE} ${SABRO_WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages may be found anywhere: JUCE's CMake package lives on the build
# machine (JUCE_DIR points at it).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# No runtime DLLs beside the module: the C and C++ runtimes and winpthreads are
# linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools built with this toolchain run under Wine.
find_program(SABRO_WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SABRO_WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${SABRO_WINE_PROGRAM}")
endif()
