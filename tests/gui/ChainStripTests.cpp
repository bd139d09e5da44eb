// The pattern chain's strip: what its edits do to the chain and to the undo history,
// how it follows the chain changed from elsewhere and the bar that plays, how a full
// chain fits, and a window opened and closed while a chain plays.

#include "GuiTestSupport.h"
#include "support/TestPlayHead.h"

#include <functional>
#include <thread>

using namespace ORB;

namespace
{
    using Entries = std::vector<ChainEntry>;

    // Gives the chain as letters and bars, so a failed comparison prints something readable: { {
    // 0, 2 }, { 1, 1 } } becomes "A2 B1 ". The trailing space does no harm, as both sides of a
    // comparison come from here, and an empty chain gives an empty text.
    std::string describe (const Entries& entries)
    {
        std::string text;
        for (const auto& e : entries)
            text += (PatternChain::letterOf (e.pattern) + juce::String (e.bars) + " ").toStdString();
        return text;
    }

    /** Runs the item of a menu (or of one of its submenus) with that text; false when it
        has none, or it is disabled. */
    bool runMenuItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The true makes the iterator go into submenus as well, which is how "16" and "P" are
        // found by their text alone.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            // An item that opens a submenu is passed over even if its text matches, as the search
            // is for one that does something itself.
            if (item.text == text && item.subMenu == nullptr)
            {
                // The first match decides: the search does not go on to a later item of the same
                // text. Calling an empty action would throw, so an item without one counts as not
                // runnable.
                if (! item.isEnabled || item.action == nullptr)
                    return false;

                item.action();
                return true;
            }
        }

        return false;
    }

    // Drives the strip of one open editor from three sides: as the user (press, drag), as the host
    // (playAtBar) and through the model (chain, history). Press and drag leave the message queue
    // alone, so a test dispatches it before it looks at what the strip shows.
    class ChainStripTest : public GuiTest::EditorTest
    {
    public:
        // Public, for the table of edits to reach.
        void SetUp() override
        {
            GuiTest::EditorTest::SetUp();
            // How many entries fit depends on the window's width, so the tests start from the size
            // a new window has.
            editor->setSize (ORBDrumAudioProcessorEditor::initialWidth, ORBDrumAudioProcessorEditor::initialHeight);
            // Whatever the resize has queued is delivered here and cannot arrive in the middle of
            // a test.
            GuiTest::dispatchQueuedMessages();
        }

        PatternChain& chain() { return processor.getPatternModel().getChain(); }
        ChainStrip& strip() { return EditorInspector (*editor).getChainStrip(); }
        EditHistory& history() { return processor.getEdits().getHistory(); }

        /** The chain as the strip's entry buttons show it. */
        Entries shownEntries()
        {
            Entries shown;
            for (int i = 0; i < PatternChain::maximumEntries; ++i)
            {
                auto& button = strip().getEntryButton (i);
                // Entries scrolled out of view count too, as visibility is not asked for. The
                // chain's own length bounds the list, so buttons past its end are not looked at;
                // tests that empty the chain check separately that the first button is hidden.
                if (button.getIndex() == i && i < chain().getNumEntries())
                {
                    shown.push_back (button.getEntry());
                    EXPECT_EQ (button.getButtonText(), ChainEntryButton::textOf (button.getEntry())) << "entry " << i;
                }
            }
            return shown;
        }

        // Calls the button's key handler directly, so no keyboard focus is needed.
        void press (int entry, const juce::KeyPress& key) { strip().getEntryButton (entry).keyPressed (key); }

        /** A left-button drag of an entry to the centre of another. */
        void drag (int from, int onto)
        {
            auto& button = strip().getEntryButton (from);
            const auto start = button.getLocalBounds().getCentre().toFloat();
            // Mouse events are given in the dragged button's own coordinates, so its position in
            // the strip is taken off: a centre at x = 20 in the strip is x = -80 for a button at x
            // = 100.
            const auto target = strip().getEntryButton (onto).getBounds().getCentre().toFloat() - button.getPosition().toFloat();
            // Ends two pixels beyond the target's centre in the direction of the drag, as the side
            // of the middle it lands on decides the slot. Dragging entry 2 onto 0 ends left of the
            // first centre and puts it in front; dragging 0 onto 1 ends right of the second and
            // puts it behind.
            const auto end = target.translated (onto < from ? -2.0f : 2.0f, 0.0f);

            button.mouseDown (GuiTest::mouseEvent (button, start, GuiTest::leftButton, start, false));
            button.mouseDrag (GuiTest::mouseEvent (button, end, GuiTest::leftButton, start, true));
            // Asked before the button is released, while the drag is still under way.
            EXPECT_GE (strip().getDropSlot(), 0) << "a drag shows where the entry would go";
            button.mouseUp (GuiTest::mouseEvent (button, end, juce::ModifierKeys(), start, true));
        }

        /** A run of blocks with the host's transport playing at a bar (0-based) of 4/4. */
        void playAtBar (double bar)
        {
            playHead.playing = true;
            // The play head counts quarter notes, four to a bar: bar 1.25 is 5.0.
            playHead.ppq = bar * 4.0;
            processor.setPlayHead (&playHead);
            TestHost::runBlock (processor);
            // The play head is attached for this one block. A later runBlock without it has no
            // transport, which is how a test stops playback.
            processor.setPlayHead (nullptr);
            // Called by hand, so the strip takes up the new position now and the test need not
            // wait for the timer.
            editor->timerCallback();
        }

        TestPlayHead playHead;
    };
}

