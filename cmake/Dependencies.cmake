# JUCE: Debian's package by default; Windows developers point JUCE_DIR at a JUCE
# source tree's installed CMake package (or use SABRO_JUCE_SOURCE_DIR).

set(SABRO_JUCE_SOURCE_DIR "" CACHE PATH "Optional JUCE source tree to add_subdirectory instead of find_package")

if(SABRO_JUCE_SOURCE_DIR)
    add_subdirectory("${SABRO_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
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
