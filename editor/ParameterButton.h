#pragma once

#include "editor/ButtonEditAttachment.h"

#include <memory>

namespace ORB
{
    /** A text button that switches an on/off value; each click is one undoable step. */
    class ParameterButton : public juce::TextButton
    {
    public:
        explicit ParameterButton (const juce::String& buttonText);
        ~ParameterButton() override;

        void attach (EditOperations&, const ModelValue&);

    private:
        std::unique_ptr<ButtonEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterButton)
    };
}