//==============================================================================
TEST_F (ChainStripTest, EachEditThroughTheStripChangesTheChainAsOneUndoStep)
{
    const auto A = 0, B = 1, C = 2, D = 3;
    // Each entry has a pattern and a bar count of its own, so an edit that hits the wrong entry or
    // loses its bars shows in the text.
    const Entries start { { A, 2 }, { B, 1 }, { C, 3 } };

    struct Case
    {
        const char* edit;
        // Gets the fixture as an argument, so the lambdas in the table need no captures.
        std::function<void (ChainStripTest&)> act;
        Entries after;
        bool onAfter;
        // Expected both as the history's undo name and within the undo button's tooltip.
        juce::String undoName;
    };

    // One row for each gesture, all starting from A2 B1 C3 with the chain off. A new entry takes
    // the selected pattern, D here, with one bar, and goes behind the entry it was asked for on,
    // or to the end when none is selected.
    const std::vector<Case> cases {
        { "+ after the selected second entry",
          [] (ChainStripTest& t) {
              t.strip().selectEntry (1);
              // triggerClick only posts the click; the edit happens when the loop below dispatches
              // the messages.
              t.strip().getAddButton().triggerClick();
          },
          { { A, 2 }, { B, 1 }, { D, 1 }, { C, 3 } },
          false,
          "Add D to the Chain" },
        { "+ with no entry selected", [] (ChainStripTest& t) { t.strip().getAddButton().triggerClick(); }, { { A, 2 }, { B, 1 }, { C, 3 }, { D, 1 } }, false, "Add D to the Chain" },
        { "Insert on the first entry", [] (ChainStripTest& t) { t.press (0, juce::KeyPress (juce::KeyPress::insertKey)); }, { { A, 2 }, { D, 1 }, { B, 1 }, { C, 3 } }, false, "Add D to the Chain" },
        { "Delete on the first entry", [] (ChainStripTest& t) { t.press (0, juce::KeyPress (juce::KeyPress::deleteKey)); }, { { B, 1 }, { C, 3 } }, false, "Remove Chain Entry 1" },
        { "menu Remove on the last entry", [] (ChainStripTest& t) { EXPECT_TRUE (runMenuItem (t.strip().createEntryMenu (2), "Remove")); }, { { A, 2 }, { B, 1 } }, false, "Remove Chain Entry 3" },
        { "Ctrl+Right on the first entry",
          [] (ChainStripTest& t) { t.press (0, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0)); },
          { { B, 1 }, { A, 2 }, { C, 3 } },
          false,
          "Move Chain Entry 1" },
        { "menu Move Left on the last entry", [] (ChainStripTest& t) { EXPECT_TRUE (runMenuItem (t.strip().createEntryMenu (2), "Move Left")); }, { { A, 2 }, { C, 3 }, { B, 1 } }, false, "Move Chain Entry 3" },
        { "drag of the last entry onto the first", [] (ChainStripTest& t) { t.drag (2, 0); }, { { C, 3 }, { A, 2 }, { B, 1 } }, false, "Move Chain Entry 3" },
        { "drag of the first entry past the middle of the second", [] (ChainStripTest& t) { t.drag (0, 1); }, { { B, 1 }, { A, 2 }, { C, 3 } }, false, "Move Chain Entry 1" },
        { "drag of the first entry past the middle of the last", [] (ChainStripTest& t) { t.drag (0, 2); }, { { B, 1 }, { C, 3 }, { A, 2 } }, false, "Move Chain Entry 1" },
        { "wheel up over the second entry",
          [] (ChainStripTest& t) {
              auto& button = t.strip().getEntryButton (1);
              // The struct sets no defaults of its own, so the braces are needed to zero the
              // sideways movement and the flags.
              juce::MouseWheelDetails wheel {};
              wheel.deltaY = 0.2f;
              const auto at = button.getLocalBounds().getCentre().toFloat();
              button.mouseWheelMove (GuiTest::mouseEvent (button, at, juce::ModifierKeys(), at, false), wheel);
          },
          { { A, 2 }, { B, 2 }, { C, 3 } },
          false,
          "Chain Entry 2 Bars" },
        { "Down on the first entry", [] (ChainStripTest& t) { t.press (0, juce::KeyPress (juce::KeyPress::downKey)); }, { { A, 1 }, { B, 1 }, { C, 3 } }, false, "Chain Entry 1 Bars" },
        { "menu Bars 16 on the third entry", [] (ChainStripTest& t) { EXPECT_TRUE (runMenuItem (t.strip().createEntryMenu (2), "16")); }, { { A, 2 }, { B, 1 }, { C, 16 } }, false, "Chain Entry 3 Bars" },
        { "menu Pattern P on the second entry", [] (ChainStripTest& t) { EXPECT_TRUE (runMenuItem (t.strip().createEntryMenu (1), "P")); }, { { A, 2 }, { 15, 1 }, { C, 3 } }, false, "Chain Entry 2 Pattern" },
        { "a click on Chain", [] (ChainStripTest& t) { t.strip().getSwitch().triggerClick(); }, start, true, "Chain On" },
    };

    // All rows share one editor and one history, so each pass first puts back everything an
    // earlier one may have changed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edit);
        // Sets the pattern that an added entry takes, hence the "Add D" in the expected names.
        TestHost::setPlain (processor, "PATTERN", (float) D);
        chain().set (start, false);
        // Comes after the pattern and the chain are set, so that the one step counted below can
        // only be the edit's.
        history().clear();
        // The first row leaves an entry selected; without this the second, which wants none, would
        // insert behind the selection instead of at the end.
        strip().selectEntry (-1);
        GuiTest::dispatchQueuedMessages();
        // Stops the test here on a mismatch, as the gestures act on the entry buttons and would
        // mean nothing from another start.
        ASSERT_EQ (describe (shownEntries()), describe (start));

        c.act (*this);
        GuiTest::dispatchQueuedMessages();

        // The chain and the strip are compared separately, so a failure tells a wrong edit from a
        // display that did not follow.
        EXPECT_EQ (describe (chain().getEntries()), describe (c.after));
        EXPECT_EQ (chain().isOn(), c.onAfter);
        EXPECT_EQ (describe (shownEntries()), describe (c.after)) << "the strip shows the chain";
        EXPECT_EQ (history().getNumSteps(), 1) << "one step";
        EXPECT_EQ (history().getUndoName(), c.undoName);
        EXPECT_EQ (EditorInspector (*editor).getUndoButton().getTooltip().contains (c.undoName), true) << "the arrow names it";

        ASSERT_TRUE (history().undo());
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (describe (chain().getEntries()), describe (start));
        // Matters for the row that clicks Chain, where the undo has to switch it off again; in the
        // others it was off throughout.
        EXPECT_FALSE (chain().isOn());
        EXPECT_EQ (describe (shownEntries()), describe (start));
        EXPECT_FALSE (strip().getSwitch().getToggleState());

        ASSERT_TRUE (history().redo());
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (describe (chain().getEntries()), describe (c.after));
        EXPECT_EQ (describe (shownEntries()), describe (c.after));
        EXPECT_EQ (strip().getSwitch().getToggleState(), c.onAfter);
    }
}

