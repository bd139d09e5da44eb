#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ORB
{
    /** Makes a track's "C" button set one or two value objects to 0, each as one
        complete change gesture: the track's masks in the gates lane, one per-step
        value each in a step lane (sixteen attachments to one button clear the row).

        Built on two objects (the gates lane) the button toggles on every click;
        built on one it does not, and keeps the state it had.
    */
    class ClearTrackAttachment : private juce::Button::Listener
    {
    public:
        ClearTrackAttachment (juce::RangedAudioParameter& target, juce::Button&, const juce::String& name);
        ClearTrackAttachment (juce::RangedAudioParameter& target, juce::RangedAudioParameter& secondTarget,
                              juce::Button&, const juce::String& name);
        ~ClearTrackAttachment() override;

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        std::vector<juce::RangedAudioParameter*> targets;
        juce::Component::SafePointer<juce::Button> button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearTrackAttachment)
    };
}
