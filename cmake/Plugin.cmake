# The plug-in: one static library with all of the project's own code (the
# shared-code target JUCE creates for the plug-in), and the format wrappers
# that link it.

set(SABRO_FORMATS VST3 Standalone)

# The LV2 build writes its manifest by loading the module into a helper program,
# which cannot load a module built with sanitizers; sanitizer builds leave LV2 out.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT SABRO_SANITIZE AND NOT SABRO_FUZZ)
    list(APPEND SABRO_FORMATS LV2)
endif()

juce_add_plugin(SabroKirune
    PRODUCT_NAME "Sabro Kirune"
    COMPANY_NAME "ORB Co."
    COMPANY_WEBSITE "https://orb-co.example"
    BUNDLE_ID "co.orb.sabrokirune"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE ORBB
    PLUGIN_CODE Orbd
    FORMATS ${SABRO_FORMATS}
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    LV2URI "https://orb-co.example/plugins/sabro-kirune"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The LV2's audio ports are named after the buses once JUCE has written its manifest
# (its POST_BUILD step, added by juce_add_plugin, runs first).
if(TARGET SabroKirune_LV2)
    add_custom_command(TARGET SabroKirune_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DTTL=$<TARGET_FILE_DIR:SabroKirune_LV2>/dsp.ttl"
                -P "${CMAKE_CURRENT_LIST_DIR}/NameLv2Ports.cmake"
        VERBATIM)
endif()

# The project's own code, layer by layer (see Layers.cmake).
include(Layers)

sabro_add_layer(base SOURCES
    base/DeferredParameterNotifier.cpp
    base/HitNotes.cpp
    base/HandOverPoints.cpp
    base/ParameterIds.cpp
    base/StepCondition.cpp
    base/StepTiming.cpp
    base/VoiceParameters.cpp
    base/WavFile.cpp
    base/WindowsKnownFolders.cpp)

sabro_add_layer(voice DEPENDS base MODULES juce_core juce_audio_basics SOURCES
    voice/FMOperator.cpp
    voice/FMVoice.cpp
    voice/VoiceCharacter.cpp
    voice/VoiceBatchRenderer.cpp
    voice/MtsClient.cpp
    voice/VoiceEnvelope.cpp
    voice/VoiceBatchKernel.cpp
    voice/VoiceBatchKernelAvx2.cpp
    voice/VoiceBatchKernelAvx512.cpp
    voice/WaveTables.cpp)

# The audio path holds no window or plug-in-framework header: a test or a benchmark
# drives it without a processor.
sabro_add_layer(engine DEPENDS voice base MODULES juce_core juce_audio_basics SOURCES
    engine/DrumEngine.cpp
    engine/Lv2PositionFollower.cpp
    engine/HitNoteOutput.cpp
    engine/SongLeapDetector.cpp
    engine/TrackSequencer.cpp
    engine/TransportReader.cpp)

sabro_add_layer(patterns DEPENDS engine base SOURCES
    patterns/ChainHandOver.cpp
    patterns/Clipboards.cpp
    patterns/EditHistory.cpp
    patterns/EditOperations.cpp
    patterns/EvenHits.cpp
    patterns/HostEchoFilter.cpp
    patterns/Lane.cpp
    patterns/LoadedKit.cpp
    patterns/MidiLearn.cpp
    patterns/PatternBank.cpp
    patterns/PatternChain.cpp
    patterns/PatternMidiFile.cpp
    patterns/PatternMirror.cpp
    patterns/PatternModel.cpp
    patterns/PatternTree.cpp
    patterns/ProgramList.cpp
    patterns/SequencerSettings.cpp
    patterns/StateIds.cpp
    patterns/StateStore.cpp
    patterns/StateStreamReader.cpp)

sabro_add_layer(plugin DEPENDS patterns engine voice base SOURCES
    plugin/OneShot.cpp
    plugin/ParameterLayout.cpp
    plugin/PluginFactory.cpp
    plugin/PluginProcessor.cpp)

sabro_add_layer(look DEPENDS base SOURCES
    look/EditLookAndFeel.cpp
    look/EmbeddedTypeface.cpp
    look/HeaderLookAndFeel.cpp
    look/HollowButtonLookAndFeel.cpp
    look/KiruneLookAndFeel.cpp
    look/KiruneTrackLookAndFeel.cpp
    look/LoadLookAndFeel.cpp
    look/LookResources.cpp
    look/ORBLookAndFeel.cpp
    look/PlusMinusLookAndFeel.cpp
    look/RandomizeDiceLookAndFeel.cpp
    look/SaveLookAndFeel.cpp
    look/StandaloneAppLookAndFeel.cpp
    look/TextFieldLookAndFeel.cpp
    look/XLookAndFeel.cpp)

sabro_add_layer(presets DEPENDS plugin look SOURCES
    presets/FactoryPresetListModel.cpp
    presets/FactoryPresetRow.cpp
    presets/PresetManagerComponent.cpp
    presets/UserPresetFolder.cpp
    presets/UserPresetListModel.cpp
    presets/UserPresetRow.cpp
    presets/UserPresetSlot.cpp)

sabro_add_layer(editor DEPENDS presets plugin look SOURCES
    editor/BoundSlider.cpp
    editor/ButtonEditAttachment.cpp
    editor/ChainEntryButton.cpp
    editor/ChainStrip.cpp
    editor/ChokeGroupBadge.cpp
    editor/ClearTrackAttachment.cpp
    editor/ComboBoxEditAttachment.cpp
    editor/ConditionButton.cpp
    editor/CreateEditor.cpp
    editor/DesignSpace.cpp
    editor/DrumTrackAttachment.cpp
    editor/DrumTrackButton.cpp
    editor/EditAttachment.cpp
    editor/EditMenus.cpp
    editor/EditorFooter.cpp
    editor/EvenHitsChooser.cpp
    editor/FillButton.cpp
    editor/FrequencyLabel.cpp
    editor/GestureSlider.cpp
    editor/LaneSelector.cpp
    editor/LayoutTable.cpp
    editor/LengthButtonAttachment.cpp
    editor/KitNameButton.cpp
    editor/LogoButton.cpp
    editor/MidiLearnMenu.cpp
    editor/ModulationSlider.cpp
    editor/PanParameterSlider.cpp
    editor/ParameterButton.cpp
    editor/ParameterComboBox.cpp
    editor/ParameterSlider.cpp
    editor/PatternAttachment.cpp
    editor/PluginEditor.cpp
    editor/PopupButton.cpp
    editor/RandomizerAttachment.cpp
    editor/SettingsButton.cpp
    editor/SliderEditAttachment.cpp
    editor/SwingSlider.cpp
    editor/TooltipText.cpp
    editor/TrackControls.cpp
    editor/UndoButton.cpp
    editor/ValueBubble.cpp
    editor/VoiceControls.cpp
    editor/WindowScenes.cpp)

# JACK for the Standalone app, on Linux: an audio device type of the app's own
# (JUCE's carries no MIDI and names its ports by number). Only the headers are
# needed to build; the app loads libjack when it looks for a server.
set(sabro_jack_sources)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(SABRO_JACK_INCLUDE_DIR jack/jack.h)
    if(NOT SABRO_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "JACK's headers are missing (Debian: libjack-jackd2-dev, see tools/setup-debian.sh)")
    endif()
    set(sabro_jack_sources standalone/StandaloneJack.cpp)
    set(SABRO_JACK ON)
endif()

sabro_add_layer(standalone DEPENDS editor presets plugin look SOURCES
    standalone/PeriodMidi.cpp
    standalone/SkippedFrames.cpp
    ${sabro_jack_sources}
    standalone/StandaloneSettings.cpp
    standalone/StandaloneTransport.cpp
    standalone/StandaloneTransportOwner.cpp
    standalone/StandaloneWindow.cpp
    standalone/TransportStrip.cpp)


# The voices' arithmetic is never fused into multiply-adds, so that every path
# of the voice batch renderer rounds as the scalar voice does. The AVX2 and AVX-512
# variants of the batch renderer are the only sources built for more than
# baseline x86-64; each is called only after the processor has reported its
# instruction set. On Windows, GCC cannot align the stack for spilled 32- and
# 64-byte registers, so those sources are assembled with unaligned moves there.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_property(SOURCE voice/FMVoice.cpp voice/VoiceEnvelope.cpp voice/VoiceBatchRenderer.cpp
                        voice/VoiceBatchKernel.cpp voice/VoiceBatchKernelAvx2.cpp voice/VoiceBatchKernelAvx512.cpp
                 DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)

    # The batches' vectors never cross a function boundary that another compiler
    # or instruction set could see, so GCC's notes on their calling convention
    # do not apply.
    set_property(SOURCE voice/VoiceBatchRenderer.cpp voice/VoiceBatchKernel.cpp voice/VoiceBatchKernelAvx2.cpp
                        voice/VoiceBatchKernelAvx512.cpp
                 DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)

    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set_property(SOURCE voice/VoiceBatchKernelAvx2.cpp DIRECTORY "${CMAKE_SOURCE_DIR}"
                     APPEND PROPERTY COMPILE_OPTIONS -mavx2)
        set_property(SOURCE voice/VoiceBatchKernelAvx512.cpp DIRECTORY "${CMAKE_SOURCE_DIR}"
                     APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mavx512f -mavx512vl -mavx512dq -mprefer-vector-width=512)
        if(WIN32)
            set_property(SOURCE voice/VoiceBatchKernelAvx2.cpp voice/VoiceBatchKernelAvx512.cpp DIRECTORY "${CMAKE_SOURCE_DIR}"
                         APPEND PROPERTY COMPILE_OPTIONS -Wa,-muse-unaligned-vector-move)
        endif()
    endif()
