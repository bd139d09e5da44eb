// The Standalone app's window as the framework builds it: its transport strip,
// played through the app's own audio player, and the settings the app keeps.

#include "GuiTestSupport.h"
#include "plugin/StandaloneSettings.h"
#include "plugin/StandaloneWindow.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A sound card that never runs by itself: the test calls the app's audio
        callback, as a device's thread would. */
    class TestDevice : public juce::AudioIODevice
    {
    public:
        TestDevice() : juce::AudioIODevice ("Test device", "Test") {}

        juce::StringArray getOutputChannelNames() override         { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override          { return {}; }
        juce::Array<double> getAvailableSampleRates() override     { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override        { return { blockSize }; }
        int getDefaultBufferSize() override                         { return blockSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override                                       {}
        bool isOpen() override                                      { return true; }
        void start (juce::AudioIODeviceCallback*) override          {}
        void stop() override                                        {}
        bool isPlaying() override                                   { return true; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return blockSize; }
        double getCurrentSampleRate() override                      { return sampleRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override  { return 3; }
        juce::BigInteger getActiveInputChannels() const override   { return 0; }
        int getOutputLatencyInSamples() override                    { return 0; }
        int getInputLatencyInSamples() override                     { return 0; }
    };

    /** The app's window, with its sound card replaced by the test's. */
    class StandaloneApp
    {
    public:
        explicit StandaloneApp (juce::PropertySet& settings)
            : window ("Sabro Kirune", juce::Colours::black, &settings, false)
        {
            window.setVisible (true);
            holder().deviceManager.closeAudioDevice();
            holder().player.audioDeviceAboutToStart (&device);
        }

        ~StandaloneApp()
        {
            holder().player.audioDeviceStopped();
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        }

        juce::StandalonePluginHolder& holder()  { return *window.getPluginHolder(); }
        ORBDrumAudioProcessor& processor()      { return dynamic_cast<ORBDrumAudioProcessor&> (*holder().processor); }

        ORBDrumAudioProcessorEditor& editor()
        {
            auto* editor = dynamic_cast<ORBDrumAudioProcessorEditor*> (processor().getActiveEditor());
            if (editor == nullptr)
                throw std::runtime_error ("the app's window shows no editor");
            return *editor;
        }

        /** Runs the app's audio callback; returns the loudest sample it played. */
        float play (int numBlocks)
        {
            juce::AudioBuffer<float> out (2, blockSize);
            float peak = 0.0f;
            for (int b = 0; b < numBlocks; ++b)
            {
                holder().player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, blockSize, {});
                peak = juce::jmax (peak, out.getMagnitude (0, blockSize));
            }
            return peak;
        }

        juce::StandaloneFilterWindow window;
        TestDevice device;
    };
}

TEST (StandaloneWindow, ItsTransportStripPlaysAndStopsTheSequencer)
{
    juce::PropertySet settings;
    StandaloneApp app (settings);
    auto& editor = app.editor();
    auto* strip = editor.getTransportStrip();
    ASSERT_NE (strip, nullptr);

    EXPECT_EQ (editor.getWidth(), ORBDrumAudioProcessorEditor::initialWidth);
    EXPECT_GT (editor.getHeight(), ORBDrumAudioProcessorEditor::initialHeight);
    for (auto* control : { (juce::Component*) &strip->getPlayButton(), (juce::Component*) &strip->getStopButton(),
                           (juce::Component*) &strip->getTempoSlider(), (juce::Component*) &strip->getClockSourceBox() })
        EXPECT_TRUE (control->isShowing() && editor.getLocalBounds().contains (control->getBounds())) << control->getTitle();

    auto& transport = app.processor().getStandaloneTransport();
    EXPECT_EQ (app.play (20), 0.0f) << "nothing plays before play";

    strip->getPlayButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    EXPECT_GT (app.play (50), 0.01f);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_GE (app.processor().currentSteps[0].load(), 0);

    // 50 blocks at 120 BPM: 1.07 beats, so the second beat of bar 1.
    editor.timerCallback();
    EXPECT_EQ (strip->getPositionDisplay().getText(), "1:2");
    EXPECT_TRUE (strip->getPlayButton().getToggleState());

    strip->getStopButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    app.play (200);   // the last hits die away
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_EQ (app.play (10), 0.0f) << "stopped, the sequencer triggers nothing";
    editor.timerCallback();
    EXPECT_EQ (strip->getPositionDisplay().getText(), "1:2") << "the display holds the stop point";

    // The space bar, pressed in the window with no control focused, plays and stops.
    auto* peer = app.window.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    app.play (1);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    app.play (1);
    EXPECT_FALSE (transport.isPlaying());
}

TEST (StandaloneWindow, TempoAndClockSourceLiveInTheAppSettingsNotInTheState)
{
    juce::PropertySet settings;
    juce::MemoryBlock state;

    {
        StandaloneApp app (settings);
        auto* strip = app.editor().getTransportStrip();
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getTempoSlider().getValue(), StandaloneTransport::defaultTempo);

        strip->getTempoSlider().setValue (93.5, juce::sendNotificationSync);
        strip->getClockSourceBox().setSelectedId (ORB::TransportStrip::midiClockItem, juce::sendNotificationSync);
        EXPECT_EQ (app.processor().getStandaloneTransport().getTempo(), 93.5);
        EXPECT_FALSE (strip->getTempoSlider().isEnabled()) << "the clock sets the tempo";

        app.processor().getStateInformation (state);
    }

    EXPECT_EQ (settings.getDoubleValue (StandaloneSettings::tempoKey.toString()), 93.5);
    EXPECT_EQ (settings.getValue (StandaloneSettings::clockSourceKey.toString()), "midiClock");

    const auto stateText = juce::String::createStringFromData (state.getData(), (int) state.getSize());
    EXPECT_FALSE (stateText.contains ("93.5") || stateText.containsIgnoreCase ("clock")) << "the plug-in state holds none of it";

    // The next start of the app comes back with both.
    StandaloneApp again (settings);
    auto* strip = again.editor().getTransportStrip();
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (again.processor().getStandaloneTransport().getTempo(), 93.5);
    EXPECT_EQ (again.processor().getStandaloneTransport().getClockSource(), StandaloneTransport::ClockSource::midiClock);
    EXPECT_EQ (strip->getClockSourceBox().getSelectedId(), ORB::TransportStrip::midiClockItem);
}

TEST (StandaloneWindow, APlugInWindowHasNoStripAndKeepsItsShape)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        ORBDrumAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        ORBDrumAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getTransportStrip(), nullptr);
        EXPECT_EQ (GuiTest::findByTitle (editor, "Play"), nullptr);
        EXPECT_EQ (editor.getWidth(), ORBDrumAudioProcessorEditor::initialWidth);
        EXPECT_EQ (editor.getHeight(), ORBDrumAudioProcessorEditor::initialHeight);

        // Space is the host's (its own transport), not the plug-in's.
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    }
}

