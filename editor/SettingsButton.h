#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** A small gear in the sequencer panel's header that opens the sequencer's
        settings as a menu (the window fills the menu when it opens). */
    class SettingsButton : public juce::Button
    {
    public:
        SettingsButton();
        ~SettingsButton() override;

        /** Asked for the menu each time it opens, so it shows the settings as they are. */
        std::function<juce::PopupMenu()> createMenu;

        void showMenu();

    protected:
        void clicked() override;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsButton)
    };
}
