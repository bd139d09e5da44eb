#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** A small arrow in the sequencer panel's header that undoes or redoes the last
        edit. It is greyed while there is nothing to undo (or redo), and its tooltip
        names the step it would take back. It does not take the keyboard focus from
        the host on a click.
    */
    class UndoButton : public juce::Button
    {
    public:
        enum class Direction
        {
            undo,
            redo
        };

        explicit UndoButton (Direction);
        ~UndoButton() override;

        /** Enabled with the step's name, or disabled when name is empty. */
        void showStep (const juce::String& name);

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        const Direction direction;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButton)
    };
}
