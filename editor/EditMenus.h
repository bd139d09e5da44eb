#pragma once

#include "editor/PopupButton.h"

#include <functional>
#include <vector>

namespace ORB
{
    /** The Copy / Paste / Clear menus of one kind of button (voices or patterns).

        "Paste" starts disabled while there is nothing to paste; after a copy every
        menu of the kind is rebuilt with everything enabled and a tick on the "Copy"
        of the menu the clipboard came from.
    */
    class EditMenus
    {
    public:
        /** What the items do, given the index of the menu's button. */
        struct Actions
        {
            std::function<void (int)> copy, paste, clear;
        };

        EditMenus (std::vector<PopupButton*> buttonsInIndexOrder, Actions);
        ~EditMenus();

        /** Fills every menu for a clipboard that is or is not there yet; no tick. */
        void build (bool hasClipboard);

        /** Fills every menu after a copy from the given index. */
        void rebuildAfterCopy (int source);

        static constexpr const char* copyText = "Copy";
        static constexpr const char* pasteText = "Paste";
        static constexpr const char* clearText = "Clear";

    private:
        void fill (int index, bool pasteEnabled, bool copyTicked);

        // The menus run their items after the window may have closed; a button that
        // is gone means the editor (and this object) is gone too.
        std::vector<juce::Component::SafePointer<PopupButton>> buttons;
        Actions actions;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditMenus)
    };
}
