#pragma once

#include "editor/EditAttachment.h"

#include <memory>
#include <utility>

namespace ORB
{
    /** One step of a track in the conditions lane: a square showing when the step plays
        ("1:4", "1st", "!1st", "fill", "!fill"; empty for always). A click opens the
        menu of conditions; each choice is one undoable step.

        Like the step bars it is bound to one step value of a pattern and bound again
        when the pattern or the lane changes; the window tells it whether it plays now,
        whether the step lies beyond the track's length and whether its gate is on.
    */
    class ConditionButton : public juce::Button
    {
    public:
        ConditionButton();
        ~ConditionButton() override;

        /** Binds the button to a step's condition; binding the one it shows changes nothing. */
        void bind (EditOperations&, const ModelValue&);

        /** The condition shown, an index of StepCondition. */
        int getCondition() const noexcept { return condition; }

        /** The menu a click opens: the current condition ticked. */
        juce::PopupMenu createMenu();

        /** "1:4", "1st", "!1st", "fill", "!fill", or nothing for always. */
        static juce::String shortText (int condition);

        /** "always", "on the 1st of every 4 passes", "on the first pass", ... */
        static juce::String description (int condition);

        bool setPlaying (bool shouldBePlaying) noexcept { return std::exchange (playing, shouldBePlaying) != shouldBePlaying; }
        bool setBeyondLength (bool isBeyond) noexcept { return std::exchange (beyondLength, isBeyond) != isBeyond; }
        void setGateOn (bool gate);
        bool isGateOn() const noexcept { return gateOn; }

        /** What a person reads over the step: "Step 5: on the 1st of every 4 passes". */
        juce::String getTooltip() override;

        /** Which step (0-based) the tooltip names. */
        void setStepNumber (int step) noexcept { stepIndex = step; }

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void clicked() override;

    private:
        void choose (int newCondition);

        int condition = 0;
        int stepIndex = 0;
        bool playing = false, beyondLength = false, gateOn = false;
        std::unique_ptr<EditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConditionButton)
    };
}
