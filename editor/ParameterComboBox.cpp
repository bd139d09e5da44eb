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

    void ParameterComboBox::mouseDown (const juce::MouseEvent& e)
    {
        // The box hears its label's clicks too; its own list opens on the left button.
        if (e.mods.isPopupMenu() && rightClickAction != nullptr)
            rightClickAction();
        else
            juce::ComboBox::mouseDown (e);
    }
}
