# A small plug-in host library (JUCE's VST3 hosting plus WAV writing) for the
# command-line tools and the tests that load the built modules from outside.
# It is compiled once and linked by every host-side executable.

# What every command-line tool shares (argument reading, program choice, preset
# files); each tool compiles it against the JUCE it links, the plug-in's or this
# library's. The preset check reads states with the plug-in's own reader.
set(SABRO_COMMAND_LINE_SOURCES
    tools/common/CommandLine.cpp
    tools/common/OptionReader.cpp
    tools/common/ParameterSettings.cpp
    tools/common/ProgramChoice.cpp
    tools/common/ProgramOptions.cpp
    tools/common/SavedStateFile.cpp)

add_library(SabroHost STATIC
    tools/host/HostedPlugin.cpp
    tools/host/OfflineRender.cpp
    ${SABRO_COMMAND_LINE_SOURCES}
    patterns/StateStreamReader.cpp
    patterns/PatternChain.cpp
    patterns/ChainHandOver.cpp
    base/HandOverPoints.cpp
    base/WavFile.cpp)

target_include_directories(SabroHost PUBLIC "${CMAKE_SOURCE_DIR}/tools/host" "${CMAKE_SOURCE_DIR}/tools/common")
target_include_directories(SabroHost PRIVATE "${CMAKE_SOURCE_DIR}")
target_include_directories(SabroHost SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
sabro_warnings_as_errors(tools/host/HostedPlugin.cpp tools/host/OfflineRender.cpp ${SABRO_COMMAND_LINE_SOURCES})

target_compile_definitions(SabroHost
    PUBLIC
        ${SABRO_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=0
        JUCE_STANDALONE_APPLICATION=1)

target_link_libraries(SabroHost
    PRIVATE
        sabro_juce_image_libraries
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Re-export the module definitions (JUCE_MODULE_AVAILABLE_*) and include paths,
# so consumers see the same configuration the modules were compiled with.
target_compile_definitions(SabroHost INTERFACE
    $<TARGET_GENEX_EVAL:SabroHost,$<TARGET_PROPERTY:SabroHost,COMPILE_DEFINITIONS>>)
target_include_directories(SabroHost INTERFACE
    $<TARGET_GENEX_EVAL:SabroHost,$<TARGET_PROPERTY:SabroHost,INCLUDE_DIRECTORIES>>)

# Where the built modules land, for tools and tests that load them.
set(SABRO_ARTEFACTS_DIR "${CMAKE_BINARY_DIR}/SabroKirune_artefacts/${CMAKE_BUILD_TYPE}")
set(SABRO_VST3_PATH "${SABRO_ARTEFACTS_DIR}/VST3/Sabro Kirune.vst3")
set(SABRO_LV2_PATH "${SABRO_ARTEFACTS_DIR}/LV2/Sabro Kirune.lv2")
set(SABRO_STANDALONE_PATH "${SABRO_ARTEFACTS_DIR}/Standalone/Sabro Kirune")

# A path of the build machine as programs built here see it: a Windows build
# running under Wine reaches the build machine's root through drive Z:.
function(sabro_path_for_target out path)
    if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX)
        set(${out} "Z:${path}" PARENT_SCOPE)
    else()
        set(${out} "${path}" PARENT_SCOPE)
    endif()
endfunction()

sabro_path_for_target(SABRO_TARGET_VST3_PATH "${SABRO_VST3_PATH}")

# Debian's JUCE decodes images with the system libpng and libjpeg.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(SabroHost PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
