// The Standalone app's window as the framework builds it: its transport strip,
// played through the app's own audio player, and the settings the app keeps.

#include "GuiTestSupport.h"
#include "standalone/StandaloneSettings.h"
#include "standalone/StandaloneWindow.h"
#include "standalone/TransportStrip.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

using namespace ORB;

namespace
{
    // The rate and block size also fix how far a number of blocks runs: 50 blocks are 50 * 512 /
    // 48000 = 0.53 seconds. The position expected in the transport test depends on them.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A sound card that never runs by itself: the test calls the app's audio
        callback, as a device's thread would. */
    class TestDevice : public juce::AudioIODevice
    {
    public:
        TestDevice() : juce::AudioIODevice ("Test device", "Test") {}

        juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
        int getDefaultBufferSize() override { return blockSize; }
        // JUCE devices report an error as text; an empty result means that the device opened.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        // The callback is dropped, so this device makes no calls of its own and no second thread
        // runs the processor while a test looks at it.
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        // A bit for each channel: 3 is binary 11, so channels 0 and 1, left and right, are active.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 0; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }
    };

    /** Offers the test's sound card among the app's device types. */
    class TestDeviceType : public juce::AudioIODeviceType
    {
    public:
        TestDeviceType() : juce::AudioIODeviceType ("Test") {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Test device" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        // The caller takes ownership of the device, as JUCE's device types require.
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new TestDevice(); }
    };

    /** The app's window, with its sound card replaced by the test's. */
    class StandaloneApp
    {
    public:
        // The settings remain the caller's and must outlive the app, since the window is given
        // their address. One test reads them after the app is gone.
        explicit StandaloneApp (juce::PropertySet& settings)
            : window ("Sabro Kirune", &settings)
        {
            window.setVisible (true);
            // The device the app may have opened is closed first, so that its thread cannot run
            // the player alongside the test. The player is then prepared with the test device's
            // rate and block size, which it needs before the first callback.
            holder().deviceManager.closeAudioDevice();
            holder().player.audioDeviceAboutToStart (&device);
        }

        // Members are destroyed in reverse order, the device before the window that owns the
        // player, so the player is told to stop while both still exist.
        ~StandaloneApp()
        {
            holder().player.audioDeviceStopped();
            // The wrapper type is one static value for the whole process. It is put back here so
            // that tests running later do not take themselves for the Standalone app.
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        }

        juce::StandalonePluginHolder& holder() { return *window.getPluginHolder(); }
        // Looked up at each call instead of being stored, because a reset replaces the processor.
        // A processor of another type makes the cast throw.
        ORBDrumAudioProcessor& processor() { return dynamic_cast<ORBDrumAudioProcessor&> (*holder().processor); }

