/*
 * Fills the popup menus of a row of buttons and routes a chosen item to the action for that
 * button's index. Both build and rebuildAfterCopy go through fill, which clears a menu and writes
 * it anew, so the paste state and the tick are set only there.
 */
#include "editor/EditMenus.h"

namespace ORB
{
    EditMenus::EditMenus (std::vector<PopupButton*> buttonsInIndexOrder, Actions itemActions)
        : actions (std::move (itemActions))
    {
        for (auto* button : buttonsInIndexOrder)
            buttons.emplace_back (button);
    }

    EditMenus::~EditMenus() = default;

    void EditMenus::build (bool hasClipboard)
    {
        for (int i = 0; i < (int) buttons.size(); ++i)
            fill (i, hasClipboard, false);
    }

    void EditMenus::rebuildAfterCopy (int source)
    {
        // After a copy from index 2, only menu 2 carries the tick, while Paste is enabled in all
        // of them.
        for (int i = 0; i < (int) buttons.size(); ++i)
            fill (i, true, i == source);
    }

    void EditMenus::fill (int index, bool pasteEnabled, bool copyTicked)
    {
        auto* button = buttons[(size_t) index].getComponent();
        if (button == nullptr)
            return;

        const juce::Component::SafePointer<PopupButton> guard (button);
        auto run = [guard, index] (const std::function<void (int)>& action) {
            if (guard != nullptr && action != nullptr)
                action (index);
        };

        auto& menu = button->menu;
        menu.clear();
        menu.addItem (copyText, true, copyTicked, [this, guard, index, run] {
            run (actions.copy);

            // The copy action may itself delete the button, so the guard is read again.
            if (guard != nullptr)
                rebuildAfterCopy (index);
        });
        menu.addItem (pasteText, pasteEnabled, false, [this, run] { run (actions.paste); });
        menu.addItem (clearText, true, false, [this, run] { run (actions.clear); });
    }
}
