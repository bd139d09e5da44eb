#pragma once

#include "editor/BoundSlider.h"

namespace ORB
{
    /** The selected pattern's swing: a small bar from 50 % (straight) to 75 %, with
        its value written on it. Each drag is one undoable step; the window binds it
        to the pattern selected at the moment, as it does the step grid's lanes (a
        drag finishes on the pattern it started on, see BoundSlider). A right click
        runs rightClickAction instead (the window's MIDI learn menu).
    */
    class SwingSlider : public BoundSlider
    {
    public:
        SwingSlider();
        ~SwingSlider() override;

        /** Binds the bar to a pattern's swing. */
        void bind (EditOperations&, int pattern);

        /** The pattern whose swing the bar edits now, or -1 before the first binding. */
        int getPattern() const noexcept;

        /** "Swing 62 %". */
        juce::String getText() const;

        void paint (juce::Graphics&) override;
        juce::String getTooltip() override;

    private:
        void bindingChanged() override { repaint(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingSlider)
    };
}
