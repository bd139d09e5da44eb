// What hosts do to a plug-in, done to the built VST3 module through JUCE's VST3
// hosting: many instances, programs, state between instances, every program,
// automation of every parameter, any sample rate and block size, prepare again,
// bypass, a transport that stops, loops, jumps and counts in, the editor opening
// and closing while audio runs. Nothing may ever put NaN or infinity out.

#include "HostedPlugin.h"
#include "ModuleUnderTest.h"
#include "OfflineRender.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace ORB;

namespace
{
    const juce::File module = moduleUnderTest();

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /** A transport the test moves by hand. */
    struct HostTransport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            info.setTimeSignature (TimeSignature { 4, 4 });
            return info;
        }

        double bpm = 120.0, ppq = 0.0;
        bool playing = true;
    };

    struct Played
    {
        float peak = 0.0f;
        int nonFinite = 0;
        double energy = 0.0;
    };

    /** Plays blocks of the given sizes; the transport advances while it plays. */
    Played play (juce::AudioPluginInstance& plugin, HostTransport& transport, double sampleRate,
                 const std::vector<int>& blockSizes, const std::function<void (int)>& beforeBlock = {})
    {
        Played result;
        juce::MidiBuffer midi;

        for (size_t b = 0; b < blockSizes.size(); ++b)
        {
            if (beforeBlock)
                beforeBlock ((int) b);

            juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSizes[b]);
            buffer.clear();
            plugin.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto x = buffer.getSample (ch, i);
                    if (! std::isfinite (x))
                        ++result.nonFinite;
                    else
                    {
                        result.peak = std::max (result.peak, std::abs (x));
                        if (ch < 2)
                            result.energy += (double) x * x;
                    }
                }

            if (transport.playing)
                transport.ppq += blockSizes[b] * transport.bpm / 60.0 / sampleRate;
        }
        return result;
    }

    std::vector<int> blocks (int count, int size) { return std::vector<int> ((size_t) count, size); }

    /** The plug-in's own state tree, out of the XML wrapper the VST3 host keeps it in. */
    juce::ValueTree ownState (juce::AudioPluginInstance& plugin)
    {
        const auto component = HostedPlugin::componentState (plugin);
        return juce::ValueTree::readFromData (component.getData(), component.getSize());
    }

    /** Hands the plug-in a state tree of its own, wrapped as the VST3 host keeps it. */
    void setOwnState (juce::AudioPluginInstance& plugin, const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        HostedPlugin::setComponentState (plugin, stream.getMemoryBlock());
    }

    /** Prepares with all seven stereo buses, as the renderer and real hosts do. */
    void prepare (juce::AudioPluginInstance& plugin, HostTransport& transport, double sampleRate, int blockSize)
    {
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (sampleRate, blockSize);
    }
}

TEST (HostBehaviour, InstantiatesAndReleasesManyTimes)
{
    for (int i = 0; i < 25; ++i)
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_GE (plugin->getParameters().size(), 98);
        if (i % 5 == 0)
        {
            HostTransport transport;
            prepare (*plugin, transport, 48000.0, 512);
            EXPECT_EQ (play (*plugin, transport, 48000.0, blocks (4, 512)).nonFinite, 0);
            plugin->releaseResources();
        }
    }
}

TEST (HostBehaviour, OffersTheFactoryProgramsAndSwitchesToThem)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 27);
    EXPECT_EQ (plugin->getProgramName (0), "1 Taiko");
    EXPECT_EQ (plugin->getProgramName (13), "QK808");
    EXPECT_EQ (plugin->getProgramName (24), "Trance lead");

    plugin->setCurrentProgram (3);
    EXPECT_EQ (plugin->getCurrentProgram(), 3);

    // Blank Slate plays nothing; QK808 plays its kit.
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);
    EXPECT_EQ (play (*plugin, transport, 48000.0, blocks (200, 512)).peak, 0.0f);

    plugin->setCurrentProgram (13);
    EXPECT_GT (play (*plugin, transport, 48000.0, blocks (200, 512)).peak, 0.01f);
}

TEST (HostBehaviour, ANewInstanceReportsTheProgramItPlaysSoEveryProgramCanBeChosen)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getCurrentProgram(), 13) << "the default kit, QK808";

    juce::MemoryBlock constructed;
    plugin->getStateInformation (constructed);

    // Choosing the first program in the host's menu loads it.
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);
    plugin->setCurrentProgram (0);
    play (*plugin, transport, 48000.0, blocks (1, 512));
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    juce::MemoryBlock chosen;
    plugin->getStateInformation (chosen);
    EXPECT_NE (chosen, constructed);
}

