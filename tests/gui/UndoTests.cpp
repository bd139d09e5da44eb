// Undo and redo from the window: a whole editing session taken back and done again
// byte for byte, with the window closed and opened in between; the arrows and the
// keys; and what is not recorded.

#include "ScriptedSession.h"

using namespace ORB;

namespace
{
    using GuiTest::ScriptedSession;

    // Carries one played session from playSession to the test: the saved state before the first
    // step, the saved state after the last, and the number of undo steps recorded between them.
    // The test then clicks undo until the arrow greys and compares with start, and clicks redo the
    // same way and compares with end.
    struct Run
    {
        juce::MemoryBlock start, end;
        int steps = 0;
    };

    /** Plays the whole session; the window closes and opens again before step reopenAt. */
    Run playSession (ORBDrumAudioProcessor& processor, ScriptedSession& session, size_t reopenAt)
    {
        Run run;
        session.openWindow();
        session.play();
        // Saved after the window has opened and played, so anything that opening changes belongs
        // to the start and need not be undone.
        run.start = TestHost::saveState (processor);

        for (size_t i = 0; i < session.getSteps().size(); ++i)
        {
            SCOPED_TRACE (session.getSteps()[i].what);

            // An index past the last step never matches, which leaves the window open for the
            // whole session.
            if (i == reopenAt)
            {
                // Playing between closing and opening makes the processor run for a while with no
                // window.
                session.closeWindow();
                session.play();
                session.openWindow();
            }

            session.run (i);
        }

        run.end = TestHost::saveState (processor);
        run.steps = processor.getEdits().getHistory().getNumSteps();
        return run;
    }

    /** Clicks an arrow until it is greyed; returns how many steps it took. */
    int clickUntilGreyed (ScriptedSession& session, bool undo, size_t reopenAfter)
    {
        int clicks = 0;
        for (;;)
        {
            // Looked up again on each pass, because the reopening below replaces the window that
            // an earlier reference came from.
            auto& button = undo ? EditorInspector (session.window()).getUndoButton() : EditorInspector (session.window()).getRedoButton();
            // The limit ends the loop if the arrow never greys: it then returns 1001, and the
            // caller's comparison fails instead of the test hanging.
            if (! button.isEnabled() || clicks > 1000)
                return clicks;

            GuiTest::click (button);
            ++clicks;
            session.play();

            // Counted after the click, so the window reopens at most once, and a reopenAfter of 0
            // never does it.
            if ((size_t) clicks == reopenAfter)
            {
                session.closeWindow();
                session.play();
                session.openWindow();
            }
        }
    }
}

TEST (Undo, AWholeSessionUndoesToItsStartAndRedoesToItsEnd)
{
    for (const size_t reopenAt : { (size_t) 1000, (size_t) 17 })
    {
        SCOPED_TRACE (reopenAt < 1000 ? "window closed and opened again in the middle" : "window open throughout");

        ORBDrumAudioProcessor processor;
        ScriptedSession session (processor);
        const auto run = playSession (processor, session, reopenAt);
        // If both states were equal, the comparisons below would pass even if undo and redo did
        // nothing.
        ASSERT_NE (run.start, run.end);

        // Every step of the session but the save into a user slot is one step.
        EXPECT_EQ (run.steps, (int) session.getSteps().size() - 1);

        // The count must match as well as the state. With 40 steps, the window would reopen after
        // the 20th undo and, below, after the 13th redo.
        EXPECT_EQ (clickUntilGreyed (session, true, (size_t) run.steps / 2), run.steps);
        EXPECT_TRUE (TestHost::saveState (processor) == run.start) << "undoing everything gives back the start";

        // Relies on the undo loop having gone all the way back, so that every step is there to
        // redo.
        EXPECT_EQ (clickUntilGreyed (session, false, (size_t) run.steps / 3), run.steps);
        EXPECT_TRUE (TestHost::saveState (processor) == run.end) << "redoing everything gives back the end";
    }
}

TEST (Undo, TheArrowsNameTheStepAndTheKeysWorkToo)
{
    ORBDrumAudioProcessor processor;
    ScriptedSession session (processor);
    session.openWindow();
    session.play();

    auto& window = session.window();
    EXPECT_FALSE (EditorInspector (window).getUndoButton().isEnabled());
    EXPECT_FALSE (EditorInspector (window).getRedoButton().isEnabled());
    EXPECT_EQ (EditorInspector (window).getUndoButton().getTooltip(), "Nothing to undo");

    const auto before = TestHost::plain (processor, "ACTIVE TRACK 1 MASK");
    // Indices count from 0 and names from 1: button 2 of track 0 is "Step 3 of Track 1" in the
    // tooltip.
    GuiTest::click (EditorInspector (window).getTrackControls (0).getStepButton (2));
    GuiTest::dispatchQueuedMessages();
    const auto after = TestHost::plain (processor, "ACTIVE TRACK 1 MASK");
    ASSERT_NE (before, after);

    EXPECT_TRUE (EditorInspector (window).getUndoButton().isEnabled());
    EXPECT_EQ (EditorInspector (window).getUndoButton().getTooltip(), "Undo Step 3 of Track 1");

    const auto command = juce::ModifierKeys::commandModifier;
    struct Key
    {
        juce::KeyPress key;
        float expected;
    };
    // The order matters, as each key starts from the state the previous one left: undo, redo with
    // shift, undo, redo with Y. The last leaves nothing to redo.
    for (const auto& k : { Key { { 'z', command, 0 }, before },
                           Key { { 'z', command | juce::ModifierKeys::shiftModifier, 0 }, after },
                           Key { { 'z', command, 0 }, before },
                           Key { { 'y', command, 0 }, after } })
    {
        EXPECT_TRUE (window.keyPressed (k.key)) << k.key.getTextDescription();
        // Read with no message dispatch in between, so the key press itself must change the
        // parameter; the arrow's tooltip is checked only after the queue has run.
        EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 1 MASK"), k.expected) << k.key.getTextDescription();
    }

    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (EditorInspector (window).getRedoButton().getTooltip(), "Nothing to redo");
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('z'))) << "keys without the command key stay with the host";
    EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

TEST (Undo, TheHostsOwnChangesAreNotRecordedAndItsRestoresEmptyTheHistory)
{
    ORBDrumAudioProcessor processor;
    ScriptedSession session (processor);
    session.openWindow();
    session.play();
    auto& history = processor.getEdits().getHistory();

    // Automation and pattern changes from the host, while the window shows them.
    TestHost::setPlain (processor, "VOICE2 LEVEL", 0.25f);
    TestHost::setPlain (processor, "ACTIVE TRACK 3 MASK", 77.0f);
    TestHost::setPlain (processor, "PATTERN", 6.0f);
    // Gives the processor and the open window time to react, so that a step recorded late would
    // also be counted.
    session.play();
    EXPECT_EQ (history.getNumSteps(), 0);

    // A click in the window is recorded, unlike the changes above, and gives the restore below a
    // step to clear.
    GuiTest::click (EditorInspector (session.window()).getTrackControls (0).getStepButton (0));
    EXPECT_EQ (history.getNumSteps(), 1);

    // The host's own undo (or a project it loads) replaces the state.
    TestHost::restoreState (processor, TestHost::saveState (processor));
    session.play();
    // The restored state is the one just saved, so the history must empty even when no value
    // differs.
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (EditorInspector (session.window()).getUndoButton().isEnabled());
}
