/*
 * Turns a control's plain values into normalised edits of one model value, and brings that value's
 * changes back through a parameter attachment. A drag runs from beginGesture() to endGesture(),
 * and inGesture keeps the two paired.
 */
#include "editor/EditAttachment.h"

namespace ORB
{
    EditAttachment::EditAttachment (EditOperations& e, const ModelValue& v, std::function<void (float)> valueChanged)
        : edits (e),
          value (v),
          shown (e.getModel().objectFor (v)),
          follower (shown, std::move (valueChanged), nullptr)
    {
    }

    EditAttachment::~EditAttachment()
    {
        if (inGesture)
            endGesture();
    }

    void EditAttachment::sendInitialUpdate()
    {
        follower.sendInitialUpdate();
    }

    void EditAttachment::beginGesture()
    {
        // A second begin does nothing, so the edits see one begin for each end.
        if (std::exchange (inGesture, true))
            return;

        edits.beginGesture (value);
    }

    void EditAttachment::setValueAsPartOfGesture (float plainValue)
    {
        if (! inGesture)
        {
            setValueAsCompleteGesture (plainValue);
            return;
        }

        // The edits take 0..1: on a linear range of 0..200, a plain 50 is passed on as 0.25.
        edits.setDuringGesture (value, shown.convertTo0to1 (plainValue));
    }

    void EditAttachment::endGesture()
    {
        if (std::exchange (inGesture, false))
            edits.endGesture (value);
    }

    void EditAttachment::setValueAsCompleteGesture (float plainValue)
    {
        edits.setValue (value, shown.convertTo0to1 (plainValue));
    }

    void EditAttachment::resetToDefault()
    {
        // The object's own default as it keeps it, with no trip through the plain value.
        edits.setValue (value, shown.getDefaultValue());
    }
}
