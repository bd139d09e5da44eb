#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** Menus in the look of the control that opens them.

        A menu opens in a desktop window of its own, which takes the process's default
        look unless the menu names one. The window sets its looks on itself and leaves
        the default alone (a host's other plug-ins share the process), so every menu it
        opens names the look of its control.
    */
    namespace OwnLookMenu
    {
        inline void show (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options)
        {
            menu.setLookAndFeel (&owner.getLookAndFeel());
            menu.showMenuAsync (options);
        }
    }
}
