/*
 * Turns each click on one button into a single clear of the pattern, track and lane fixed at
 * construction.
 */
#include "editor/ClearTrackAttachment.h"

namespace ORB
{
    ClearTrackAttachment::ClearTrackAttachment (EditOperations& e, int patternIndex, int trackIndex, Lane laneToEdit,
                                                juce::Button& clearButton, const juce::String& name)
        : edits (e),
          pattern (patternIndex),
          track (trackIndex),
          lane (laneToEdit),
          button (&clearButton)
    {
        clearButton.setClickingTogglesState (! Lanes::isStepLane (lane));
        clearButton.setComponentID (name);
        clearButton.addListener (this);
    }

    ClearTrackAttachment::~ClearTrackAttachment()
    {
        // The button may be deleted before this attachment; the SafePointer is then null and there
        // is no listener left to remove.
        if (button != nullptr)
            button->removeListener (this);
    }

    void ClearTrackAttachment::buttonClicked (juce::Button*)
    {
        edits.clear (pattern, track, lane);
    }
}
