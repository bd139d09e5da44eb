#pragma once

#include "patterns/LoadedKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The loaded kit's name in the sequencer panel's header, left of the gear: the
        factory program or user preset, with " *" after it once edited since it was
        loaded or saved, "—" after a state the host restored. A click opens the preset
        browser, as the logo does.

        It shows what the LoadedKit holds whenever refresh() is called (the window does
        so when the kit changes); message thread only.
    */
    class KitNameButton : public juce::Button
    {
    public:
        explicit KitNameButton (const LoadedKit&);
        ~KitNameButton() override;

        /** Takes the kit's name, mark and description anew. */
        void refresh();

        /** What is drawn: the name and the edited mark. */
        juce::String getShownText() const { return shownText; }

        /** The window's typeface at a height that follows its size, set with the layout. */
        void setFont (const juce::Font&);

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        const LoadedKit& kit;
        juce::String shownText;
        juce::Font font;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitNameButton)
    };
}