namespace
{
    /** A sound card that runs once started (its thread is the test's). */
    class RunningDevice final : public TestDevice
    {
    public:
        void start (juce::AudioIODeviceCallback* callback) override    { running = callback != nullptr; }
        void stop() override                                           { running = false; }
        bool isPlaying() override                                      { return running; }

    private:
        bool running = false;
    };

    class RunningDeviceType final : public juce::AudioIODeviceType
    {
    public:
        RunningDeviceType() : juce::AudioIODeviceType ("Test") {}
        void scanForDevices() override                                              {}
        juce::StringArray getDeviceNames (bool input) const override               { return input ? juce::StringArray() : juce::StringArray ("Test device"); }
        int getDefaultDeviceIndex (bool) const override                             { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override   { return d != nullptr && ! input ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override                           { return true; }
        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
        {
            return output == "Test device" ? new RunningDevice() : nullptr;
        }
    };
}

TEST (StandaloneWindow, TheAppsWindowSaysWhenNoAudioDeviceRunsAndWhereToChooseOne)
{
    juce::PropertySet settings;
    SabroStandaloneWindow window ("Sabro Kirune", &settings);
    window.setVisible (true);
    auto& devices = window.getDeviceManager();
    devices.closeAudioDevice();
    window.updateAudioNotice();

    const auto notice = window.getAudioNotice();
    EXPECT_TRUE (notice.contains ("No audio device")) << notice;
    EXPECT_TRUE (notice.contains ("Options > Audio/MIDI Settings")) << notice;
    EXPECT_NE (GuiTest::findByTitle (window, notice), nullptr) << "the notice is on screen";

    const auto withNotice = window.getHeight();
    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getY(), window.juce::StandaloneFilterWindow::getContentComponentBorder().getTop()
                                    + SabroStandaloneWindow::noticeHeight) << "the plug-in sits below the notice";

    // A sound card that runs: the notice goes and the window shrinks by it, the plug-in keeps its size.
    const auto contentHeight = content->getHeight();
    devices.addAudioDeviceType (std::make_unique<RunningDeviceType>());
    devices.setCurrentAudioDeviceType ("Test", true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    window.updateAudioNotice();
    EXPECT_TRUE (window.getAudioNotice().isEmpty()) << window.getAudioNotice();
    EXPECT_EQ (window.getHeight(), withNotice - SabroStandaloneWindow::noticeHeight);
    EXPECT_EQ (content->getHeight(), contentHeight);

    devices.closeAudioDevice();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}

TEST (StandaloneWindow, TheAppOffersEveryOutputBusToTheSoundCard)
{
    juce::PropertySet settings;
    SabroStandaloneWindow window ("Sabro Kirune", &settings);
    auto* holder = window.getPluginHolder();
    ASSERT_EQ (holder->channelConfiguration.size(), 1);
    EXPECT_EQ (holder->channelConfiguration[0].numIns, 0);
    EXPECT_EQ (holder->channelConfiguration[0].numOuts, 2 * ORBDrumAudioProcessor::numOutputBuses);
    EXPECT_EQ (window.getAudioProcessor()->getTotalNumOutputChannels(), 2 * ORBDrumAudioProcessor::numOutputBuses);

   #if SABRO_JACK
    EXPECT_NE (window.getDeviceManager().getAvailableDeviceTypes().size(), 0);
    bool hasJack = false;
    for (auto* type : window.getDeviceManager().getAvailableDeviceTypes())
        hasJack = hasJack || type->getTypeName() == "JACK";
    EXPECT_TRUE (hasJack) << "JACK is among the app's audio device types";
   #endif
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}
