/*
 * Turns a click on the dice button into one randomise call for the pattern, track and lane fixed
 * at construction; editing another lane takes a new attachment.
 */
#include "editor/RandomizerAttachment.h"

namespace ORB
{
    RandomizerAttachment::RandomizerAttachment (EditOperations& e, int patternIndex, int trackIndex, Lane laneToEdit,
                                                juce::Button& diceButton, const juce::String& name)
        : edits (e),
          pattern (patternIndex),
          track (trackIndex),
          lane (laneToEdit),
          button (&diceButton)
    {
        diceButton.setClickingTogglesState (false);
        diceButton.setComponentID (name);
        diceButton.addListener (this);
    }

    RandomizerAttachment::~RandomizerAttachment()
    {
        // The pointer is null once the button has been deleted, so either object may go first.
        if (button != nullptr)
            button->removeListener (this);
    }

    void RandomizerAttachment::buttonClicked (juce::Button*)
    {
        edits.randomise (pattern, track, lane);
    }
}
