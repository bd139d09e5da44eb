#include "editor/RandomizerAttachment.h"
#include "patterns/TrackEdits.h"

namespace ORB
{
    RandomizerAttachment::RandomizerAttachment (EditRandom& generator, juce::RangedAudioParameter& target,
                                                juce::Button& diceButton, const juce::String& name)
        : random (generator),
          targets { &target },
          button (&diceButton),
          stepValue (target.getNormalisableRange().end == 1.0f)
    {
        diceButton.setClickingTogglesState (false);
        diceButton.setComponentID (name);
        diceButton.addListener (this);
    }

    RandomizerAttachment::RandomizerAttachment (EditRandom& generator, juce::RangedAudioParameter& target,
                                                juce::RangedAudioParameter& secondTarget,
                                                juce::Button& diceButton, const juce::String& name)
        : RandomizerAttachment (generator, target, diceButton, name)
    {
        targets.push_back (&secondTarget);
    }

    RandomizerAttachment::~RandomizerAttachment()
    {
        if (button != nullptr)
            button->removeListener (this);
    }

    void RandomizerAttachment::buttonClicked (juce::Button*)
    {
        if (stepValue)
        {
            for (auto* target : targets)
                TrackEdits::applyAsCompleteGesture (*target, random.nextAmount());

            return;
        }

        // One mask for both objects: the live mask and the pattern's stored copy agree.
        const auto mask = random.nextMask();

        for (auto* target : targets)
            TrackEdits::applyAsCompleteGesture (*target, (float) mask);
    }
}