        ORBDrumAudioProcessorEditor& editor()
        {
            // The editor is also looked up each time. The exception turns a missing editor into a
            // failed test with a message instead of a null dereference.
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
                // No inputs and two outputs are passed. The call runs on the test's own thread, so
                // everything the blocks changed can be checked once play returns.
                holder().player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, blockSize, {});
                // The magnitude is the largest absolute sample of both channels, so a result of
                // exactly 0 means that every sample of every block was silent.
                peak = juce::jmax (peak, out.getMagnitude (0, blockSize));
            }
            return peak;
        }

        /** The app's transport strip in its plug-in window. */
        TransportStrip* strip() { return dynamic_cast<TransportStrip*> (EditorInspector (editor()).getFooter()); }
        StandaloneTransport& transport() { return window.getTransport(); }

        SabroStandaloneWindow window;
        TestDevice device;
    };

    /** WCAG's relative luminance of a colour, 0 for black to 1 for white. */
    double luminance (juce::Colour colour)
    {
        // Undoes the sRGB curve, since luminance is a sum of linear light: a channel value of 128
        // gives about 0.22, not 0.5.
        const auto linear = [] (juce::uint8 channel) {
            const auto c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        };

        // The weights add up to 1, so white gives 1; green counts most, as it does to the eye.
        return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
    }

    /** How far the text drawn in an area of a screenshot stands out from the area's
        background (its most common colour): the contrast ratio of the pixel that
        differs most, 1 (none) to 21 (black on white). */
    double textContrast (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::map<juce::uint32, int> counts;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        // An area without pixels has no most common colour to look up. It scores 1, the lowest
        // contrast, so a control that lies outside the picture fails the readability check.
        if (counts.empty())
            return 1.0;

        const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) { return a.second < b.second; })->first);
        const auto backgroundLuminance = luminance (background);

        double best = 1.0;
        for (const auto& [argb, count] : counts)
        {
            const auto l = luminance (juce::Colour (argb));
            // The lighter colour is divided by the darker, so light on dark scores the same as
            // dark on light. White on black gives (1 + 0.05) / (0 + 0.05) = 21, and the background
            // against itself gives 1.
            best = std::max (best, (std::max (l, backgroundLuminance) + 0.05) / (std::min (l, backgroundLuminance) + 0.05));
        }

        return best;
    }

    /** The text a control shows, or nothing; a list box shows its rows or its
        "no items" message. */
    std::optional<juce::String> shownText (juce::Component& component)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&component))
            return label->getText();
        if (auto* button = dynamic_cast<juce::Button*> (&component))
            return button->getButtonText();
        if (dynamic_cast<juce::ListBox*> (&component) != nullptr)
            return juce::String ("the rows of a list");
        // Controls of other kinds give nothing, which the caller takes as no text to check; their
        // children are still visited.
        return std::nullopt;
    }

    void forEachShowingDescendant (juce::Component& root, const std::function<void (juce::Component&)>& visit)
    {
        // A parent is visited before its children. A hidden child is left out with its whole
        // subtree, since what lies in it cannot be seen even where its own visible flag is set.
        for (auto* child : root.getChildren())
        {
            if (! child->isVisible())
                continue;

            visit (*child);
            forEachShowingDescendant (*child, visit);
        }
    }

    juce::DialogWindow* findDialog (const juce::String& title)
    {
        // The desktop's list holds top-level windows, so this finds a dialog opened on its own,
        // not one nested in another component.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (dialog->getName() == title)
                    return dialog;

        return nullptr;
    }
}

