/*
 * Keeps a toggle button and a model value in step: a change of the value sets the toggle, and a
 * click writes 1 or 0 back.
 */
#include "editor/ButtonEditAttachment.h"

namespace ORB
{
    ButtonEditAttachment::ButtonEditAttachment (EditOperations& edits, const ModelValue& value, juce::Button& b)
        : button (b),
          attachment (edits, value, [this] (float plain) { setValue (plain); })
    {
        attachment.sendInitialUpdate();
        button.addListener (this);
    }

    ButtonEditAttachment::~ButtonEditAttachment()
    {
        button.removeListener (this);
    }

    void ButtonEditAttachment::setValue (float plainValue)
    {
        // The notification below runs the button's listeners before it returns, this one included;
        // without the flag, a model change would be written back as an edit.
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
    }

    void ButtonEditAttachment::buttonClicked (juce::Button*)
    {
        if (! ignoreCallbacks)
            attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    }
}
