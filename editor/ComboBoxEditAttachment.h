#pragma once

#include "editor/EditAttachment.h"

namespace ORB
{
    /** A combo box bound to one value of the model: item i stands for the value's
        i-th step (the algorithm, a track's speed), and each choice is one undoable step.
    */
    class ComboBoxEditAttachment : private juce::ComboBox::Listener
    {
    public:
        ComboBoxEditAttachment (EditOperations&, const ModelValue&, juce::ComboBox&);
        ~ComboBoxEditAttachment() override;

    private:
        void setValue (float plainValue);
        void comboBoxChanged (juce::ComboBox*) override;

        juce::ComboBox& comboBox;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        EditAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxEditAttachment)
    };
}
