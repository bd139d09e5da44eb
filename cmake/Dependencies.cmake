# JUCE: Debian's package by default; Windows developers point JUCE_DIR at a JUCE
# source tree's installed CMake package (or use SABRO_JUCE_SOURCE_DIR).

set(SABRO_JUCE_SOURCE_DIR "" CACHE PATH "Optional JUCE source tree to add_subdirectory instead of find_package")

if(SABRO_JUCE_SOURCE_DIR)
    add_subdirectory("${SABRO_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    # A cross build does not search the build machine's library folders, where
    # Debian keeps JUCE's package; point at it unless JUCE_DIR says otherwise.
    if(CMAKE_CROSSCOMPILING AND NOT JUCE_DIR AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
        file(GLOB sabro_debian_juce_dirs LIST_DIRECTORIES true "/usr/lib/*-linux-gnu/cmake/JUCE-*")
        if(sabro_debian_juce_dirs)
            list(GET sabro_debian_juce_dirs 0 sabro_debian_juce_dir)
            set(JUCE_DIR "${sabro_debian_juce_dir}" CACHE PATH "Folder holding JUCEConfig.cmake")
        endif()
    endif()
    find_package(JUCE CONFIG REQUIRED)
endif()

# Debian's JUCE modules leave out their bundled zlib, libpng and libjpeg and
# include the system headers instead. On Linux JUCE links them through
# pkg-config; a Windows build links static copies (see
# tools/setup-windows-cross.sh for how they are made).
file(STRINGS "${JUCE_MODULES_DIR}/juce_core/juce_core.h" sabro_juce_without_pnglib
     REGEX "^#define JUCE_INCLUDE_PNGLIB_CODE 0")

add_library(sabro_juce_image_libraries INTERFACE)

if(WIN32 AND sabro_juce_without_pnglib)
    find_path(SABRO_PNG_INCLUDE_DIR png.h REQUIRED)
    find_path(SABRO_JPEG_INCLUDE_DIR NAMES jpegint.h REQUIRED)
    find_path(SABRO_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
    find_library(SABRO_PNG_LIBRARY NAMES libpng16.a png16 REQUIRED)
    find_library(SABRO_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)
    find_library(SABRO_ZLIB_LIBRARY NAMES libz.a z zlib REQUIRED)

    target_include_directories(sabro_juce_image_libraries INTERFACE
        "${SABRO_PNG_INCLUDE_DIR}" "${SABRO_JPEG_INCLUDE_DIR}" "${SABRO_ZLIB_INCLUDE_DIR}")
    # libpng needs zlib, so it comes first.
    target_link_libraries(sabro_juce_image_libraries INTERFACE
        "${SABRO_PNG_LIBRARY}" "${SABRO_JPEG_LIBRARY}" "${SABRO_ZLIB_LIBRARY}")
endif()

# Settings every JUCE-based target of the project shares.
set(SABRO_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