TEST (HostBehaviour, PatternChangesFromMidiAndSwingTravelInTheState)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The settings and a swing, as a state that a host stored would carry them.
    auto tree = ownState (*plugin);
    auto miscData = tree.getChildWithName ("miscData");
    ASSERT_TRUE (miscData.isValid());
    miscData.setProperty ("midiPatternChannel", 9, nullptr).setProperty ("midiPatternChange", "now", nullptr);
    miscData.getChildWithName ("pattern3").setProperty ("swing", 0.625, nullptr);
    setOwnState (*plugin, tree);

    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);
    play (*plugin, transport, 48000.0, blocks (2, 512));

    // Note 38 (D1) on channel 9 selects pattern C at once.
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (9, 38, (juce::uint8) 100), 100);
    plugin->processBlock (buffer, midi);

    const auto state = ownState (*plugin);
    EXPECT_EQ ((double) state.getChildWithProperty ("id", "PATTERN")["value"], 2.0);
    EXPECT_EQ ((int) state.getChildWithName ("miscData")["midiPatternChannel"], 9);
    EXPECT_EQ ((double) state.getChildWithName ("miscData").getChildWithName ("pattern3")["swing"], 0.625);
}

TEST (HostBehaviour, StateSavedByOneInstanceRestoresInAnother)
{
    auto a = load();
    auto b = load();
    ASSERT_TRUE (a != nullptr && b != nullptr);

    HostTransport ta, tb;
    prepare (*a, ta, 48000.0, 512);
    prepare (*b, tb, 48000.0, 512);

    // Program and parameter changes reach a plug-in with its next block.
    a->setCurrentProgram (1);
    play (*a, ta, 48000.0, blocks (2, 512));
    a->getParameters()[3]->setValueNotifyingHost (0.25f); // Voice 1 Level
    a->getParameters()[5]->setValueNotifyingHost (0.6f);  // Voice 1 Start Frequency
    play (*a, ta, 48000.0, blocks (2, 512));

    juce::MemoryBlock state;
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 1000u);
    b->setStateInformation (state.getData(), (int) state.getSize());
    play (*b, tb, 48000.0, blocks (2, 512));

    // The host's own copies of parameter values follow on the message loop, which
    // this test does not run; the plug-ins' states are compared instead.
    juce::MemoryBlock restored;
    b->getStateInformation (restored);
    EXPECT_EQ (restored, state);

    // From the same song position, both play the same.
    ta.ppq = tb.ppq = 0.0;
    const auto pa = play (*a, ta, 48000.0, blocks (100, 512));
    const auto pb = play (*b, tb, 48000.0, blocks (100, 512));
    EXPECT_GT (pa.energy, 0.0);
    EXPECT_NEAR (pa.energy, pb.energy, pa.energy * 1.0e-3);
}

TEST (HostBehaviour, EveryProgramRendersCleanly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (int program = 0; program < plugin->getNumPrograms(); ++program)
    {
        OfflineRender::Settings settings;
        settings.program = program;
        settings.bars = 1.0;
        settings.tailSeconds = 0.5;
        const auto result = OfflineRender::render (*plugin, settings);
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();

        const auto levels = OfflineRender::measure (result.main);
        EXPECT_EQ (levels.nonFiniteSamples, 0) << program;
        EXPECT_LT (levels.peak, 1.0f) << program;
        if (plugin->getProgramName (program) != "Blank Slate")
        {
            EXPECT_GT (levels.rms, 0.0f) << program;
        }
    }
}

TEST (HostBehaviour, AutomationOfEveryParameterWhilePlaying)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 256);

    auto& parameters = plugin->getParameters();
    std::mt19937 random (9);

    const auto played = play (*plugin, transport, 48000.0, blocks (parameters.size() * 4, 256), [&] (int block) {
        // Every block moves one parameter (the wrapper's bypass included) somewhere new.
        auto* parameter = parameters[block % parameters.size()];
        if (parameter->getName (64) != "Bypass")
            parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
    });

    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_LT (played.peak, 8.0f);
}

TEST (HostBehaviour, AnySampleRateAndBlockSize)
{
    struct Case
    {
        double rate;
        int announced;
        std::vector<int> sizes;
        const char* what;
    };
    std::mt19937 random (4);
    std::vector<int> varying;
    for (int i = 0; i < 200; ++i)
        varying.push_back (1 + (int) (random() % 4096));

    const Case cases[] = {
        { 44100.0, 512, blocks (100, 512), "44.1 kHz" },
        { 48000.0, 1, blocks (4000, 1), "single samples" },
        { 96000.0, 4096, blocks (30, 4096), "96 kHz, 4096" },
        { 192000.0, 64, blocks (400, 64), "192 kHz" },
        { 48000.0, 4096, varying, "varying sizes" },
    };
    // A block longer than the host announced breaks the VST3 contract, and the
    // framework's VST3 wrapper of this version copies it into a buffer sized by the
    // announcement; the processor itself copes (see the audio-callback tests), the
    // wrapper does not, so that case is not played through the module.

    for (const auto& c : cases)
    {
        auto plugin = load (c.rate, c.announced);
        ASSERT_NE (plugin, nullptr);
        HostTransport transport;
        prepare (*plugin, transport, c.rate, c.announced);

        const auto played = play (*plugin, transport, c.rate, c.sizes);
        EXPECT_EQ (played.nonFinite, 0) << c.what;
        EXPECT_GT (played.peak, 0.0f) << c.what;
        EXPECT_LT (played.peak, 4.0f) << c.what;
    }
}

