#pragma once

#include "patterns/EditOperations.h"

namespace ORB
{
    /** Binds a track's "+" and "-" buttons to its live length: each click makes the
        track one step longer or shorter, one undoable step. The length stays within
        1..16, so a click at either end changes nothing.
    */
    class LengthButtonAttachment : private juce::Button::Listener
    {
    public:
        LengthButtonAttachment (EditOperations&, int track, juce::Button& plus, juce::Button& minus);
        ~LengthButtonAttachment() override;

        /** The length as last reported by the live parameter. */
        int getLength() const noexcept { return length; }

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        EditOperations& edits;
        const int track;
        juce::Component::SafePointer<juce::Button> plusButton, minusButton;
        int length = 0;

        // Last: it calls back into everything above, and goes first.
        juce::ParameterAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LengthButtonAttachment)
    };
}
