#pragma once

#include "editor/ComboBoxEditAttachment.h"

#include <memory>

namespace ORB
{
    /** A combo box whose item index follows a value with a few steps (item index i
        is its i-th value); each choice is one undoable step. */
    class ParameterComboBox : public juce::ComboBox
    {
    public:
        explicit ParameterComboBox (const juce::StringArray& items);
        ~ParameterComboBox() override;

        void attach (EditOperations&, const ModelValue&);

    private:
        std::unique_ptr<ComboBoxEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
    };
}
