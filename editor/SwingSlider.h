#pragma once

#include "editor/SliderEditAttachment.h"

#include <memory>

namespace ORB
{
    /** The selected pattern's swing: a small bar from 50 % (straight) to 75 %, with
        its value written on it. Each drag is one undoable step; the window binds it
        to the pattern selected at the moment, as it does the step grid's lanes.
    */
    class SwingSlider : public juce::Slider
    {
    public:
        SwingSlider();
        ~SwingSlider() override;

        /** Binds the bar to a pattern's swing. */
        void bind (EditOperations&, int pattern);
        int getPattern() const noexcept     { return pattern; }

        /** "Swing 62 %". */
        juce::String getText() const;

        void paint (juce::Graphics&) override;
        juce::String getTooltip() override;

    private:
        int pattern = -1;

        // Last, so the binding goes before the slider it drives.
        std::unique_ptr<SliderEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingSlider)
    };
}
