/*
 * Maps a combo box's item index to a model value and back by way of the value's 0 to 1 range,
 * spreading the items evenly over it.
 */
#include "editor/ComboBoxEditAttachment.h"

namespace ORB
{
    ComboBoxEditAttachment::ComboBoxEditAttachment (EditOperations& edits, const ModelValue& value, juce::ComboBox& box)
        : comboBox (box),
          attachment (edits, value, [this] (float plain) { setValue (plain); })
    {
        // The box must have its items by now, since the index is worked out from their number.
        attachment.sendInitialUpdate();
        comboBox.addListener (this);
    }

    ComboBoxEditAttachment::~ComboBoxEditAttachment()
    {
        comboBox.removeListener (this);
    }

    void ComboBoxEditAttachment::setValue (float plainValue)
    {
        const auto normalised = attachment.getParameter().convertTo0to1 (plainValue);
        // With four items, a normalised value of 2/3 gives 2/3 * 3 = 2, the third item.
        const auto index = juce::roundToInt (normalised * (float) (comboBox.getNumItems() - 1));

        if (index == comboBox.getSelectedItemIndex())
            return;

        // The box notifies synchronously, so comboBoxChanged runs while the flag is up and doesn't
        // write the value back.
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    void ComboBoxEditAttachment::comboBoxChanged (juce::ComboBox*)
    {
        if (ignoreCallbacks)
            return;

        const auto numItems = comboBox.getNumItems();
        const auto selected = (float) comboBox.getSelectedItemIndex();
        // A single item would mean dividing by zero, so it stands for the start of the range.
        const auto normalised = numItems > 1 ? selected / (float) (numItems - 1) : 0.0f;

        attachment.setValueAsCompleteGesture (attachment.getParameter().convertFrom0to1 (normalised));
    }
}
