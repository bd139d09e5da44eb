// The edits and their history without any window: what a step records, where an
// undo lands after a pattern switch, and the history's bounds.

#include "support/ProcessorFixture.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    // Parameter ids count tracks from 1 and the edit calls count them from 0, so this is the mask
    // that toggleStep (0, ...) changes.
    const juce::String liveMask1 = ParameterIds::track (1, " MASK");

    // Undoes until undo() returns false and gives back how many undos succeeded. The block after
    // each one lets the processor follow a pattern change before the next undo.
    int undoAll (ORBDrumAudioProcessor& p)
    {
        int steps = 0;
        while (p.getEdits().undo())
        {
            runBlock (p);
            ++steps;
        }
        return steps;
    }
}

TEST (EditHistory, ASessionWithoutAWindowUndoesAndRedoesByteForByte)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    // A fixed seed makes the dice draw the same values on every run, and the step count below
    // needs each draw to change something.
    edits.getRandom() = EditRandom (7);
    const auto start = saveState (p);

    // Every entry has to change the state and record exactly one step, because the undo count is
    // compared with the number of entries. A copy records nothing by itself, so a copy and its
    // paste share one entry.
    const std::vector<std::function<void()>> session {
        [&] { edits.toggleStep (0, 3); },
        [&] { edits.randomise (0, 1, Lane::gates); },
        [&] { edits.randomise (0, 2, Lane::skip); },
        [&] { edits.setValue (ModelValue::stepValue (0, 2, 5, ModelValue::delayField), 0.4f); },
        [&] { edits.setValue (ModelValue::liveTrackSetting (3, ModelValue::TrackValue::speed), 0.0f); },
        [&] { edits.selectPattern (2); },
        [&] { edits.copyPattern (0); edits.pastePattern (2); },
        [&] { edits.changeLength (4, -1); },
        [&] { edits.copyVoice (3); edits.pasteVoice (1); },
        [&] { edits.clearVoice (5); },
        [&] { edits.clearPattern (7); },
        [&] { edits.loadProgram (8); },
        [&] { edits.clear (0, 0, Lane::gates); },
        [&] { edits.toggleStep (5, 15); },
    };

    for (const auto& step : session)
    {
        step();
        runBlock (p);
    }

    const auto end = saveState (p);
    // Without a real difference between the two states, the byte comparisons after undo and redo
    // would prove nothing.
    ASSERT_NE (start, end);

    EXPECT_EQ (undoAll (p), (int) session.size()) << "every edit is one step";
    EXPECT_TRUE (saveState (p) == start);

    while (edits.redo())
        runBlock (p);

    EXPECT_TRUE (saveState (p) == end);
}

TEST (EditHistory, AnEditIsUndoneInItsOwnPatternAfterASwitch)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    const auto& bank = p.getPatternModel().getBank();

    const auto maskOfA = (int) plain (p, liveMask1);
    p.getEdits().toggleStep (0, 1);
    // Step index 1 is bit 1, so the toggle flips the value 2 in the mask.
    ASSERT_EQ ((int) plain (p, liveMask1), maskOfA ^ 2);

    // The host switches to pattern C, whose own mask is now live.
    setPlain (p, ParameterIds::pattern, 2.0f);
    runBlock (p);
    const auto maskOfC = (int) plain (p, liveMask1);
    // The live parameter now shows pattern C, so pattern A's edit has to be read from the bank.
    ASSERT_EQ (integer (bank.mask (0, 0)), maskOfA ^ 2);

    // Indices (0, 1) become track 1 and step 2, since the names count from 1.
    EXPECT_EQ (p.getEdits().getHistory().getUndoName(), "Step 2 of Track 1");
    ASSERT_TRUE (p.getEdits().undo());
    EXPECT_EQ (integer (bank.mask (0, 0)), maskOfA) << "pattern A has its step back";
    EXPECT_EQ ((int) plain (p, liveMask1), maskOfC) << "pattern C is untouched";

    ASSERT_TRUE (p.getEdits().redo());
    EXPECT_EQ (integer (bank.mask (0, 0)), maskOfA ^ 2);
    EXPECT_EQ ((int) plain (p, liveMask1), maskOfC);
}

