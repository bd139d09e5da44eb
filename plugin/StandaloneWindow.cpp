/*
 * Runs the plug-in as a desktop window and puts a strip above it while no sound can come out.
 * updateAudioNotice asks describeAudioState for a message, where an empty string means a device is
 * playing, and keeps the last answer in noticeText and noticeShown. A change of noticeShown alters
 * the window height and the content border together, so the plug-in's own area stays the same
 * size. The strip's button and the options menu both lead to showAudioSettings.
 */
#include "plugin/StandaloneWindow.h"
#include "plugin/PluginProcessor.h"

#if SABRO_JACK
 #include "plugin/StandaloneJack.h"
#endif

namespace
{
    /** Every output of the processor goes to the sound card: the main mix and each voice's bus. */
    juce::Array<juce::StandalonePluginHolder::PluginInOuts> allOutputs()
    {
        return { { 0, (short) (2 * ORBDrumAudioProcessor::numOutputBuses) } };
    }

    const juce::String whereToChoose { "Choose one in Options > Audio/MIDI Settings." };
}

SabroStandaloneWindow::SabroStandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings, false, {}, nullptr, allOutputs()),
      notice ([this] { showAudioSettings(); })
{
   #if SABRO_JACK
    if (auto* processor = getAudioProcessor())
    {
        auto jack = StandaloneJack::createDeviceType (StandaloneJack::portNamesFor (*processor), getName());
        // JUCE wants a device type scanned before its device names are read, so the scan precedes
        // the hand-over; after the move the manager owns the type and jack is empty.
        jack->scanForDevices();
        getDeviceManager().addAudioDeviceType (std::move (jack));

        // The framework opened its devices before JACK was among them: a set-up saved
        // with JACK opens now.
        if (settings != nullptr)
            if (auto saved = settings->getXmlValue ("audioSetup"))
                if (saved->getStringAttribute ("deviceType") == StandaloneJack::typeName)
                    pluginHolder->reloadAudioDeviceState (false, {}, nullptr);
    }
   #endif

    // The qualified call makes the notice a child of the window itself, next to the content
    // component, where ResizableWindow otherwise expects everything to go. It stays hidden until
    // updateAudioNotice shows it.
    juce::Component::addChildComponent (notice);
    updateAudioNotice();
    startTimer (500);
}

SabroStandaloneWindow::~SabroStandaloneWindow()
{
    stopTimer();
}

juce::String SabroStandaloneWindow::describeAudioState (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return "No audio device is running, so nothing plays. " + whereToChoose;

    if (! device->isPlaying())
    {
        const auto error = device->getLastError();
        return "The audio device \"" + device->getName() + "\" is not running" + (error.isNotEmpty() ? " (" + error + ")" : juce::String())
               + ", so nothing plays. " + whereToChoose;
    }

    return {};
}

void SabroStandaloneWindow::updateAudioNotice()
{
    const auto text = describeAudioState (getDeviceManager());
    if (text == noticeText && noticeShown == text.isNotEmpty())
        return;

    noticeText = text;
    notice.setText (text);

    const auto show = text.isNotEmpty();
    // A change from one message to another only swaps the text. The size moves only when the strip
    // appears or goes; otherwise each new message would make the window taller.
    if (show != noticeShown)
    {
        // The plug-in keeps its size: the window grows or shrinks by the notice.
        noticeShown = show;
        notice.setVisible (show);
        // noticeShown must already hold the new value here: setSize lays the window out at once,
        // and that layout reads the border.
        setSize (getWidth(), getHeight() + (show ? noticeHeight : -noticeHeight));
        resized();
    }
}

juce::BorderSize<int> SabroStandaloneWindow::getContentComponentBorder()
{
    auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
    if (noticeShown)
        border.setTop (border.getTop() + noticeHeight);
    return border;
}

void SabroStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // The base class border, not the override above, which already includes the notice: with that
    // one the strip would lie noticeHeight too low, on top of the plug-in.
    const auto base = juce::StandaloneFilterWindow::getContentComponentBorder();
    notice.setBounds (base.getLeft(), base.getTop(), getWidth() - base.getLeftAndRight(), noticeHeight);
}

void SabroStandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { showAudioSettings(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { pluginHolder->askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { pluginHolder->askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}

void SabroStandaloneWindow::showAudioSettings()
{
    class Content final : public juce::Component
    {
    public:
        // No audio inputs are offered, MIDI inputs are and MIDI outputs are not; channels are
        // listed as stereo pairs, matching the two channels per bus.
        explicit Content (juce::AudioDeviceManager& deviceManager)
            : selector (deviceManager, 0, 0, 0, 2 * ORBDrumAudioProcessor::numOutputBuses, true, false, true, false)
        {
            setLookAndFeel (&look);
            addAndMakeVisible (selector);
            setSize (500, 340);
        }

        // The look is a member and is destroyed before the Component base, so the base must let go
        // of it first.
        ~Content() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override { g.fillAll (look.findColour (juce::ResizableWindow::backgroundColourId)); }
        void resized() override                  { selector.setBounds (getLocalBounds()); }

    private:
        juce::LookAndFeel_V4 look;
        juce::AudioDeviceSelectorComponent selector;
    };

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new Content (getDeviceManager()));
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = juce::LookAndFeel_V4().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

//==============================================================================
SabroStandaloneWindow::Notice::Notice (std::function<void()> openSettings)
{
    // Opaque is a promise to JUCE that paint covers every pixel; the two fills there keep it, one
    // for the bottom line and one for the rest.
    setOpaque (true);
    text.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.onClick = std::move (openSettings);
    addAndMakeVisible (text);
    addAndMakeVisible (settingsButton);
}

void SabroStandaloneWindow::Notice::setText (const juce::String& newText)
{
    text.setText (newText, juce::dontSendNotification);
    setTitle (newText);
}

void SabroStandaloneWindow::Notice::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void SabroStandaloneWindow::Notice::resized()
{
    // A strip 500 wide puts the button at 335 to 495 and the text at 5 to 327, leaving 8 pixels
    // between them.
    auto area = getLocalBounds().reduced (5, 4);
    settingsButton.setBounds (area.removeFromRight (160));
    text.setBounds (area.withTrimmedRight (8));
}
