#pragma once

#include "editor/ChainEntryButton.h"
#include "patterns/EditOperations.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ORB
{
    /** The pattern chain along the bottom of the sequencer panel: the "Chain" switch,
        the entries in their order (ChainEntryButton, "A ×2"), arrows that scroll them
        when they do not all fit, and "+", which adds the selected pattern after the
        selected entry (at the end while none is selected).

        Every edit goes through the processor's edits, one undo step each. The strip
        draws what the chain holds: it listens to the chain and re-reads it after any
        change, from here, from undo and redo, a paste, a restore or a program change.
        While the transport runs, the window's timer hands it the bar the song is in
        (see WindowFeed), and the strip lights the entry that bar falls in by the
        chain's own rule, and scrolls it into view.

        Keys on a focused entry: Left and Right select its neighbours (with Ctrl or Cmd
        they move it), Up and Down give it a bar more or less, Delete removes it,
        Insert adds the selected pattern after it, Shift+F10 opens its menu.

        All of it runs on the message thread. The buttons for every place of a full
        chain are made with the strip and only shown or hidden, so an edit made from
        an entry's own key or wheel never deletes the entry it runs in.
    */
    class ChainStrip : public juce::Component,
                       private juce::ChangeListener
    {
    public:
        explicit ChainStrip (EditOperations&);
        ~ChainStrip() override;

        /** The bar the song is in while it plays (WindowFeed::noBar while it stands). */
        void showPlayingBar (std::int64_t bar);
        int getPlayingEntry() const noexcept { return playingEntry; }

        /** The selected entry (-1: none); selecting one scrolls it into view. */
        int getSelectedEntry() const noexcept { return selectedEntry; }
        void selectEntry (int index);

        /** The entries in view: the first and how many there is room for. */
        int getFirstShownEntry() const noexcept { return firstShown; }
        int getRoomForEntries() const noexcept { return roomForEntries; }
        void scrollBy (int entries);

        //==============================================================================
        // The edits, each one undo step; what the chain refuses is none.
        void switchChain();
        void addEntry();
        void removeEntry (int index);
        void moveEntry (int from, int to);
        void setEntryBars (int index, int bars);
        void setEntryPattern (int index, int pattern);

        /** An entry's menu: its bars and its pattern, Add after it, Move Left and Right,
            Remove. */
        juce::PopupMenu createEntryMenu (int index);

        //==============================================================================
        juce::TextButton& getSwitch() noexcept { return chainSwitch; }
        juce::TextButton& getAddButton() noexcept { return addButton; }
        juce::TextButton& getScrollButton (bool towardsTheEnd) noexcept { return towardsTheEnd ? scrollRight : scrollLeft; }
        ChainEntryButton& getEntryButton (int index) noexcept { return *entryButtons[(size_t) index]; }

        /** Where a dragged entry would go if dropped now (0..entries, before that entry), -1 while none is dragged. */
        int getDropSlot() const noexcept { return dropSlot; }

        /** Reads the chain again; the strip does it on every change it hears of. */
        void refresh();

        void resized() override;
        void paintOverChildren (juce::Graphics&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void layoutEntries();
        void followPlayingEntry();
        void keepInView (int index);
        juce::Rectangle<int> entryBounds (int index) const;

        /** The place before which an entry dropped at x (in the strip) would go: 0..entries. */
        int slotAt (int x) const;
        void dragTo (ChainEntryButton&, juce::Point<int>);
        void dropAt (ChainEntryButton&, juce::Point<int>);
        bool keyOnEntry (int index, const juce::KeyPress&);

        EditOperations& edits;
        PatternChain& chain;

        juce::TextButton chainSwitch { "Chain" };
        juce::TextButton scrollLeft { "<" }, scrollRight { ">" };
        juce::TextButton addButton { "+" };
        std::array<std::unique_ptr<ChainEntryButton>, PatternChain::maximumEntries> entryButtons;

        int numEntries = 0;
        int selectedEntry = -1;
        int playingEntry = -1;
        int firstShown = 0;
        int roomForEntries = 1;
        int dropSlot = -1;
        std::int64_t playingBar;

        // The entries area, and each entry's width and the gap after it, in pixels.
        juce::Rectangle<int> entriesArea;
        int entryWidth = 1, entryGap = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainStrip)
    };
}
