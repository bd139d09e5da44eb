/*
 * Shows the pattern chain as a row of entry buttons and turns clicks, keys, wheel turns, menus and
 * drags into edits of it. An edit goes through the edit operations; when it succeeds, refresh()
 * reads the chain back into the buttons, as it also does when the chain reports a change. Button i
 * stands for entry i, so a moved entry appears in another button while the buttons keep their
 * order. Selecting, following playback and dragging all scroll by changing firstShown, which
 * layoutEntries() brings into range and turns into button bounds, using the sizes that resized()
 * derives from the strip's height.
 */
#include "editor/ChainStrip.h"
#include "base/WindowFeed.h"
#include "editor/OwnLookMenu.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        // Parts of the strip in shares of its height: the switch holds "Chain", an
        // entry "P ×16", the arrows and "+" one sign each.
        constexpr double switchWidth = 2.1, entryWidthShare = 1.9, gapShare = 0.18, arrowWidth = 0.8;
    }

    ChainStrip::ChainStrip (EditOperations& editOperations)
        : edits (editOperations),
          chain (editOperations.getChain()),
          playingBar (WindowFeed::noBar)
    {
        setTitle ("Pattern chain");

        chainSwitch.setTitle ("Chain");
        chainSwitch.setTooltip ("Chain: on, the entries to the right play in order, each for its bars from bar 1 of the song, "
                                "and then from the first again; off, the patterns play as chosen.");
        // A click only asks for the change through switchChain(); the lit state is set from the
        // chain in refresh(), so the switch shows what the chain holds even if an edit has no
        // effect.
        chainSwitch.setClickingTogglesState (false);
        chainSwitch.onClick = [this] { switchChain(); };
        addAndMakeVisible (chainSwitch);

        addButton.setTitle ("Add to the chain");
        addButton.setTooltip ("Adds the selected pattern to the chain for one bar: after the selected entry, or at the end.");
        addButton.onClick = [this] { addEntry(); };
        addAndMakeVisible (addButton);

        scrollLeft.setTitle ("Chain: earlier entries");
        scrollRight.setTitle ("Chain: later entries");
        scrollLeft.setTooltip ("Shows the chain's earlier entries (or turn the wheel sideways over the chain).");
        scrollRight.setTooltip ("Shows the chain's later entries (or turn the wheel sideways over the chain).");
        scrollLeft.onClick = [this] { scrollBy (-roomForEntries); };
        scrollRight.onClick = [this] { scrollBy (roomForEntries); };
        addAndMakeVisible (scrollLeft);
        addAndMakeVisible (scrollRight);

        // The buttons are made once, one for each place up to the maximum, and reused as the chain
        // grows and shrinks, so the callbacks may hold references to them. They ask for the index
        // when they run, since a button has no place until refresh() first shows an entry in it.
        for (auto& slot : entryButtons)
        {
            slot = std::make_unique<ChainEntryButton>();
            auto& button = *slot;
            button.onClick = [this, &button] { selectEntry (button.getIndex()); };
            // The assignment replaces whatever the menu held before instead of adding to it.
            button.extendMenu = [this, &button] (juce::PopupMenu& menu) { menu = createEntryMenu (button.getIndex()); };
            // The sum may lie outside the allowed bars; setEntryBars() clamps it.
            button.onWheelStep = [this, &button] (int step) { setEntryBars (button.getIndex(), button.getEntry().bars + step); };
            button.onDragMove = [this, &button] (juce::Point<int> at) { dragTo (button, at); };
            button.onDrop = [this, &button] (juce::Point<int> at) { dropAt (button, at); };
            button.onKey = [this, &button] (const juce::KeyPress& key) { return keyOnEntry (button.getIndex(), key); };
            // Added without being made visible: layoutEntries() decides which buttons can be seen.
            addChildComponent (button);
        }

        chain.addChangeListener (this);
        refresh();
    }

    ChainStrip::~ChainStrip()
    {
        // Without this, a later change message from the chain would call a strip that no longer
        // exists.
        chain.removeChangeListener (this);
    }

    //==============================================================================
    void ChainStrip::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        refresh();
    }

    // Brings the strip in line with the chain. The order matters: the count and the selection must
    // be right before layoutEntries() uses them, and the layout before followPlayingEntry() may
    // scroll. Edits made here call it directly, so the code after them can already rely on the new
    // numEntries.
    void ChainStrip::refresh()
    {
        const auto entries = chain.getEntries();
        numEntries = (int) entries.size();

        for (int i = 0; i < numEntries; ++i)
            entryButtons[(size_t) i]->show (i, entries[(size_t) i]);

        // A chain that shrank moves the selection to its last entry, and an empty chain gives 0 -
        // 1 = -1, which means none. layoutEntries() passes the result on to the buttons.
        if (selectedEntry >= numEntries)
            selectedEntry = numEntries - 1;

        chainSwitch.setToggleState (chain.isOn(), juce::dontSendNotification);
        addButton.setEnabled (numEntries < PatternChain::maximumEntries);

        layoutEntries();
        followPlayingEntry();
    }

    //==============================================================================
    void ChainStrip::showPlayingBar (std::int64_t bar)
    {
        if (bar == playingBar)
            return;

        playingBar = bar;
        followPlayingEntry();
    }

    void ChainStrip::followPlayingEntry()
    {
        // Only a chain that leads playback plays an entry; the bar it is in falls in
        // the entry the engine has chosen by the same rule.
        const auto playing = playingBar != WindowFeed::noBar && chain.isPlaying() ? chain.entryAtBar (playingBar).index : -1;

        for (int i = 0; i < PatternChain::maximumEntries; ++i)
            entryButtons[(size_t) i]->setToggleState (i == playing, juce::dontSendNotification);

        // The exchange records the new entry in every case, but the strip scrolls only when the
        // entry changes. Someone who scrolls away is thus left alone until the next entry starts,
        // and a drag in progress does not have the entries moved under it by playback.
        if (std::exchange (playingEntry, playing) != playing && playing >= 0 && dropSlot < 0)
            keepInView (playing);
    }

    //==============================================================================
    void ChainStrip::selectEntry (int index)
    {
        // An index outside the chain, such as -1 after the last entry was removed, clears the
        // selection.
        selectedEntry = juce::isPositiveAndBelow (index, numEntries) ? index : -1;

        for (int i = 0; i < PatternChain::maximumEntries; ++i)
            entryButtons[(size_t) i]->setSelected (i == selectedEntry);

        if (selectedEntry >= 0)
            keepInView (selectedEntry);
    }

    // Scrolls by the least that makes the entry visible. With room for 5 and firstShown at 0,
    // entry 7 gives 7 - 5 + 1 = 3, so entries 3 to 7 show and it stands last.
    void ChainStrip::keepInView (int index)
    {
        if (index < firstShown)
            firstShown = index;
        else if (index >= firstShown + roomForEntries)
            firstShown = index - roomForEntries + 1;
        else
            return;

        layoutEntries();
    }

    void ChainStrip::scrollBy (int entries)
    {
        // This may overshoot either end, as layoutEntries() clamps it. With 8 entries and room for
        // 5, a page on from 0 gives 5, which becomes 3.
        firstShown += entries;
        layoutEntries();
    }

    //==============================================================================
    void ChainStrip::switchChain()
    {
        edits.setChainOn (! chain.isOn());
        refresh();
    }

    void ChainStrip::addEntry()
    {
        // The new entry becomes the selected one below, so repeated adds line up one after another
        // instead of each landing before the last.
        const auto at = selectedEntry >= 0 ? selectedEntry + 1 : numEntries;
        const ChainEntry entry { edits.getModel().getSelectedPattern(), 1 };

        if (edits.insertChainEntry (at, entry))
        {
            // Refreshing comes first because selectEntry() checks the index against numEntries,
            // which would still be the old count and reject an entry added at the end.
            refresh();
            selectEntry (at);
        }
    }

    void ChainStrip::removeEntry (int index)
    {
        if (edits.removeChainEntry (index))
        {
            refresh();
            // Selects the entry that has moved up into the gap, or the new last one if the end was
            // removed. When the chain is now empty this is -1, so nothing is selected.
            selectEntry (juce::jmin (index, numEntries - 1));
        }
    }

    // The target is the place the entry has after the move, counted without its old place;
    // dropAt() converts its slot to this.
    void ChainStrip::moveEntry (int from, int to)
    {
        if (edits.moveChainEntry (from, to))
        {
            refresh();
            selectEntry (to);
        }
    }

    void ChainStrip::setEntryBars (int index, int bars)
    {
        const auto clamped = juce::jlimit (ChainEntry::minimumBars, ChainEntry::maximumBars, bars);
        // The range check must stay first, since the index is used to reach a button. A value that
        // clamps to the present one, such as a wheel turn at the maximum, makes no edit at all.
        if (juce::isPositiveAndBelow (index, numEntries) && clamped != entryButtons[(size_t) index]->getEntry().bars)
            if (edits.setChainEntryBars (index, clamped))
                refresh();
    }

    void ChainStrip::setEntryPattern (int index, int pattern)
    {
        if (edits.setChainEntryPattern (index, pattern))
            refresh();
    }

    juce::PopupMenu ChainStrip::createEntryMenu (int index)
    {
        juce::PopupMenu menu;
        if (! juce::isPositiveAndBelow (index, numEntries))
            return menu;

        // The menu runs its items after it closes, when the window may be gone.
        const juce::Component::SafePointer<ChainStrip> strip (this);
        // Wraps an action so that it holds only the guarded pointer and does nothing once the
        // strip is gone. Items that edit the strip must go through it rather than capture this.
        const auto act = [strip] (auto action) {
            return [strip, action] {
                if (auto* s = strip.getComponent())
                    action (*s);
            };
        };

        const auto entry = entryButtons[(size_t) index]->getEntry();

        juce::PopupMenu bars;
        for (int b = ChainEntry::minimumBars; b <= ChainEntry::maximumBars; ++b)
            bars.addItem (juce::String (b), true, b == entry.bars, act ([index, b] (ChainStrip& s) { s.setEntryBars (index, b); }));

        juce::PopupMenu patterns;
        for (int p = 0; p < Sequencer::numPatterns; ++p)
            patterns.addItem (PatternChain::letterOf (p), true, p == entry.pattern,
                              act ([index, p] (ChainStrip& s) { s.setEntryPattern (index, p); }));

        const auto selectedLetter = PatternChain::letterOf (edits.getModel().getSelectedPattern());

        menu.addSectionHeader ("Chain entry " + juce::String (index + 1));
        menu.addSubMenu ("Bars", bars);
        menu.addSubMenu ("Pattern", patterns);
        menu.addSeparator();
        menu.addItem ("Add " + selectedLetter + " After", numEntries < PatternChain::maximumEntries, false,
                      act ([index] (ChainStrip& s) {
                          // addEntry() inserts after the selection, so the entry whose menu this
                          // is has to be selected first.
                          s.selectEntry (index);
                          s.addEntry();
                      }));
        menu.addItem ("Move Left", index > 0, false, act ([index] (ChainStrip& s) { s.moveEntry (index, index - 1); }));
        menu.addItem ("Move Right", index < numEntries - 1, false, act ([index] (ChainStrip& s) { s.moveEntry (index, index + 1); }));
        menu.addItem ("Remove", act ([index] (ChainStrip& s) { s.removeEntry (index); }));
        return menu;
    }

    //==============================================================================
    bool ChainStrip::keyOnEntry (int index, const juce::KeyPress& key)
    {
        // A key can reach an entry the chain has just lost, before the strip hears of it.
        if (! juce::isPositiveAndBelow (index, numEntries))
            return false;

        const auto code = key.getKeyCode();
        const auto moves = key.getModifiers().isCommandDown();

        // Selecting comes before the focus because it may scroll the entry into view, and a hidden
        // button cannot take the keyboard focus.
        const auto focus = [this] (int i) {
            selectEntry (i);
            if (selectedEntry >= 0)
                entryButtons[(size_t) selectedEntry]->grabKeyboardFocus();
        };

        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        {
            const auto to = index + (code == juce::KeyPress::leftKey ? -1 : 1);
            if (! juce::isPositiveAndBelow (to, numEntries))
                return true;

            if (moves)
                moveEntry (index, to);

            // The buttons stay in place when entries move, so the focus has to follow the entry to
            // the button that now shows it. This lets a held key carry the same entry along.
            focus (to);
            return true;
        }

        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        {
            setEntryBars (index, entryButtons[(size_t) index]->getEntry().bars + (code == juce::KeyPress::upKey ? 1 : -1));
            return true;
        }

        if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        {
            removeEntry (index);
            // removeEntry() has already chosen the next selection; with an empty chain it is -1
            // and no button is given the focus.
            focus (selectedEntry);
            return true;
        }

        if (code == juce::KeyPress::insertKey)
        {
            selectEntry (index);
            addEntry();
            focus (selectedEntry);
            return true;
        }

        return false;
    }

    //==============================================================================
    void ChainStrip::resized()
    {
        const auto h = getHeight();
        const auto share = [h] (double s) { return juce::roundToInt (h * s); };

        // At least one pixel each, so that the division below never has a zero divisor, even at
        // height 0.
        entryGap = juce::jmax (1, share (gapShare));
        entryWidth = juce::jmax (1, share (entryWidthShare));

        auto area = getLocalBounds();
        chainSwitch.setBounds (area.removeFromLeft (share (switchWidth)));
        area.removeFromLeft (entryGap * 2);
        addButton.setBounds (area.removeFromRight (h));
        area.removeFromRight (entryGap * 2);
        scrollLeft.setBounds (area.removeFromLeft (share (arrowWidth)));
        area.removeFromLeft (entryGap);
        scrollRight.setBounds (area.removeFromRight (share (arrowWidth)));
        area.removeFromRight (entryGap);

        entriesArea = area;
        // n entries need n widths but only n - 1 gaps, so one gap is added to the width before
        // dividing. At height 20 an entry is 38 wide and a gap 4: an area of 206 gives 210 / 42 =
        // 5 entries. Room for one is kept even when the area is too narrow.
        roomForEntries = juce::jmax (1, (entriesArea.getWidth() + entryGap) / (entryWidth + entryGap));
        layoutEntries();
    }

    // Also gives a place for an index outside the view; the drop marker uses this for the slot
    // just after the last shown entry.
    juce::Rectangle<int> ChainStrip::entryBounds (int index) const
    {
        return { entriesArea.getX() + (index - firstShown) * (entryWidth + entryGap), entriesArea.getY(), entryWidth, entriesArea.getHeight() };
    }

    void ChainStrip::layoutEntries()
    {
        // The last page stays full when the chain allows it, and a chain that fits entirely goes
        // back to 0.
        firstShown = juce::jlimit (0, juce::jmax (0, numEntries - roomForEntries), firstShown);

        // Entries out of view are hidden, never drawn over the arrows or "+".
        for (int i = 0; i < PatternChain::maximumEntries; ++i)
        {
            auto& button = *entryButtons[(size_t) i];
            const auto shown = i < numEntries && i >= firstShown && i < firstShown + roomForEntries;
            button.setBounds (shown ? entryBounds (i) : juce::Rectangle<int>());
            button.setVisible (shown);
            button.setSelected (i == selectedEntry);
        }

        scrollLeft.setEnabled (firstShown > 0);
        scrollRight.setEnabled (firstShown + roomForEntries < numEntries);
        repaint();
    }

    void ChainStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
    {
        // The larger of the two movements counts, and each event scrolls by one entry whatever its
        // size. Sideways and Shift turns over an entry arrive here too, as the entry passes them
        // up.
        const auto turn = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        if (turn != 0.0f)
            scrollBy (turn < 0.0f ? 1 : -1);
    }

    //==============================================================================
    int ChainStrip::slotAt (int x) const
    {
        // A slot is the entry before which a drop lands, and each entry's centre divides its two
        // sides. Left of the first centre gives firstShown; past the last centre gives the place
        // after the last shown entry.
        for (int i = firstShown; i < juce::jmin (numEntries, firstShown + roomForEntries); ++i)
            if (x < entryBounds (i).getCentreX())
                return i;

        return juce::jmin (numEntries, firstShown + roomForEntries);
    }

    void ChainStrip::dragTo (ChainEntryButton& button, juce::Point<int> at)
    {
        // Worked out before any scrolling, because the position is relative to the button and
        // scrolling moves the button.
        const auto x = button.getX() + at.x;

        // Held beyond either end, the strip scrolls on towards it.
        if (x < entriesArea.getX() && firstShown > 0)
            scrollBy (-1);
        else if (x >= entriesArea.getRight() && firstShown + roomForEntries < numEntries)
            scrollBy (1);

        // Taken after the scrolling, so the slot matches the entries as they now stand.
        dropSlot = slotAt (x);
        repaint();
    }

    void ChainStrip::dropAt (ChainEntryButton& button, juce::Point<int> at)
    {
        const auto from = button.getIndex();
        const auto slot = slotAt (button.getX() + at.x);
        // Cleared before the move, so the marker goes even if nothing moves and the refresh that
        // follows may scroll to the playing entry again.
        dropSlot = -1;
        repaint();

        // The slot counts the entries with the dragged one still in place.
        const auto to = slot > from ? slot - 1 : slot;
        // Dragging entry 1 to slot 3 gives place 2. Slots 1 and 2 are the gaps on either side of
        // it, and both give 1, so no edit is made.
        if (to != from)
            moveEntry (from, to);
    }

    void ChainStrip::paintOverChildren (juce::Graphics& g)
    {
        if (dropSlot < 0)
            return;

        // Where the dragged entry would go: a bar in the gap before that place.
        const auto x = entryBounds (dropSlot).getX() - entryGap / 2;
        g.setColour (Palette::nearBlack);
        // Painted over the children because with a gap of 1 the marker is still 2 wide and covers
        // the first pixel column of the entry.
        g.fillRect (juce::Rectangle<int> (x - juce::jmax (1, entryGap / 2), entriesArea.getY(), juce::jmax (2, entryGap), entriesArea.getHeight()));
    }
}