TEST (HostBehaviour, PrepareAgainMidStream)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);
    play (*plugin, transport, 48000.0, blocks (50, 512));

    prepare (*plugin, transport, 96000.0, 256);
    const auto played = play (*plugin, transport, 96000.0, blocks (400, 256));
    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_GT (played.peak, 0.01f);
}

TEST (HostBehaviour, BypassSilencesAndReturns)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessorParameter* bypass = plugin->getBypassParameter();
    for (auto* p : plugin->getParameters())
        if (bypass == nullptr && p->getName (64) == "Bypass")
            bypass = p;
    ASSERT_NE (bypass, nullptr);

    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);

    bypass->setValueNotifyingHost (1.0f);
    play (*plugin, transport, 48000.0, blocks (2, 512)); // let the change arrive
    EXPECT_EQ (play (*plugin, transport, 48000.0, blocks (200, 512)).peak, 0.0f);

    bypass->setValueNotifyingHost (0.0f);
    EXPECT_GT (play (*plugin, transport, 48000.0, blocks (200, 512)).peak, 0.01f);
}

TEST (HostBehaviour, TransportStopsLoopsJumpsAndCountsIn)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);

    // A two-bar count-in from -8 quarter notes.
    transport.ppq = -8.0;
    auto played = play (*plugin, transport, 48000.0, blocks (400, 512));
    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_GT (played.peak, 0.01f);

    // A one-bar loop: jump back every bar.
    played = play (*plugin, transport, 48000.0, blocks (400, 512), [&] (int block) {
        if (block % 188 == 0)
            transport.ppq = 4.0;
    });
    EXPECT_EQ (played.nonFinite, 0);

    // Random locates.
    std::mt19937 random (8);
    played = play (*plugin, transport, 48000.0, blocks (200, 512), [&] (int block) {
        if (block % 17 == 0)
            transport.ppq = (double) (random() % 200) - 50.0;
    });
    EXPECT_EQ (played.nonFinite, 0);

    // Stopped: the last hits ring out, then silence; nothing new starts.
    transport.playing = false;
    play (*plugin, transport, 48000.0, blocks (300, 512));
    played = play (*plugin, transport, 48000.0, blocks (100, 512));
    EXPECT_EQ (played.peak, 0.0f);
}

TEST (HostBehaviour, ProcessesWhileTheEditorOpensAndCloses)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> nonFinite { 0 }, blocksPlayed { 0 };

    std::thread audio ([&] {
        while (! stop.load())
        {
            nonFinite += play (*plugin, transport, 48000.0, blocks (1, 512)).nonFinite;
            ++blocksPlayed;
        }
    });

    for (int i = 0; i < 8; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->setSize (editor->getWidth(), editor->getHeight());
        juce::Thread::sleep (20);
    }

    while (blocksPlayed.load() < 20)
        std::this_thread::yield();

    stop = true;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
}

TEST (HostBehaviour, StatesRestoredWhileAudioRunsSaveAsRestored)
{
    // Two kits restored in turn, hundreds of times, while another thread processes at
    // the pace of a sound card: whatever the audio thread does meanwhile, a save right
    // after the restore, or a moment later, gives back the state just restored.
    auto plugin = load (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    HostTransport transport;
    prepare (*plugin, transport, 48000.0, 64);

    std::array<juce::MemoryBlock, 2> states;
    for (const auto& [index, program] : { std::pair { 0, 13 }, std::pair { 1, 11 } })
    {
        plugin->setCurrentProgram (program);
        play (*plugin, transport, 48000.0, blocks (1, 64));
        plugin->getStateInformation (states[(size_t) index]);
    }
    ASSERT_NE (states[0], states[1]);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        while (! stop.load())
        {
            play (*plugin, transport, 48000.0, blocks (1, 64));
            std::this_thread::sleep_for (std::chrono::microseconds (1333)); // 64 samples at 48 kHz
        }
    });

    int differing = 0;
    for (int round = 0; round < 300; ++round)
    {
        const auto& state = states[(size_t) round % 2];
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        if (round % 4 == 0)
            juce::Thread::sleep (5);

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        differing += saved == state ? 0 : 1;
    }

    stop = true;
    audio.join();
    EXPECT_EQ (differing, 0) << "re-saves that differ from the state just restored, of 300";
}
