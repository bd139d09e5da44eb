#pragma once

#include "standalone/StandaloneTransportOwner.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace ORB
{
    /** The Standalone app's window: the framework's, with all of the processor's
        outputs offered to the sound card (under JACK, one port per bus channel), JACK
        beside ALSA on Linux, and a band above the plug-in that names the running
        audio device, or, as a notice, says that none runs and where to choose one
        (nothing plays or moves without one). The band is always there, so the
        notice's coming and going never moves the plug-in or resizes the window.
        The plug-in window in it has the app's transport strip, and the processor
        plays at the app's own transport while the player gives no song position.

        Threads: the window, the transport's controls and the notice are the message
        thread's; the JACK device hands its MIDI to the processor on its own thread,
        until the window closes the device as it goes.
    */
    class SabroStandaloneWindow : public StandaloneTransportOwner,
                                  public juce::StandaloneFilterWindow,
                                  private juce::Timer
    {
    public:
        SabroStandaloneWindow (const juce::String& title, juce::PropertySet* settings);
        ~SabroStandaloneWindow() override;

        /** The notice's text; empty while an audio device runs. */
        juce::String getAudioNotice() const { return noticeText; }

        /** Looks at the audio device again (the window does so twice a second). */
        void updateAudioNotice();

        /** What the notice says for a device manager's state; empty while a device runs. */
        static juce::String describeAudioState (juce::AudioDeviceManager&);

        /** What the band says while a device runs: its name and sample rate. */
        static juce::String describeRunningDevice (juce::AudioDeviceManager&);

        juce::BorderSize<int> getContentComponentBorder() override;
        void resized() override;

        static constexpr int noticeHeight = 30;

    private:
        void timerCallback() override { updateAudioNotice(); }

        class Notice : public juce::Component
        {
        public:
            explicit Notice (std::function<void()> openSettings);
            void setText (const juce::String&, bool isWarning);
            void paint (juce::Graphics&) override;
            void resized() override;

        private:
            juce::Label text;
            juce::TextButton settingsButton { "Audio/MIDI Settings..." };
            bool warning = true;
        };

        Notice notice;
        juce::String noticeText, bandText;
    };
}