TEST_F (ChainStripTest, EditsTheChainRefusesAreNoStep)
{
    // The two entries sit at both limits at once: the first has the most bars and cannot go left,
    // the last has the fewest and cannot go right.
    chain().set ({ { 0, 16 }, { 1, 1 } }, false);
    history().clear();
    GuiTest::dispatchQueuedMessages();

    press (0, juce::KeyPress (juce::KeyPress::upKey));   // already 16 bars
    press (1, juce::KeyPress (juce::KeyPress::downKey)); // already 1 bar
    press (0, juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::commandModifier, 0));
    EXPECT_FALSE (runMenuItem (strip().createEntryMenu (1), "Move Right"));
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (history().getNumSteps(), 0);

    Entries full (PatternChain::maximumEntries, ChainEntry { 2, 1 });
    // Setting the chain directly records no step, so the history, cleared above, still has to be
    // empty at the end.
    chain().set (full, true);
    GuiTest::dispatchQueuedMessages();
    EXPECT_FALSE (strip().getAddButton().isEnabled());
    // Called past the disabled button, so the refusal must hold without the button's help.
    strip().addEntry();
    EXPECT_FALSE (runMenuItem (strip().createEntryMenu (0), "Add A After"));
    EXPECT_EQ (chain().getNumEntries(), PatternChain::maximumEntries);
    EXPECT_EQ (history().getNumSteps(), 0);
}

