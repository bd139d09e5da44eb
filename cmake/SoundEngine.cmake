# The sound engine: the whole audio path (DrumEngine), the step clocks, the
# transports, the voices and their renderers. Its sources are compiled into the
# core library with the rest of the project's code (Plugin.cmake); here they are
# also compiled on their own, against no JUCE module but juce_core and
# juce_audio_basics, so that an include of anything with a window in it (or of
# the plug-in framework) fails the build.

set(SABRO_ENGINE_SOURCES
    base/VoiceParameters.cpp
    base/StepTiming.cpp
    voice/WaveTables.cpp
    voice/VoiceEnvelope.cpp
    voice/FMOperator.cpp
    voice/FMVoice.cpp
    voice/VoiceCharacter.cpp
    voice/VoiceBatchRenderer.cpp
    voice/VoiceBatchKernel.cpp
    voice/VoiceBatchKernelAvx2.cpp
    voice/VoiceBatchKernelAvx512.cpp
    voice/MtsClient.cpp
    base/WindowsKnownFolders.cpp
    plugin/TrackSequencer.cpp
    plugin/TransportReader.cpp
    plugin/StandaloneTransport.cpp
    plugin/DrumEngine.cpp)

# A module folder that holds just the two modules the engine may use.
set(sabro_engine_modules "${CMAKE_BINARY_DIR}/engine-modules")
file(MAKE_DIRECTORY "${sabro_engine_modules}")
foreach(module juce_core juce_audio_basics)
    if(NOT EXISTS "${sabro_engine_modules}/${module}")
        file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${sabro_engine_modules}/${module}" COPY_ON_ERROR SYMBOLIC)
    endif()
endforeach()

# Compiled, never linked: the engine's code ships in the core library only.
add_library(SabroEngineCheck OBJECT ${SABRO_ENGINE_SOURCES})
target_include_directories(SabroEngineCheck PRIVATE "${CMAKE_SOURCE_DIR}")
target_include_directories(SabroEngineCheck SYSTEM PRIVATE "${sabro_engine_modules}")
target_compile_definitions(SabroEngineCheck PRIVATE
    ${SABRO_JUCE_DEFINITIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    $<IF:$<CONFIG:Debug>,DEBUG=1,NDEBUG=1>)
target_link_libraries(SabroEngineCheck PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