TEST (StandaloneWindow, ItsTransportStripPlaysAndStopsTheSequencer)
{
    juce::PropertySet settings;
    StandaloneApp app (settings);
    auto& editor = app.editor();
    auto* strip = app.strip();
    ASSERT_NE (strip, nullptr);

    EXPECT_EQ (editor.getWidth(), ORBDrumAudioProcessorEditor::initialWidth);
    // The strip is added below the plug-in's usual height while the width stays, so the window is
    // taller than the plug-in's own initial size.
    EXPECT_GT (editor.getHeight(), ORBDrumAudioProcessorEditor::initialHeight);
    // The casts give the four different control types one common pointer type, which the braced
    // list needs for its element type to be deduced.
    for (auto* control : { (juce::Component*) &strip->getPlayButton(), (juce::Component*) &strip->getStopButton(),
                           (juce::Component*) &strip->getTempoSlider(), (juce::Component*) &strip->getClockSourceBox() })
        EXPECT_TRUE (control->isShowing() && editor.getLocalBounds().contains (control->getBounds())) << control->getTitle();

    auto& transport = app.transport();
    EXPECT_EQ (app.play (20), 0.0f) << "nothing plays before play";

    // triggerClick posts a message instead of clicking at once, so the queue has to be dispatched
    // before the next blocks are played.
    strip->getPlayButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    EXPECT_GT (app.play (50), 0.01f);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_GE (app.processor().getWindowFeed().currentSteps[0].load(), 0);

    // 50 blocks at 120 BPM: 1.07 beats, so the second beat of bar 1.
    editor.timerCallback();
    EXPECT_EQ (strip->getPositionDisplay().getText(), "1:2");
    EXPECT_TRUE (strip->getPlayButton().getToggleState());

    // Playing, the button is lit as a chosen pattern letter is: a filled square (the
    // triangle cut out of it), where stopped only its triangle is drawn, which fills
    // about half the box round it.
    const auto filledShare = [] (juce::Component& button) {
        // The share is taken from the button's own picture: pixels that are nearly opaque, divided
        // by the area of the box round them. Counting against that box keeps margins in the button
        // out of the result.
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        juce::Rectangle<int> drawn;
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 200)
                {
                    ++count;
                    drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
                }
        // With nothing drawn the box has no area, so 0 is returned instead of dividing by it.
        return drawn.isEmpty() ? 0.0 : count / (double) (drawn.getWidth() * drawn.getHeight());
    };
    // Taken while the sequencer still plays; the comparison with the stopped button comes after
    // the stop click.
    const auto lit = filledShare (strip->getPlayButton());

    strip->getStopButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    app.play (200); // the last hits die away
    EXPECT_FALSE (transport.isPlaying());
    // The 200 blocks before this are 200 * 512 / 48000 = 2.1 seconds for the tails to end, so
    // anything but exact silence here would be a new hit.
    EXPECT_EQ (app.play (10), 0.0f) << "stopped, the sequencer triggers nothing";
    editor.timerCallback();
    EXPECT_EQ (strip->getPositionDisplay().getText(), "1:2") << "the display holds the stop point";
    EXPECT_FALSE (strip->getPlayButton().getToggleState());
    const auto stopped = filledShare (strip->getPlayButton());
    EXPECT_GT (lit, 0.7) << "lit while playing";
    EXPECT_LT (stopped, 0.6) << "not once stopped";

    // The space bar, pressed in the window with no control focused, plays and stops.
    auto* peer = app.window.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    // The transport is read after one block has run, so the key press has passed through the audio
    // callback by then.
    app.play (1);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    app.play (1);
    EXPECT_FALSE (transport.isPlaying());
}

TEST (StandaloneWindow, ItsNewProcessorAfterAResetPlaysAtTheAppsTransportAndHasTheStrip)
{
    // Resetting to the default state makes a new processor and a new plug-in window;
    // the app's transport is handed to the new processor and drives it.
    juce::PropertySet settings;
    StandaloneApp app (settings);
    // The old processor, its plug-in window and its strip go with the reset, so the strip is
    // fetched after it.
    app.window.resetToDefaultState();
    // The player is prepared with the test device once more before any block runs, because the
    // processor behind it is new.
    app.holder().player.audioDeviceAboutToStart (&app.device);

    auto* strip = app.strip();
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (app.play (20), 0.0f) << "nothing plays before play";

    strip->getPlayButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    EXPECT_GT (app.play (50), 0.01f);
    EXPECT_GE (app.processor().getWindowFeed().currentSteps[0].load(), 0);
}

