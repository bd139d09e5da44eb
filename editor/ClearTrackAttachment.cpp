#include "editor/ClearTrackAttachment.h"
#include "patterns/TrackEdits.h"

namespace ORB
{
    ClearTrackAttachment::ClearTrackAttachment (juce::RangedAudioParameter& target, juce::Button& clearButton,
                                                const juce::String& name)
        : targets { &target },
          button (&clearButton)
    {
        clearButton.setClickingTogglesState (false);
        clearButton.setComponentID (name);
        clearButton.addListener (this);
    }

    ClearTrackAttachment::ClearTrackAttachment (juce::RangedAudioParameter& target, juce::RangedAudioParameter& secondTarget,
                                                juce::Button& clearButton, const juce::String& name)
        : ClearTrackAttachment (target, clearButton, name)
    {
        targets.push_back (&secondTarget);
        clearButton.setClickingTogglesState (true);
    }

    ClearTrackAttachment::~ClearTrackAttachment()
    {
        if (button != nullptr)
            button->removeListener (this);
    }

    void ClearTrackAttachment::buttonClicked (juce::Button*)
    {
        for (auto* target : targets)
            TrackEdits::applyAsCompleteGesture (*target, 0.0f);
    }
}
