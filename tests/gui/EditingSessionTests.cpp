/*
 * Plays one editing session through the window's controls on patterns D and A, then checks that
 * the edits can be read back from the controls, first after a pattern switch and again in a second
 * processor restored from the saved state. The test records the expected values in Edits as it
 * goes, and expectEdits() compares that record with whichever editor is open. The fixture's active
 * and editor must belong to the same instance, so both are replaced together after the restore.
 */
#include "StepGridSupport.h"

using namespace ORB;

namespace
{
    using GuiTest::click;

    /** What the session below changes, as the user left it. */
    struct Edits
    {
        // Bit k of a mask stands for step k + 1. In the names the letter is the pattern and the
        // digit the track: panD6 is a pan value on track 6 of pattern D.
        int maskD1 = 0, maskD4 = 0, maskA1 = 0;
        int lengthD2 = 0;
        double delayD1 = 0, delayD2 = 0, panD6 = 0, panA1 = 0;
    };

    class EditingSession : public GuiTest::StepGridTest
    {
    protected:
        /** Checks every edit through the controls of the editor that is open now. */
        void expectEdits (const Edits& e, const juce::String& when)
        {
            SCOPED_TRACE (when.toStdString());

            // Pattern D is selected.
            EXPECT_EQ (TestHost::plain (*active, "PATTERN"), 3.0f);
            EXPECT_TRUE (EditorInspector (*editor).getPatternButton (3).getToggleState());

            selectLane (Lane::gates);
            for (int k = 0; k < 16; ++k)
            {
                EXPECT_EQ (stepButton (0, k).getToggleState(), ((e.maskD1 >> k) & 1) != 0) << "D track 1 step " << k + 1;
                EXPECT_EQ (stepButton (3, k).getToggleState(), ((e.maskD4 >> k) & 1) != 0) << "D track 4 step " << k + 1;
                EXPECT_EQ (row (1).getStepButton (k).isBeyondLength(), k >= e.lengthD2) << "D track 2 step " << k + 1;
            }

            EXPECT_EQ (length (1), e.lengthD2);
            EXPECT_EQ (row (2).getSpeedBox().getText(), "x12");

            selectLane (Lane::delay);
            EXPECT_FLOAT_EQ ((float) bar (0, 0).getValue(), (float) e.delayD1);
            EXPECT_FLOAT_EQ ((float) bar (1, 2).getValue(), (float) e.delayD2);

            selectLane (Lanes::modulationOf (VoiceParam::pan));
            EXPECT_FLOAT_EQ ((float) bar (5, 6).getValue(), (float) e.panD6);

            // Pattern A kept its own edits.
            choosePattern (0);
            // The lane stays on pan across the pattern switch, so this bar shows pattern A's pan
            // value.
            EXPECT_FLOAT_EQ ((float) bar (0, 0).getValue(), (float) e.panA1);
            selectLane (Lane::gates);
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ (stepButton (0, k).getToggleState(), ((e.maskA1 >> k) & 1) != 0) << "A track 1 step " << k + 1;

            // Leaves pattern D selected, which the first checks above expect on the next call.
            choosePattern (3);
        }

        // The fixture's TearDown closes the editor before this instance goes.
        std::unique_ptr<ORBDrumAudioProcessor> secondInstance;
    };
}

TEST_F (EditingSession, EveryEditMadeThroughTheControlsSurvivesARestoreIntoANewInstance)
{
    Edits e;

    // Pattern D: steps, a length, a speed.
    choosePattern (3);
    e.maskD1 = mask (0);
    e.maskD4 = mask (3);

    for (const auto step : { 0, 4, 9, 13 })
    {
        click (stepButton (0, step));
        // Each click flips its step, so the expected mask is flipped too, whatever the pattern
        // started with. The four clicks together change the bits 0x2211.
        e.maskD1 ^= 1 << step;
    }

    click (stepButton (3, 15));
    e.maskD4 ^= 1 << 15;

    // Two clicks below take two steps off, so a length of at least 3 leaves 1 or more.
    ASSERT_GE (length (1), 3);
    e.lengthD2 = length (1) - 2;
    click (row (1).getMinusButton());
    click (row (1).getMinusButton());
    row (2).getSpeedBox().setSelectedId (10, juce::sendNotificationSync);

    // Delays and a modulation lane of D, by dragging bars.
    selectLane (Lane::delay);
    // Both bars are set to 0, so the drags begin from a known value. The results are read back
    // from the bars rather than worked out here.
    processor.getPatternModel().getBank().stepTime (3, 0, 0).setValueNotifyingHost (0.0f);
    processor.getPatternModel().getBank().stepTime (3, 1, 2).setValueNotifyingHost (0.0f);
    GuiTest::pressAndDrag (bar (0, 0), 4.0f);
    GuiTest::dragFurtherAndRelease (bar (0, 0), 8.0f);
    GuiTest::pressAndDrag (bar (1, 2), 3.0f);
    GuiTest::dragFurtherAndRelease (bar (1, 2), 14.0f);
    e.delayD1 = bar (0, 0).getValue();
    e.delayD2 = bar (1, 2).getValue();
    ASSERT_TRUE (e.delayD1 > 0.0 && e.delayD1 < 1.0) << e.delayD1;
    // A value strictly between 0 and 1 shows that the drag moved the bar and did not stop at an
    // end. Two different delays would reveal tracks that were swapped.
    ASSERT_TRUE (e.delayD2 > 0.0 && e.delayD2 < 1.0 && e.delayD2 != e.delayD1) << e.delayD2;

    selectLane (Lanes::modulationOf (VoiceParam::pan));
    processor.getPatternModel().getBank().modulation (3, 5, 6, 1).setValueNotifyingHost (0.0f);
    GuiTest::pressAndDrag (bar (5, 6), 6.0f);
    GuiTest::dragFurtherAndRelease (bar (5, 6), 11.0f);
    e.panD6 = bar (5, 6).getValue();
    ASSERT_TRUE (e.panD6 > 0.0 && e.panD6 < 1.0) << e.panD6;

    // Pattern A, with edits of its own, then back to D.
    choosePattern (0);
    processor.getPatternModel().getBank().modulation (0, 0, 0, 1).setValueNotifyingHost (0.0f);
    GuiTest::pressAndDrag (bar (0, 0), 2.0f);
    GuiTest::dragFurtherAndRelease (bar (0, 0), 5.0f);
    e.panA1 = bar (0, 0).getValue();
    ASSERT_TRUE (e.panA1 > 0.0 && e.panA1 < 1.0) << e.panA1;
    ASSERT_NE (e.panA1, e.panD6);

    selectLane (Lane::gates);
    e.maskA1 = mask (0) ^ (1 << 1);
    click (stepButton (0, 1));

    choosePattern (3);
    expectEdits (e, "after switching back to D");

    // Saved by the host, restored into a new instance with a new window.
    const auto saved = TestHost::saveState (processor);
    // The first window closes before the second opens, so the checks below can only read the new
    // one.
    editor.reset();

    secondInstance = std::make_unique<ORBDrumAudioProcessor>();
    TestHost::restoreState (*secondInstance, saved);
    TestHost::runBlock (*secondInstance);

    active = secondInstance.get();
    editor = std::make_unique<ORBDrumAudioProcessorEditor> (*secondInstance);
    editor->stopTimer();
    GuiTest::dispatchQueuedMessages();

    expectEdits (e, "in the restored instance");
}
