/*
 * Makes a text button toggle on each click and binds it to one value.
 */
#include "editor/ParameterButton.h"

namespace ORB
{
    ParameterButton::ParameterButton (const juce::String& buttonText)
        : juce::TextButton (buttonText)
    {
        setClickingTogglesState (true);
    }

    ParameterButton::~ParameterButton() = default;

    void ParameterButton::attach (EditOperations& edits, const ModelValue& value)
    {
        // The old binding goes first, so two never coexist.
        attachment.reset();
        attachment = std::make_unique<ButtonEditAttachment> (edits, value, *this);
    }
}