endif()

if(SABRO_JACK)
    target_include_directories(SabroKirune SYSTEM PRIVATE "${SABRO_JACK_INCLUDE_DIR}")
    target_compile_definitions(SabroKirune PUBLIC SABRO_JACK=1)
    target_link_libraries(SabroKirune PRIVATE ${CMAKE_DL_LIBS})
endif()

# The Standalone app is the framework's, with a window of the project's own
# (standalone/StandaloneWindow) made by standalone/StandaloneApp.cpp.
if(TARGET SabroKirune_Standalone)
    target_sources(SabroKirune_Standalone PRIVATE standalone/StandaloneApp.cpp)
    sabro_warnings_as_errors(standalone/StandaloneApp.cpp)
    target_compile_definitions(SabroKirune_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

target_include_directories(SabroKirune PUBLIC "${CMAKE_SOURCE_DIR}")

target_compile_definitions(SabroKirune
    PUBLIC
        ${SABRO_JUCE_DEFINITIONS}
        # The plug-in ignores MIDI controllers; without this the VST3 wrapper
        # would add 2,080 hidden controller parameters.
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        # Debian's JUCE names the LV2 URI after the product, which contains a
        # blank; hosts refuse such a URI.
        JucePlugin_LV2URI="https://orb-co.example/plugins/sabro-kirune")

target_link_libraries(SabroKirune
    PRIVATE
        SabroResources
        sabro_juce_image_libraries
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Module headers for everything that links the core library (tests, tools), as
# system headers: their warnings are JUCE's, not the project's.
target_include_directories(SabroKirune SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
get_target_property(sabro_resource_includes SabroResources INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(SabroKirune PUBLIC ${sabro_resource_includes})

# With sanitizers the runtime lives in the host executable, so the module itself
# links with its sanitizer symbols still undefined.
if((SABRO_SANITIZE OR SABRO_FUZZ) AND TARGET SabroKirune_VST3)
    target_link_options(SabroKirune_VST3 PRIVATE "-Wl,-z,undefs")
endif()

# The Windows module and app ship without symbols; the mingw runtime libraries
# linked into them carry debug sections of their own.
if(MINGW)
    foreach(wrapper SabroKirune_VST3 SabroKirune_Standalone)
        if(TARGET ${wrapper})
            target_link_options(${wrapper} PRIVATE $<$<CONFIG:Release>:-s>)
        endif()
    endforeach()
endif()
