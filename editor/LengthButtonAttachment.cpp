/*
 * Turns clicks on two buttons into length edits of one track and keeps a copy of its length. A
 * click does not touch that copy: the edit goes to the model, and the parameter's callback brings
 * the new length back.
 */
#include "editor/LengthButtonAttachment.h"

namespace ORB
{
    LengthButtonAttachment::LengthButtonAttachment (EditOperations& e, int trackIndex, juce::Button& plus, juce::Button& minus)
        : edits (e),
          track (trackIndex),
          plusButton (&plus),
          minusButton (&minus),
          attachment (
              e.getModel().liveParameter (trackIndex, ModelValue::TrackValue::length),
              [this] (float plain) { length = juce::roundToInt (plain); }, nullptr)
    {
        plus.addListener (this);
        minus.addListener (this);
        // Until this first report the length reads 0, which is outside the track's range.
        attachment.sendInitialUpdate();
    }

    LengthButtonAttachment::~LengthButtonAttachment()
    {
        for (auto* button : { plusButton.getComponent(), minusButton.getComponent() })
            if (button != nullptr)
                button->removeListener (this);
    }

    void LengthButtonAttachment::buttonClicked (juce::Button* clicked)
    {
        if (clicked == plusButton)
            edits.changeLength (track, 1);
        else if (clicked == minusButton)
            edits.changeLength (track, -1);
    }
}
