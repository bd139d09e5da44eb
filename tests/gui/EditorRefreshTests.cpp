/*
 * Checks what the window does on a timer tick with the news the processor leaves in its window
 * feed: playing steps, a pattern switch, a restored state. The fixture installs a RepaintCounter
 * on the editor and calls timerCallback() by hand, so a test sets the feed, ticks once and reads
 * which repaints and rebindings followed. The later tests close the window while a pattern change
 * or reload is outstanding and check that the pattern bank is written by the audio block, not by
 * closing.
 */
#include "GuiTestSupport.h"

using namespace ORB;

namespace
{
    /** Counts the repaints asked of the component it is installed on, and paints nothing. */
    struct RepaintCounter : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // JUCE calls this when the editor itself is repainted whole. Returning false ends the
        // repaint here, so it goes no further to the native window.
        bool invalidateAll() override
        {
            ++wholeRepaints;
            return false;
        }
        // Receives repaints of a part, including those passed up from child components, with the
        // area already in the editor's coordinates.
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            ++partialRepaints;
            areas.add (area);
            return false;
        }
        void releaseResources() override {}

        int total() const noexcept { return wholeRepaints + partialRepaints; }

        int wholeRepaints = 0, partialRepaints = 0;
        juce::RectangleList<int> areas;
    };

    class EditorRefresh : public GuiTest::EditorTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::EditorTest::SetUp();
            // The first lane selection arrives asynchronously, so it is delivered here, before
            // counting starts.
            GuiTest::dispatchQueuedMessages();
            // JUCE drops repaint requests of an invisible component before they reach the cached
            // image, and the counter would stay at zero.
            editor->setVisible (true);

            // The component owns the counter; the test keeps a pointer to read it.
            counter = new RepaintCounter();
            // Once a test resets the editor, the counter is gone too, so tick() must not be called
            // after that.
            editor->setCachedComponentImage (counter);

            // The steps the first block published.
            editor->timerCallback();
        }

        /** One timer tick; returns the repaints it asked for. */
        int tick()
        {
            // Counts the difference, so repaints from earlier set-up do not matter.
            const auto before = counter->total();
            editor->timerCallback();
            return counter->total() - before;
        }

        RepaintCounter* counter = nullptr;
    };
}

TEST_F (EditorRefresh, TimerRepaintsOnlyWhenAStepChangesOrStateIsRestored)
{
    EXPECT_EQ (tick(), 0) << "nothing changed";

    // The feed counts tracks from 0. The tests write to it directly, in place of the audio thread.
    processor.getWindowFeed().currentSteps[2].store (5);
    EXPECT_GE (tick(), 1) << "track 3 moved to a new step";
    EXPECT_EQ (tick(), 0) << "still the same step";

    processor.getWindowFeed().patternSwitched.store (true);
    EXPECT_EQ (tick(), 0) << "a pattern switch rebinds without repainting";
    // The tick clears the flag it has handled; otherwise the next tick would rebind again.
    EXPECT_FALSE (processor.getWindowFeed().patternSwitched.load());

    processor.getWindowFeed().stateRestored.store (true);
    const auto wholeBefore = counter->wholeRepaints;
    EXPECT_GE (tick(), 1);
    // Exactly one whole repaint, told apart from the partial ones that the new layout may cause in
    // child components.
    EXPECT_EQ (counter->wholeRepaints, wholeBefore + 1) << "a restore repaints the whole window";
    EXPECT_FALSE (processor.getWindowFeed().stateRestored.load());
    EXPECT_EQ (tick(), 0);
}

TEST_F (EditorRefresh, AStepChangeRepaintsOnlyTheStepsWhoseOutlineMoves)
{
    // Converts a button's bounds to the editor's coordinates, the ones the counter records.
    const auto stepArea = [this] (int track, int step) {
        const auto& button = EditorInspector (*editor).getTrackControls (track).getStepButton (step);
        return editor->getLocalArea (&button, button.getLocalBounds());
    };

    // Puts the track on a known step first, so that the move below has an old outline to remove
    // and a new one to draw.
    processor.getWindowFeed().currentSteps[0].store (3);
    tick();
    EXPECT_EQ (EditorInspector (*editor).getPlayingStep (0), 3);

    const auto wholeBefore = counter->wholeRepaints;
    counter->areas.clear();
    processor.getWindowFeed().currentSteps[0].store (4);
    tick();

    EXPECT_EQ (EditorInspector (*editor).getPlayingStep (0), 4);
    EXPECT_TRUE (EditorInspector (*editor).getTrackControls (0).getStepButton (4).isPlaying());
    EXPECT_FALSE (EditorInspector (*editor).getTrackControls (0).getStepButton (3).isPlaying());
    EXPECT_EQ (counter->wholeRepaints, wholeBefore) << "the window is not repainted whole";

    // What was invalidated is the two buttons, nothing else.
    juce::RectangleList<int> expected;
    expected.add (stepArea (0, 3));
    expected.add (stepArea (0, 4));
    // Without this the loop below would pass when nothing was repainted at all.
    EXPECT_FALSE (counter->areas.isEmpty());
    for (const auto& area : counter->areas)
        EXPECT_TRUE (expected.containsRectangle (area)) << area.toString();

    // Moving to -1 must also clear the mark on step index 4, the last one set.
    processor.getWindowFeed().currentSteps[0].store (-1);
    tick();
    EXPECT_EQ (EditorInspector (*editor).getPlayingStep (0), -1) << "-1 leaves the track without a marked step";
    EXPECT_FALSE (EditorInspector (*editor).getTrackControls (0).getStepButton (4).isPlaying());
}

