#pragma once

#include "patterns/EditOperations.h"

namespace ORB
{
    /** Makes a track's "C" button set one lane of a pattern to 0: the mask in the
        gates lane, the sixteen step values in a step lane; one undoable step each.
        In the gates lane the button toggles on every click; in a step lane it does
        not, and keeps the state it had.
    */
    class ClearTrackAttachment : private juce::Button::Listener
    {
    public:
        /** name becomes the button's component identifier. */
        ClearTrackAttachment (EditOperations&, int pattern, int track, Lane, juce::Button&, const juce::String& name);
        ~ClearTrackAttachment() override;

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        EditOperations& edits;
        const int pattern, track;
        const Lane lane;
        juce::Component::SafePointer<juce::Button> button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearTrackAttachment)
    };
}
