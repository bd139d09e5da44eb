#pragma once

#include "editor/EditAttachment.h"

namespace ORB
{
    /** A toggle button bound to an on/off value of the model (mute, solo): each
        click is one undoable step. */
    class ButtonEditAttachment : private juce::Button::Listener
    {
    public:
        ButtonEditAttachment (EditOperations&, const ModelValue&, juce::Button&);
        ~ButtonEditAttachment() override;

    private:
        void setValue (float plainValue);
        void buttonClicked (juce::Button*) override;

        juce::Button& button;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        EditAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonEditAttachment)
    };
}
