#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The logo in the corner of the sequencer panel, which opens the preset browser.

        The editor paints the logo with the panels; this button lies over it and adds
        the click, a pointing hand, the "Presets" tooltip and a place for keyboard
        focus and screen readers. It paints nothing but its focus outline.

        A mouse click does not take the keyboard focus: keys stay with the host unless
        the user tabs here, and the browser takes the focus itself once it opens.
    */
    class LogoButton : public juce::Button
    {
    public:
        LogoButton();
        ~LogoButton() override;

        static constexpr const char* title = "Presets";

        /** Return, as for every button, and Space, as most platforms' buttons do. */
        bool keyPressed (const juce::KeyPress&) override;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoButton)
    };
}
