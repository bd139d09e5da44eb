#pragma once

#include "editor/ComboBoxEditAttachment.h"

#include <functional>
#include <memory>

namespace ORB
{
    /** A combo box whose item index follows a value with a few steps (item index i
        is its i-th value); each choice is one undoable step. A right click runs
        rightClickAction, when there is one, instead of opening the list. */
    class ParameterComboBox : public juce::ComboBox
    {
    public:
        explicit ParameterComboBox (const juce::StringArray& items);
        ~ParameterComboBox() override;

        void attach (EditOperations&, const ModelValue&);

        std::function<void()> rightClickAction;

        void mouseDown (const juce::MouseEvent&) override;

    private:
        std::unique_ptr<ComboBoxEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
    };
}