//==============================================================================
TEST_F (ChainStripTest, FollowsARestoreAnUndoAndEditsFromElsewhere)
{
    const Entries saved { { 4, 2 }, { 5, 8 } };
    chain().set (saved, true);
    // Taken while the chain is on with two entries; it is restored further down, after the chain
    // has been cleared.
    const auto state = TestHost::saveState (processor);

    // An edit that is not the strip's: the undo history's own.
    processor.getEdits().insertChainEntry (0, { 9, 3 });
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (describe (shownEntries()), describe ({ { 9, 3 }, { 4, 2 }, { 5, 8 } }));

    // Takes back the insertion alone, as the set at the start was no step: J3 E2 F8 becomes E2 F8
    // again.
    processor.getEdits().undo();
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (describe (shownEntries()), describe (saved));

    chain().clear();
    GuiTest::dispatchQueuedMessages();
    EXPECT_TRUE (shownEntries().empty());
    // shownEntries goes no further than the chain's length and would be empty here whatever the
    // buttons show, so the button itself is asked.
    EXPECT_FALSE (strip().getEntryButton (0).isVisible());
    EXPECT_FALSE (strip().getSwitch().getToggleState());

    // A host's restore, as from its own thread.
    std::thread host ([&] { TestHost::restoreState (processor, state); });
    // Joined before anything is read, so the test does not look at the chain while the other
    // thread is still restoring it.
    host.join();
    GuiTest::dispatchQueuedMessages();
    // The restore came from another thread; both the queued messages and the timer get their turn
    // before the strip is compared.
    editor->timerCallback();
    EXPECT_EQ (describe (shownEntries()), describe (saved));
    EXPECT_TRUE (strip().getSwitch().getToggleState());
    EXPECT_TRUE (strip().getEntryButton (1).isVisible());

    // A factory program holds no chain: the strip empties with it.
    processor.setCurrentProgram (2);
    GuiTest::dispatchQueuedMessages();
    editor->timerCallback();
    EXPECT_TRUE (shownEntries().empty());
    EXPECT_FALSE (strip().getEntryButton (0).isVisible());
    EXPECT_FALSE (strip().getSwitch().getToggleState());
}

TEST_F (ChainStripTest, TheEntryOfThePlayingBarIsLit)
{
    // Bars 0 | 1 2 | 3, then from the start again.
    chain().set ({ { 0, 1 }, { 1, 2 }, { 2, 1 } }, true);
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (strip().getPlayingEntry(), -1) << "nothing plays before the transport runs";

    // The chain is four bars long and repeats, so the bar modulo 4 decides: 4.5 is 0.5 and lights
    // entry 0, 6.1 is 2.1 and lights entry 1, 11.5 is 3.5 and lights entry 2. Bar 3.0 tests the
    // exact start of an entry.
    const std::pair<double, int> barsAndEntries[] { { 0.5, 0 }, { 1.25, 1 }, { 2.9, 1 }, { 3.0, 2 }, { 4.5, 0 }, { 6.1, 1 }, { 11.5, 2 } };
    for (const auto& [bar, entry] : barsAndEntries)
    {
        playAtBar (bar);
        EXPECT_EQ (strip().getPlayingEntry(), entry) << "bar " << bar;
        // Goes through all entries, so one left lit from the bar before is caught too.
        for (int i = 0; i < chain().getNumEntries(); ++i)
            EXPECT_EQ (strip().getEntryButton (i).getToggleState(), i == entry) << "entry " << i << " at bar " << bar;
    }

    // Stopped: none lit.
    TestHost::runBlock (processor);
    editor->timerCallback();
    EXPECT_EQ (strip().getPlayingEntry(), -1);

    // A chain switched off leads nothing, so nothing of it plays.
    playAtBar (1.5);
    // Makes sure an entry is lit again, so that the -1 below comes from switching the chain off
    // and not from the stop before.
    EXPECT_EQ (strip().getPlayingEntry(), 1);
    processor.getEdits().setChainOn (false);
    GuiTest::dispatchQueuedMessages();
    // No block and no timer call come in between: the queued messages alone have to clear the
    // light.
    EXPECT_EQ (strip().getPlayingEntry(), -1);
}

