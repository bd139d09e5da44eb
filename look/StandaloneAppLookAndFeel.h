#pragma once

#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    /** The Standalone app's process-wide default look, for what the app shows around
        the plug-in window: its Options button and its dialogs (Audio/MIDI Settings).

        It is the window's main look, but the dialogs are black and the text they put
        straight onto that background (labels, the rows of their lists, toggle
        buttons) is off-white: the window's own labels sit on lavender panels and are
        near-black. The plug-in window itself never draws with this look.
    */
    class StandaloneAppLookAndFeel : public KiruneLookAndFeel
    {
    public:
        StandaloneAppLookAndFeel();
        ~StandaloneAppLookAndFeel() override;

        /** The label's own font in the window's typeface: the dialogs size their
            labels for text of that height, not for the window's scaled captions. */
        juce::Font getLabelFont (juce::Label&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneAppLookAndFeel)
    };
}