TEST (StandaloneWindow, TempoAndClockSourceLiveInTheAppSettingsNotInTheState)
{
    // Declared outside the block below, so it outlives the first app and carries the values to the
    // second, as the saved settings do between two runs.
    juce::PropertySet settings;
    juce::MemoryBlock state;

    {
        StandaloneApp app (settings);
        auto* strip = app.strip();
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getTempoSlider().getValue(), StandaloneTransport::defaultTempo);

        // The default tempo was checked just above, so 93.5 can come back later through the
        // settings alone. It is also an unusual enough text to search for in the saved state.
        strip->getTempoSlider().setValue (93.5, juce::sendNotificationSync);
        strip->getClockSourceBox().setSelectedId (ORB::TransportStrip::midiClockItem, juce::sendNotificationSync);
        EXPECT_EQ (app.transport().getTempo(), 93.5);
        // The tempo is set before the clock source, because the slider is disabled once the MIDI
        // clock is chosen.
        EXPECT_FALSE (strip->getTempoSlider().isEnabled()) << "the clock sets the tempo";

        // The state is taken after both changes and while the app still runs, so a copy of either
        // setting in it would be there to find.
        app.processor().getStateInformation (state);
    }

    EXPECT_EQ (settings.getDoubleValue (StandaloneSettings::tempoKey.toString()), 93.5);
    EXPECT_EQ (settings.getValue (StandaloneSettings::clockSourceKey.toString()), "midiClock");

    const auto stateText = juce::String::createStringFromData (state.getData(), (int) state.getSize());
    EXPECT_FALSE (stateText.contains ("93.5") || stateText.containsIgnoreCase ("clock")) << "the plug-in state holds none of it";

    // The next start of the app comes back with both.
    StandaloneApp again (settings);
    // The strip is not touched this time: its clock source box must show the choice that was
    // restored.
    auto* strip = again.strip();
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (again.transport().getTempo(), 93.5);
    EXPECT_EQ (again.transport().getClockSource(), StandaloneTransport::ClockSource::midiClock);
    EXPECT_EQ (strip->getClockSourceBox().getSelectedId(), ORB::TransportStrip::midiClockItem);
}

TEST (StandaloneWindow, APlugInWindowHasNoStripAndKeepsItsShape)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        // JUCE hands this type to the next processor constructed on the thread, so it is set right
        // before the constructor and put back right after it. The processor then behaves as in
        // that plug-in format.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        ORBDrumAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        ORBDrumAudioProcessorEditor editor (processor);
        EXPECT_EQ (EditorInspector (editor).getFooter(), nullptr);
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
        // Unlike its base, which reports that it plays whatever happens, this device plays from
        // start until stop, and a start without a callback does not count.
        void start (juce::AudioIODeviceCallback* callback) override { running = callback != nullptr; }
        void stop() override { running = false; }
        bool isPlaying() override { return running; }

    private:
        bool running = false;
    };

    class RunningDeviceType final : public juce::AudioIODeviceType
    {
    public:
        RunningDeviceType() : juce::AudioIODeviceType ("Test") {}
        void scanForDevices() override {}
        // Only outputs are listed, so a device opened from this type has no input side.
        juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : juce::StringArray ("Test device"); }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        // -1 is JUCE's value for a device that is not in the list; here it also answers for no
        // device and for inputs.
        int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override { return d != nullptr && ! input ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
        {
            // A name that is not listed gives no device. Otherwise the caller owns the new one.
            return output == "Test device" ? new RunningDevice() : nullptr;
        }
    };
}

namespace
{
    /** Where every component inside the window lies, in the window's coordinates. */
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placesIn (juce::Component& window)
    {
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> places;
        // A lambda cannot name itself through auto while being defined, so it is held in a
        // std::function and captured by reference for the recursion.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent) {
            for (auto* child : parent.getChildren())
            {
                // Each area is converted to the window's coordinates, so moving a parent shows up
                // for everything inside it too.
                places.emplace_back (child, window.getLocalArea (child, child->getLocalBounds()));
                visit (*child);
            }
        };
        visit (window);
        return places;
    }

    /** The components among the given ones that are no longer where they were. */
    juce::StringArray movedSince (juce::Component& window, const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>& before)
    {
        // The stored pointers are used again here, so the components must still exist: the window
        // may move or hide them between the two calls, but not rebuild them.
        juce::StringArray moved;
        for (const auto& [component, area] : before)
            if (const auto now = window.getLocalArea (component, component->getLocalBounds()); now != area)
                moved.add ("\"" + component->getTitle() + "\" (" + component->getName() + ") " + area.toString() + " -> " + now.toString());
        return moved;
    }
}

