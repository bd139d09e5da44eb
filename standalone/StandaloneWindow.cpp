#include "standalone/StandaloneWindow.h"
#include "plugin/PluginProcessor.h"

#if SABRO_JACK
 #include "standalone/StandaloneJack.h"
#endif

namespace ORB
{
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
          notice ([this] { pluginHolder->showAudioSettingsDialog(); })
    {
#if SABRO_JACK
        if (auto* processor = getAudioProcessor())
        {
            // The device's MIDI goes to whichever processor the window holds: the app
            // makes a new one when it resets its state, with the device stopped.
            auto handOverMidi = [this] (DeviceMidi* periodMidi) {
                if (auto* drums = dynamic_cast<ORBDrumAudioProcessor*> (getAudioProcessor()))
                    drums->setDeviceMidi (periodMidi);
            };

            auto jack = StandaloneJack::createDeviceType (StandaloneJack::portNamesFor (*processor), getName(), std::move (handOverMidi));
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

        juce::Component::addAndMakeVisible (notice);
        setSize (getWidth(), getHeight() + noticeHeight);
        updateAudioNotice();
        startTimer (500);
    }

    SabroStandaloneWindow::~SabroStandaloneWindow()
    {
        stopTimer();

        // The device runs until the framework's window has torn down its holder and the
        // processor with it, while JACK's thread hands each period's MIDI to the
        // processor the holder holds: closed first, it hands nothing to one half gone.
        // (Closing keeps the audio set-up the holder saves as it goes.)
        getDeviceManager().closeAudioDevice();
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

    juce::String SabroStandaloneWindow::describeRunningDevice (juce::AudioDeviceManager& deviceManager)
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        if (device == nullptr)
            return {};

        return "Audio: \"" + device->getName() + "\" at " + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz";
    }

    void SabroStandaloneWindow::updateAudioNotice()
    {
        const auto text = describeAudioState (getDeviceManager());
        const auto band = text.isNotEmpty() ? text : describeRunningDevice (getDeviceManager());
        if (text == noticeText && band == bandText)
            return;

        // Only the band's words change: the window and the plug-in keep their places.
        noticeText = text;
        bandText = band;
        notice.setText (band, text.isNotEmpty());
    }

    juce::BorderSize<int> SabroStandaloneWindow::getContentComponentBorder()
    {
        auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
        border.setTop (border.getTop() + noticeHeight);
        return border;
    }

    void SabroStandaloneWindow::resized()
    {
        juce::StandaloneFilterWindow::resized();

        const auto base = juce::StandaloneFilterWindow::getContentComponentBorder();
        notice.setBounds (base.getLeft(), base.getTop(), getWidth() - base.getLeftAndRight(), noticeHeight);
    }

    //==============================================================================
    SabroStandaloneWindow::Notice::Notice (std::function<void()> openSettings)
    {
        setOpaque (true);
        text.setColour (juce::Label::textColourId, juce::Colours::black);
        settingsButton.onClick = std::move (openSettings);
        addAndMakeVisible (text);
        addAndMakeVisible (settingsButton);
    }

    void SabroStandaloneWindow::Notice::setText (const juce::String& newText, bool isWarning)
    {
        warning = isWarning;
        text.setText (newText, juce::dontSendNotification);
        text.setColour (juce::Label::textColourId, warning ? juce::Colours::black : juce::Colour (0xfff6f6f6));
        setTitle (newText);
        repaint();
    }

    void SabroStandaloneWindow::Notice::paint (juce::Graphics& g)
    {
        // A warning stands out in yellow; the running device's name sits quietly on the
        // window's own dark ground.
        auto area = getLocalBounds();
        g.setColour (warning ? juce::Colours::darkgoldenrod : juce::Colour (0xff6d6d96));
        g.fillRect (area.removeFromBottom (1));
        g.setColour (warning ? juce::Colours::lightgoldenrodyellow : juce::Colour (0xff141414));
        g.fillRect (area);
    }

    void SabroStandaloneWindow::Notice::resized()
    {
        auto area = getLocalBounds().reduced (5, 4);
        settingsButton.setBounds (area.removeFromRight (160));
        text.setBounds (area.withTrimmedRight (8));
    }
}
