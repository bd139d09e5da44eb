#pragma once

#include "base/FillSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** "Fill" in the sequencer header: fill is on while the button is held down; a
        click with Shift, Ctrl, Alt or Cmd latches it on until the next such click (or
        a plain click). The button is lit while fill is on, from here or from the fill
        note on the pattern channel, and lit alike whether held or latched.

        Fill is played, not programmed: nothing here is saved or undoable, and hosts
        see no parameter.
    */
    class FillButton : public juce::TextButton
    {
    public:
        explicit FillButton (FillSwitch&);
        ~FillButton() override;

        /** Lights the button as fill is now; the window's timer calls it. */
        void refresh();

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        bool keyStateChanged (bool keyWentDown) override;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        static bool latches (const juce::ModifierKeys&) noexcept;

        FillSwitch& fill;
        bool heldByKey = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillButton)
    };
}