TEST_F (EditorRefresh, ARestoreRebindsTheLanesToTheRestoredPatternAndLaysOutAgain)
{
    // The state is saved with pattern 4 and the parameter then put back to 0, so showing 4 later
    // can only come from the restore.
    TestHost::setPlain (processor, "PATTERN", 4.0f);
    const auto saved = TestHost::saveState (processor);
    TestHost::setPlain (processor, "PATTERN", 0.0f);
    tick();

    // Selected without a notification, so the selector changes but nobody is told. The tick after
    // the restore has to read the lane from the selector and bind it.
    EditorInspector (*editor).getLaneSelector().selectLane (Lanes::modulationOf (VoiceParam::pan), juce::dontSendNotification);
    // Deliberately wrong bounds, which only a new layout can correct. At the opening width of 1069
    // the expected rectangle is 45, 449, 162, 27.
    EditorInspector (*editor).getLaneSelector().setBounds (0, 0, 10, 10);
    const auto expected = juce::Rectangle<int> ((int) (54 * 1069 / 1264.0), (int) (532 * 1069 / 1264.0),
                                                (int) (192 * 1069 / 1264.0), (int) (32 * 1069 / 1264.0));

    TestHost::restoreState (processor, saved);
    ASSERT_TRUE (processor.getWindowFeed().stateRestored.load());
    tick();

    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 4);
    EXPECT_EQ (EditorInspector (*editor).getBoundLane(), Lanes::modulationOf (VoiceParam::pan));
    EXPECT_EQ (EditorInspector (*editor).getLaneSelector().getBounds(), expected);
}

TEST_F (EditorRefresh, APatternSwitchOnTheAudioThreadRebindsTheLanes)
{
    TestHost::setPlain (processor, "PATTERN", 7.0f);
    // Setting the parameter is not enough: the block is what takes up the new pattern and raises
    // the flag.
    TestHost::runBlock (processor);
    ASSERT_TRUE (processor.getWindowFeed().patternSwitched.load());

    tick();
    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 7);
    EXPECT_FALSE (processor.getWindowFeed().patternSwitched.load());
}

TEST_F (EditorRefresh, TheLanesAreFirstBoundOnceTheMessageLoopRuns)
{
    // The fixture's editor has already had its messages dispatched, so a fresh one is opened to
    // see the state before that.
    editor.reset();
    openEditor();
    EXPECT_EQ (EditorInspector (*editor).getBoundLane(), std::nullopt) << "bound only by the asynchronous first selection";

    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (EditorInspector (*editor).getBoundLane(), Lane::gates);
    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 0);
}

//==============================================================================
TEST_F (EditorRefresh, ClosingTheWindowChangesNothingAndTheSwitchStoresTheLiveValues)
{
    const auto& bank = processor.getPatternModel().getBank();
    const auto lengthOfPattern0 = TestHost::integer (bank.length (0, 0));
    const auto lengthOfPattern5 = TestHost::integer (bank.length (5, 0));
    // The live length is set to 3 below, so the stored one must differ for the write to be
    // visible.
    ASSERT_NE (lengthOfPattern0, 3);

    TestHost::setPlain (processor, "ACTIVE TRACK 1 LENGTH", 3.0f);

    // A new pattern is selected, but no audio block has loaded it yet.
    TestHost::setPlain (processor, "PATTERN", 5.0f);
    // The live parameters still belong to pattern 0, although the PATTERN parameter already says
    // 5.
    ASSERT_EQ (processor.getPatternModel().getMirroredPattern(), 0);

    editor.reset();
    EXPECT_EQ (TestHost::integer (bank.length (0, 0)), lengthOfPattern0) << "the window keeps no rule of its own";
    EXPECT_EQ (TestHost::integer (bank.length (5, 0)), lengthOfPattern5);

    // The switch stores the live length into the pattern it belonged to.
    TestHost::runBlock (processor);
    // The block stores the live 3 under pattern 0 before loading pattern 5. In the reverse order
    // the edit would be lost or land in the wrong pattern.
    EXPECT_EQ (TestHost::integer (bank.length (0, 0)), 3);
    EXPECT_EQ (TestHost::integer (bank.length (5, 0)), lengthOfPattern5);
    EXPECT_EQ ((int) TestHost::plain (processor, "ACTIVE TRACK 1 LENGTH"), lengthOfPattern5);
}

TEST_F (EditorRefresh, ClosingWhileAReloadIsPendingWritesNothing)
{
    const auto& bank = processor.getPatternModel().getBank();
    const auto lengthOfPattern0 = TestHost::integer (bank.length (0, 0));

    // Picks a live length that differs from the stored one: 4 if 3 is stored, otherwise 3. If they
    // were equal, a wrongful write could not be seen.
    TestHost::setPlain (processor, "ACTIVE TRACK 1 LENGTH", lengthOfPattern0 == 3 ? 4.0f : 3.0f);
    processor.getPatternModel().requestReload();
    editor.reset();

    EXPECT_EQ (TestHost::integer (bank.length (0, 0)), lengthOfPattern0);
}

TEST_F (EditorRefresh, WithoutASongPositionNoStepIsMarkedAsPlaying)
{
    // The fixture's blocks run without a play head, as in the Standalone app.
    TestHost::runBlock (processor);
    editor->timerCallback();

    for (int t = 0; t < 6; ++t)
    {
        // Checks both the window's record of the playing step and the mark on the buttons, since a
        // tick has to keep the two in agreement.
        EXPECT_EQ (EditorInspector (*editor).getPlayingStep (t), -1) << "track " << t + 1;
        for (int k = 0; k < 16; ++k)
            EXPECT_FALSE (EditorInspector (*editor).getTrackControls (t).getStepButton (k).isPlaying()) << "track " << t + 1 << " step " << k + 1;
    }
}
