/*
 * Turns each click of a button into a clear of one fixed pattern, track and lane, without looking
 * at the button's toggle state.
 */
#include "editor/ClearTrackAttachment.h"

namespace ORB
{
    ClearTrackAttachment::ClearTrackAttachment (EditOperations& e, int patternIndex, int trackIndex, int laneNumber,
                                                juce::Button& clearButton, const juce::String& name)
        : edits (e),
          pattern (patternIndex),
          track (trackIndex),
          lane (laneNumber),
          button (&clearButton)
    {
        clearButton.setClickingTogglesState (! Lane::isStepLane (lane));
        clearButton.setComponentID (name);
        clearButton.addListener (this);
    }

    ClearTrackAttachment::~ClearTrackAttachment()
    {
        // The pointer is null if the button was deleted first, and there is then no listener to
        // remove.
        if (button != nullptr)
            button->removeListener (this);
    }

    void ClearTrackAttachment::buttonClicked (juce::Button*)
    {
        edits.clear (pattern, track, lane);
    }
}