TEST (EditHistory, NamesItsSteps)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    auto& history = edits.getHistory();

    struct Case
    {
        std::function<void()> edit;
        const char* name;
    };
    // All cases share one processor, so each name is read from the newest step of a growing
    // history.
    for (const auto& c : { Case { [&] { edits.copyPattern (0); edits.pastePattern (2); }, "Paste Pattern C" },
                           Case { [&] { edits.clearVoice (1); }, "Clear Voice 2" },
                           Case { [&] { edits.randomise (0, 3, Lanes::modulationOf (VoiceParam::ratio)); }, "Dice on Track 4 Ratio" },
                           Case { [&] { edits.loadProgram (24); }, "Load Trance lead" },
                           Case { [&] { edits.setValue (ModelValue::host (*p.getValueTreeState().getParameter ("VOICE2 LEVEL")), 0.125f); },
                                  "Voice 2 Level" },
                           Case { [&] { edits.setValue (ModelValue::stepValue (0, 0, 4, ModelValue::delayField), 0.5f); },
                                  "Track 1 Step 5 Delay" } })
    {
        c.edit();
        EXPECT_EQ (history.getUndoName(), c.name);
    }
}

TEST (EditHistory, KeepsAtMostTwoHundredStepsAndAFewMegabytes)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    auto& history = edits.getHistory();

    // A toggle flips one bit and so changes the mask every time. That makes 250 real steps, more
    // than the history keeps.
    for (int i = 0; i < 250; ++i)
        edits.toggleStep (i % 6, i % 16);

    EXPECT_EQ (history.getNumSteps(), EditHistory::maximumSteps);
    // Counting the undos as well shows that the dropped steps can't be reached any more.
    EXPECT_EQ (undoAll (p), EditHistory::maximumSteps);

    // Preset loads keep whole states: the memory bound holds however many there are.
    history.clear();
    for (int i = 0; i < 60; ++i)
        edits.loadProgram (i % 27);

    EXPECT_LE (history.getMemoryUse(), EditHistory::maximumBytes);
    // The memory bound alone would also hold for a history that had thrown everything away.
    EXPECT_GT (history.getNumSteps(), 0);
}

TEST (EditHistory, TheHostsRestoresAndProgramChangesEmptyIt)
{
    for (const auto& hostChange : std::vector<std::function<void (ORBDrumAudioProcessor&)>> {
             [] (ORBDrumAudioProcessor& p) { restoreState (p, saveState (p)); },
             [] (ORBDrumAudioProcessor& p) { p.setCurrentProgram (3); } })
    {
        ORBDrumAudioProcessor p;
        runBlock (p);
        // There has to be a step to lose, or the empty history after the host's change would mean
        // nothing.
        p.getEdits().toggleStep (2, 2);
        ASSERT_TRUE (p.getEdits().getHistory().canUndo());

        hostChange (p);
        EXPECT_FALSE (p.getEdits().getHistory().canUndo());
        EXPECT_FALSE (p.getEdits().undo());
    }
}

TEST (EditHistory, NothingIsUndoneInTheMiddleOfADrag)
{
    ORBDrumAudioProcessor p;
    auto& edits = p.getEdits();
    const auto level = ModelValue::host (*p.getValueTreeState().getParameter ("VOICE1 LEVEL"));

    // This is a step of its own, made before the drag, and gives the undo at the end a known value
    // to land on.
    edits.setValue (level, 0.25f);
    edits.beginGesture (level);
    edits.setDuringGesture (level, 0.5f);
    // An undo with the gesture still open is refused and returns false, and the drag goes on from
    // where it was.
    EXPECT_FALSE (edits.undo());
    edits.setDuringGesture (level, 0.75f);
    edits.endGesture (level);

    EXPECT_FLOAT_EQ (plain (p, "VOICE1 LEVEL"), 0.75f);
    ASSERT_TRUE (edits.undo()) << "the drag is one step";
    // The undo goes back to the value before the gesture, 0.25, and not to the 0.5 passed on the
    // way.
    EXPECT_FLOAT_EQ (plain (p, "VOICE1 LEVEL"), 0.25f);
}