TEST_F (ChainStripTest, ThePlayingEntryIsScrolledIntoView)
{
    // With one bar to each entry, the bar number is the entry's index: bar 50.5 plays entry 50.
    chain().set (Entries (PatternChain::maximumEntries, ChainEntry { 1, 1 }), true);
    GuiTest::dispatchQueuedMessages();
    // If all entries fitted, entry 50 would be in view without any scrolling and the test would
    // show nothing.
    ASSERT_LT (strip().getRoomForEntries(), PatternChain::maximumEntries);

    playAtBar (50.5);
    EXPECT_EQ (strip().getPlayingEntry(), 50);
    EXPECT_TRUE (strip().getEntryButton (50).isVisible());
    EXPECT_TRUE (strip().getEntryButton (50).getToggleState());
}

//==============================================================================
class FullChainStrip : public ChainStripTest,
                       public ::testing::WithParamInterface<int>
{
};

TEST_P (FullChainStrip, SixtyFourEntriesStayInsideTheStripAndClearOfEveryOtherControl)
{
    const auto width = GetParam();
    // Keeps the window at 4:3; multiplying first loses no more than a fraction of a pixel to the
    // integer division.
    editor->setSize (width, width * 3 / 4);
    Entries full;
    // Runs through all 16 patterns and all bar counts from 1 to 16, so the longest texts, such as
    // P16, are among those that have to fit.
    for (int i = 0; i < PatternChain::maximumEntries; ++i)
        full.push_back ({ i % 16, 1 + i % 16 });
    chain().set (full, true);
    GuiTest::dispatchQueuedMessages();

    auto& s = strip();
    const auto stripBounds = s.getBounds();
    // An empty rectangle intersects nothing, so every check below would pass if the strip had no
    // size.
    ASSERT_FALSE (stripBounds.isEmpty());

    // Below the last track row, and clear of every control of the window that is not the strip's.
    for (auto* child : editor->getChildren())
    {
        // Leaves out the strip itself, children that are hidden or empty or fill the whole window,
        // and the resize corner and value bubble, which may lie over other controls.
        const auto isOther = child != &s && child->isVisible() && ! child->getBounds().isEmpty() && child->getBounds() != editor->getLocalBounds()
                             && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr && dynamic_cast<ValueBubble*> (child) == nullptr;
        if (isOther)
        {
            EXPECT_FALSE (child->getBounds().intersects (stripBounds)) << child->getTitle() << " at " << width;
        }
    }

    const juce::Component* fixedParts[] { &s.getSwitch(), &s.getAddButton(), &s.getScrollButton (false), &s.getScrollButton (true) };

    // Scrolled page by page to the end, every entry is shown once, inside the strip
    // and over none of its own buttons, and the entries in view never overlap.
    std::vector<int> timesShown (PatternChain::maximumEntries, 0);
    // The loop normally ends at the break; the bound keeps it finite if the scroll button never
    // becomes disabled.
    for (int page = 0; page < PatternChain::maximumEntries; ++page)
    {
        // Starts below zero, so the first entry in view may begin at x = 0.
        int previousRight = -1;
        for (int i = 0; i < PatternChain::maximumEntries; ++i)
        {
            auto& entry = s.getEntryButton (i);
            if (! entry.isVisible())
                continue;

            EXPECT_GE (entry.getWidth(), entry.getHeight()) << "wide enough for its text";
            EXPECT_TRUE (s.getLocalBounds().contains (entry.getBounds())) << "entry " << i << " at " << width;
            for (const auto* part : fixedParts)
                EXPECT_FALSE (entry.getBounds().intersects (part->getBounds())) << "entry " << i << " at " << width;
            // getRight is the first pixel past a component, so "greater than" asks for a gap of at
            // least one pixel: after an entry at x = 10, 40 wide, the next may start at 51 but not
            // at 50.
            EXPECT_GT (entry.getX(), previousRight);
            previousRight = entry.getRight();

            ++timesShown[(size_t) i];
        }

        // Checked after the page has been counted, as a disabled button means that this page is
        // the last.
        if (! s.getScrollButton (true).isEnabled())
            break;

        s.getScrollButton (true).triggerClick();
        GuiTest::dispatchQueuedMessages();
    }

    // The last page is filled up rather than left short, so it may repeat entries of the one
    // before. That is why an entry has to be seen at least once below, not exactly once.
    EXPECT_EQ (s.getFirstShownEntry() + s.getRoomForEntries(), PatternChain::maximumEntries) << "the last page ends at the last entry";
    EXPECT_TRUE (s.getEntryButton (PatternChain::maximumEntries - 1).isVisible());
    for (int i = 0; i < PatternChain::maximumEntries; ++i)
        EXPECT_GE (timesShown[(size_t) i], 1) << "entry " << i << " was never in view at " << width;

    // Selecting an entry out of view brings it in.
    s.selectEntry (0);
    // Nothing is dispatched in between: the selection has to scroll the strip at once.
    EXPECT_TRUE (s.getEntryButton (0).isVisible());
    EXPECT_EQ (s.getFirstShownEntry(), 0);
}

