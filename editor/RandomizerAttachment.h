#pragma once

#include "patterns/EditOperations.h"

namespace ORB
{
    /** Makes a track's dice button throw new values for one lane of a pattern: a
        random mask in the gates lane, an amount of its own for each of the sixteen
        steps in a step lane. Each throw is one undoable step.
    */
    class RandomizerAttachment : private juce::Button::Listener
    {
    public:
        /** name becomes the button's component identifier. */
        RandomizerAttachment (EditOperations&, int pattern, int track, Lane, juce::Button&, const juce::String& name);
        ~RandomizerAttachment() override;

        /** Whether it throws per-step values rather than a mask. */
        bool isStepValue() const noexcept { return Lanes::isStepLane (lane); }

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        EditOperations& edits;
        const int pattern, track;
        const Lane lane;
        juce::Component::SafePointer<juce::Button> button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizerAttachment)
    };
}