TEST (StandaloneWindow, TheAppsWindowSaysWhenNoAudioDeviceRunsAndWhereToChooseOne)
{
    juce::PropertySet settings;
    SabroStandaloneWindow window ("Sabro Kirune", &settings);
    window.setVisible (true);
    auto& devices = window.getDeviceManager();
    devices.closeAudioDevice();
    // Called directly so that the notice is up to date at once, without waiting for the window to
    // notice the change by itself.
    window.updateAudioNotice();

    // This copy is kept to the end of the test: the text is what the lookups by title search for,
    // also after the window's own notice has become empty.
    const auto notice = window.getAudioNotice();
    EXPECT_TRUE (notice.contains ("No audio device")) << notice;
    EXPECT_TRUE (notice.contains ("Options > Audio/MIDI Settings")) << notice;
    EXPECT_NE (GuiTest::findByTitle (window, notice), nullptr) << "the notice is on screen";

    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    // The qualified name calls the framework's version of the border and not an override, so the
    // expected top is the plain window border plus the height of the notice.
    EXPECT_EQ (content->getY(), window.juce::StandaloneFilterWindow::getContentComponentBorder().getTop()
                                    + SabroStandaloneWindow::noticeHeight)
        << "the plug-in sits below the notice";

    // A sound card that runs: the notice gives way to the device's name in the same
    // band, and nothing in the window moves or changes its size; nor when it comes back.
    const auto windowSize = window.getLocalBounds();
    // Recorded while the notice shows; both later comparisons are made against these places.
    const auto places = placesIn (window);
    // Guards the comparisons below, which would find nothing moved in a nearly empty list.
    ASSERT_GT (places.size(), 200u) << "the plug-in's controls are among them";

    devices.addAudioDeviceType (std::make_unique<RunningDeviceType>());
    // "Test" has to match the type name that RunningDeviceType passes to its base. Choosing the
    // type opens its default device, which the next line confirms.
    devices.setCurrentAudioDeviceType ("Test", true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    window.updateAudioNotice();
    EXPECT_TRUE (window.getAudioNotice().isEmpty()) << window.getAudioNotice();
    EXPECT_EQ (GuiTest::findByTitle (window, notice), nullptr) << "the notice went";
    EXPECT_NE (GuiTest::findByTitle (window, SabroStandaloneWindow::describeRunningDevice (devices)), nullptr)
        << SabroStandaloneWindow::describeRunningDevice (devices);
    EXPECT_TRUE (SabroStandaloneWindow::describeRunningDevice (devices).contains ("Test device"));
    EXPECT_EQ (window.getLocalBounds(), windowSize);
    EXPECT_EQ (movedSince (window, places).joinIntoString ("\n"), "") << "when the notice went";

    devices.closeAudioDevice();
    window.updateAudioNotice();
    EXPECT_NE (GuiTest::findByTitle (window, notice), nullptr) << "the notice is back";
    EXPECT_EQ (window.getLocalBounds(), windowSize);
    EXPECT_EQ (movedSince (window, places).joinIntoString ("\n"), "") << "when the notice came back";

    // This test builds the window without StandaloneApp, whose destructor would do this, so it
    // puts the process-wide wrapper type back itself.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}

TEST (StandaloneWindow, TheAppOffersEveryOutputBusToTheSoundCard)
{
    juce::PropertySet settings;
    SabroStandaloneWindow window ("Sabro Kirune", &settings);
    auto* holder = window.getPluginHolder();
    // A single configuration covers all buses: no inputs and two channels for each output bus, the
    // same total as the processor reports below.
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

TEST (StandaloneWindow, EveryTextOfTheAudioMidiSettingsDialogIsReadable)
{
    juce::PropertySet settings;
    StandaloneApp app (settings);

    // With a device open the dialog shows all it has: device type, device, rate, buffer size.
    auto& devices = app.holder().deviceManager;
    devices.addAudioDeviceType (std::make_unique<TestDeviceType>());
    devices.setCurrentAudioDeviceType ("Test", true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    app.holder().showAudioSettingsDialog();
    GuiTest::dispatchQueuedMessages();

    auto* dialog = findDialog ("Audio/MIDI Settings");
    ASSERT_NE (dialog, nullptr);
    auto& content = *dialog->getContentComponent();
    // The picture is taken of the dialog's content, so an area in the content's coordinates
    // addresses the picture's pixels directly.
    const auto screenshot = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);

    // Readable: the contrast WCAG asks of body text (4.5:1), and of large text
    // (3:1) for a control that is greyed out, such as "Test" without a device;
    // text in the background's own colour scores 1.
    constexpr double readable = 4.5, readableGreyedOut = 3.0;
    juce::StringArray checked;

    forEachShowingDescendant (content, [&] (juce::Component& component) {
        const auto text = shownText (component);
        if (! text.has_value() || text->trim().isEmpty())
            return;

        // Clipped to the picture, so no pixel outside it is read. A control wholly outside is left
        // with an empty area, which scores 1 and fails.
        auto area = content.getLocalArea (&component, component.getLocalBounds()).getIntersection (screenshot.getBounds());

        // A list's rows start with a tick box as wide as a row is high; the text follows.
        if (auto* list = dynamic_cast<juce::ListBox*> (&component))
            area = area.withTrimmedLeft (list->getRowHeight() + 2);

        // A disabled control is held to the lower limit, and the text and its place are printed
        // when it fails.
        EXPECT_GE (textContrast (screenshot, area), component.isEnabled() ? readable : readableGreyedOut)
            << "\"" << *text << "\" at " << area.toString();
        checked.add (*text);
    });

    // Makes sure that the walk really reached the dialog's main labels; without this, a walk that
    // found no text would pass.
    for (const auto* label : { "Audio device type:", "Output:", "Sample rate:", "Audio buffer size:", "Active MIDI inputs:" })
        EXPECT_TRUE (checked.contains (label)) << label << " is not among " << checked.joinIntoString (" | ");

    dialog->exitModalState (0);
    // Leaving the modal state closes the dialog by way of a message, so the queue is dispatched
    // before checking that it is gone.
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (findDialog ("Audio/MIDI Settings"), nullptr);
}

TEST (StandaloneWindow, TheTempoBoxKeepsItsTempoForAnEntryThatIsNoNumber)
{
    juce::PropertySet settings;
    StandaloneApp app (settings);
    auto* strip = app.strip();
    ASSERT_NE (strip, nullptr);
    auto& slider = strip->getTempoSlider();
    auto& transport = app.transport();

    // A juce::Slider keeps its text box as a child label. That label is needed here because
    // setting the slider's value would bypass the reading of typed text.
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    struct Case
    {
        const char* typed;
        double tempo; // 0: the tempo it had
    };

    // "12O" ends in the letter O, not a zero. Text that is no plain positive number is refused,
    // while a number out of range is moved to the nearest end: 500 to 300 and 5 to 20. Spaces
    // round the number, the unit and a decimal comma are accepted.
    const Case cases[] = { { "abc", 0.0 }, { "", 0.0 }, { "   ", 0.0 }, { "12O", 0.0 }, { "-90", 0.0 }, { "1.2.3", 0.0 }, { "95.5", 95.5 }, { "140 BPM", 140.0 }, { " 88 ", 88.0 }, { "72,5", 72.5 }, { "500", 300.0 }, { "5", 20.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        // Each case starts from 123, so a refused entry is told apart from the tempo left by the
        // case before.
        slider.setValue (123.0, juce::sendNotificationSync);

        // As the box does when its editor closes on Return.
        box->setText (c.typed, juce::sendNotificationSync);

        const auto expected = c.tempo > 0.0 ? c.tempo : 123.0;
        EXPECT_EQ (slider.getValue(), expected);
        EXPECT_EQ (transport.getTempo(), expected);
        // The box has to be rewritten even when the tempo did not change: after "abc" it reads
        // "123.0 BPM" again, and "72,5" becomes "72.5 BPM".
        EXPECT_EQ (box->getText(), juce::String (expected, 1) + " BPM") << "the box shows the tempo that plays";
    }
}
