#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ORB
{
    /** Binds a track's 16 step buttons to its step mask: button k shows bit k, and
        a click on button k flips that bit as one complete change gesture.

        Changes of the mask from anywhere (the host, a pattern switch) set the
        buttons without clicking them, so nothing is written back.
    */
    class DrumTrackAttachment : private juce::Button::Listener
    {
    public:
        /** The buttons in step order; name becomes each button's component identifier. */
        DrumTrackAttachment (juce::RangedAudioParameter& mask, const std::vector<juce::Button*>& buttons,
                             const juce::String& name);
        ~DrumTrackAttachment() override;

        /** The mask as last shown on the buttons. */
        int getMask() const noexcept { return mask; }

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}
        void maskChanged (float plainValue);

        juce::RangedAudioParameter& parameter;
        std::vector<juce::Component::SafePointer<juce::Button>> buttons;
        int mask = 0;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        juce::ParameterAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumTrackAttachment)
    };
}