// The smallest window and the largest.
INSTANTIATE_TEST_SUITE_P (Sizes, FullChainStrip, ::testing::Values (ORBDrumAudioProcessorEditor::minimumWidth, ORBDrumAudioProcessorEditor::maximumWidth));

//==============================================================================
TEST (ChainStripLifetime, AWindowOpenedAndClosedWhileAChainPlaysAndIsEditedStaysClean)
{
    // Declared before the windows and the audio thread that use it, so it outlives them all.
    ORBDrumAudioProcessor processor;
    processor.getPatternModel().getChain().set ({ { 0, 1 }, { 1, 1 }, { 2, 2 } }, true);
    processor.prepareToPlay (48000.0, 256);

    // Shared by the two threads, hence atomic, like the block count below.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    TestPlayHead playHead; // the audio thread's alone from here on
    processor.setPlayHead (&playHead);

    // Captures the locals by reference, so the thread has to be joined before the test returns.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            processor.processBlock (buffer, midi);
            // Eight bars a second, so the chain's entries change under the window.
            playHead.ppq += 256.0 * 32.0 / 48000.0;
            // Counted once the block is finished, so a higher count means the processor really has
            // got further. Nothing paces the loop: it plays as fast as the machine allows.
            blocks.fetch_add (1);
        }
    });

    int litSeen = 0;
    for (int i = 0; i < 30; ++i)
    {
        auto editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor);
        // With its own timer stopped, the window updates at the explicit calls below, at known
        // points of the test.
        editor->stopTimer();
        auto& strip = EditorInspector (*editor).getChainStrip();

        // Wait for a block or two, so the window sees a bar.
        for (const auto seen = blocks.load(); blocks.load() < seen + 2;)
            std::this_thread::yield();

        // The block under way when the window opened may account for the first count; the second
        // belongs to a block that ran entirely after it.
        editor->timerCallback();
        litSeen += strip.getPlayingEntry() >= 0 ? 1 : 0;

        // Even passes add and odd ones remove, so the chain goes between three and four entries
        // and always has one to light. Thirty passes make 15 of each, which leaves the three it
        // began with.
        if (i % 2 == 0)
            strip.addEntry();
        else
            strip.removeEntry (0);

        GuiTest::dispatchQueuedMessages();
        editor->timerCallback();
        editor.reset();
        // Delivers what was still queued when the window closed; such messages must not reach the
        // deleted editor.
        GuiTest::dispatchQueuedMessages();
    }

    stop.store (true);
    // Joined before the play head is taken away, as the audio thread uses it until its last block.
    // The play head is declared after the processor and so goes first, which is why it has to be
    // detached at all.
    audio.join();
    processor.setPlayHead (nullptr);

    // Each closed window must have signed off, or the processor would still point to a deleted
    // one.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (litSeen, 30) << "every window lit the entry that played";
    EXPECT_EQ (processor.getPatternModel().getChain().getNumEntries(), 3) << "as many added as removed";
}
