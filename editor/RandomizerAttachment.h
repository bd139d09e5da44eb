#pragma once

#include "patterns/EditRandom.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ORB
{
    /** Makes a track's dice button randomise one or two value objects.

        Bound to a track's masks (the live one and the selected pattern's stored
        one) a click draws one random 16-bit mask for both; bound to a per-step
        value (range 0..1) it draws a random amount for that value. The window binds
        sixteen of the latter to one button, one per step, so one click gives every
        step of the track an amount of its own. Each value changes as one complete
        change gesture.
    */
    class RandomizerAttachment : private juce::Button::Listener
    {
    public:
        RandomizerAttachment (EditRandom&, juce::RangedAudioParameter& target, juce::Button&, const juce::String& name);
        RandomizerAttachment (EditRandom&, juce::RangedAudioParameter& target, juce::RangedAudioParameter& secondTarget,
                              juce::Button&, const juce::String& name);
        ~RandomizerAttachment() override;

        /** Whether the targets are per-step values (range up to 1) rather than masks. */
        bool isStepValue() const noexcept { return stepValue; }

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        EditRandom& random;
        std::vector<juce::RangedAudioParameter*> targets;
        juce::Component::SafePointer<juce::Button> button;
        bool stepValue = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizerAttachment)
    };
}
