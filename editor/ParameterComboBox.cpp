/*
 * Fills a fixed list of choices and binds it to one value.
 */
#include "editor/ParameterComboBox.h"

namespace ORB
{
    ParameterComboBox::ParameterComboBox (const juce::StringArray& items)
    {
        // IDs start at 1 because JUCE reserves 0 for no selection.
        addItemList (items, 1);
        setEditableText (false);
    }

    ParameterComboBox::~ParameterComboBox() = default;

    void ParameterComboBox::attach (EditOperations& edits, const ModelValue& value)
    {
        attachment.reset();
        attachment = std::make_unique<ComboBoxEditAttachment> (edits, value, *this);
    }
}
