/*
 * Runs the edits on voices, patterns, tracks and single steps, then reads the outcome from the
 * host parameters, the pattern bank and the history's names and step counts. The edit calls and
 * the bank count from 0, while parameter ids and step names count voices, tracks and steps from 1
 * and name patterns by letter. The selected pattern lives both in the live parameters and in the
 * bank, and several tests check that the two agree after an edit or a block. Values passed to
 * setValue are normalised to 0..1, so plain numbers first go through the range of the value they
 * are meant for.
 */
#include "support/ProcessorFixture.h"
#include "base/ParameterIds.h"
#include "base/StepCondition.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    // Counts what a host would be told about one parameter. The parameter keeps a plain pointer to
    // its listener, so the counter has to be removed before it goes out of scope.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        // The conditional picks one of the two counters itself, not a copy of it, and the
        // increment then acts on that counter.
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int changes = 0, begins = 0, ends = 0;
    };
}

TEST (EditingOperations, VoiceCopyPasteAndReset)
{
    ORBDrumAudioProcessor p;
    auto& edits = p.getEdits();
    EXPECT_FALSE (edits.hasVoiceClipboard());

    // Toggle and solo are set to known values first, so that a paste that carried them over from
    // the other voice could show up below.
    setPlain (p, "VOICE5 TOGGLE", 0.0f);
    setPlain (p, "VOICE5 SOLO", 1.0f);

    edits.copyVoice (1);
    EXPECT_TRUE (edits.hasVoiceClipboard());
    edits.pasteVoice (4);

    // Values travel normalised, so the logarithmic knobs may move by float rounding.
    for (const auto& info : VoiceParams::table)
    {
        // copyVoice (1) and pasteVoice (4) are voices 2 and 5 in the parameter ids.
        const auto expected = plain (p, ParameterIds::voice (2, info.parameter));
        // The tolerance is relative: 150 Hz may be off by 0.0003, while an expected 0 has to come
        // back as exactly 0.
        EXPECT_NEAR (plain (p, ParameterIds::voice (5, info.parameter)), expected, std::abs (expected) * 2.0e-6f) << info.name;
    }
    EXPECT_EQ (plain (p, "VOICE5 TOGGLE"), 0.0f);
    EXPECT_EQ (plain (p, "VOICE5 SOLO"), 1.0f);

    edits.clearVoice (4);
    // A cleared voice gets starting values, not zeros: 150 Hz, a release of 0.1 and a level of
    // 0.5. Its solo stays on.
    EXPECT_NEAR (plain (p, "VOICE5 FREQUENCY START"), 150.0f, 1.0e-3f);
    EXPECT_NEAR (plain (p, "VOICE5 RELEASE2"), 0.1f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plain (p, "VOICE5 LEVEL"), 0.5f);
    EXPECT_EQ (plain (p, "VOICE5 SOLO"), 1.0f);
}

TEST (EditingOperations, PasteNotifiesWithoutAGesture)
{
    ORBDrumAudioProcessor p;
    p.getEdits().copyVoice (0);

    GestureCounter counter;
    auto* level = p.getValueTreeState().getParameter ("VOICE3 LEVEL");
    level->addListener (&counter);
    p.getEdits().pasteVoice (2);
    level->removeListener (&counter);

    // A paste reaches listeners as a plain value change, once for this parameter, with no gesture
    // begun around it.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.begins, 0);
}

TEST (EditingOperations, CopyOfTheSelectedPatternIncludesLiveEdits)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    // Mask and length are changed through the live parameters and the skip directly in the bank,
    // so the copy has to bring together what both places hold.
    setPlain (p, ParameterIds::track (1, " MASK"), 0xbeef);
    setPlain (p, ParameterIds::track (1, " LENGTH"), 3);
    p.getPatternModel().getBank().stepSkip (0, 0, 2).setValue (0.5f);

    p.getEdits().copyPattern (0);
    p.getEdits().pastePattern (9);

    const auto& bank = p.getPatternModel().getBank();
    EXPECT_EQ (integer (bank.mask (9, 0)), 0xbeef);
    EXPECT_EQ (integer (bank.length (9, 0)), 3);
    EXPECT_FLOAT_EQ (bank.stepSkip (9, 0, 2).getValue(), 0.5f);
    // The remaining five tracks were not edited, and their masks have to match the source pattern
    // as well.
    for (int t = 1; t < 6; ++t)
        EXPECT_EQ (integer (bank.mask (9, t)), integer (bank.mask (0, t)));
    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), 0); // pattern 9 is not the mirrored one
}

TEST (EditingOperations, PasteOntoTheSelectedPatternReloadsAtTheNextBlock)
{
    ORBDrumAudioProcessor p;
    runBlock (p);

    // The mask is normalised here, so 1.0 is the top of its range, 65535, with all sixteen steps
    // on.
    p.getPatternModel().getBank().mask (5, 2).setValue (1.0f);
    p.getEdits().copyPattern (5);
    p.getEdits().pastePattern (0);
    // -1 means that the live parameters mirror no pattern at the moment, which makes the next
    // block load them from the bank again.
    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), -1);

    // Cleared first, so that a flag seen afterwards can only have been set by the block that
    // follows.
    p.getWindowFeed().patternSwitched.store (false);
    runBlock (p);
    EXPECT_TRUE (p.getWindowFeed().patternSwitched.load());
    EXPECT_EQ ((int) plain (p, ParameterIds::track (3, " MASK")), 65535);
}

TEST (EditingOperations, PasteOfAnEmptyClipboardGivesZeros)
{
    ORBDrumAudioProcessor p;
    // Two kinds of empty clipboard are tried: a valid tree without any properties, and an invalid
    // tree.
    p.getPatternModel().pastePatternFromClipboard (2, juce::ValueTree ("clipboard"));
    p.getPatternModel().pastePatternFromClipboard (3, juce::ValueTree());

    for (const int pattern : { 2, 3 })
        for (int t = 0; t < 6; ++t)
        {
            const auto& bank = p.getPatternModel().getBank();
            EXPECT_EQ (integer (bank.mask (pattern, t)), 0);
            // Mask and modulation come out as 0, but speed and length come out as 1, which for the
            // length is its lowest value.
            EXPECT_EQ (integer (bank.speed (pattern, t)), 1);
            EXPECT_EQ (integer (bank.length (pattern, t)), 1);
            EXPECT_EQ (bank.modulation (pattern, t, 4, 6).getValue(), 0.0f);
        }
}

TEST (EditingOperations, ResetPatternKeepsStepTimesAndSkips)
{
    ORBDrumAudioProcessor p;
    const auto& bank = p.getPatternModel().getBank();
    // Four fields of one step's track get values other than their reset ones, so the checks can
    // tell what the reset touched from what it left alone.
    bank.stepTime (7, 1, 1).setValue (0.3f);
    bank.stepSkip (7, 1, 1).setValue (0.6f);
    bank.modulation (7, 1, 1, 4).setValue (0.9f);
    bank.mask (7, 1).setValue (0.5f);

    p.getEdits().clearPattern (7);

    for (int t = 0; t < 6; ++t)
    {
        // All six tracks are checked although only track index 1 was edited, because the reset
        // covers the whole pattern.
        EXPECT_EQ (integer (bank.mask (7, t)), 0);
        // A reset pattern has speed 7 and length 8, unlike the 1 and 1 that an empty clipboard
        // leaves behind.
        EXPECT_EQ (integer (bank.speed (7, t)), 7);
        EXPECT_EQ (integer (bank.length (7, t)), 8);
    }
    EXPECT_EQ (bank.modulation (7, 1, 1, 4).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (bank.stepTime (7, 1, 1).getValue(), 0.3f);
    EXPECT_FLOAT_EQ (bank.stepSkip (7, 1, 1).getValue(), 0.6f);
}

TEST (EditingOperations, AClickIsOneCompleteGesture)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    // Starting from an empty mask, the toggle has to give exactly the value of its own bit.
    setPlain (p, ParameterIds::track (1, " MASK"), 0.0f);

    auto& mask = p.getPatternModel().liveParameter (0, ModelValue::TrackValue::mask);
    GestureCounter counter;
    mask.addListener (&counter);

    p.getEdits().toggleStep (0, 2);
    EXPECT_EQ ((int) plain (p, ParameterIds::track (1, " MASK")), 4) << "step 3 is bit 2";
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 1);

    // The same value again is no change and no gesture.
    p.getEdits().setValue (ModelValue::host (mask), mask.getValue());
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    mask.removeListener (&counter);
}

TEST (EditingOperations, LengthStepsClampToTheRange)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    const auto id = ParameterIds::track (1, " LENGTH");
    auto& history = p.getEdits().getHistory();

    struct Case
    {
        int start, delta, expected;
    };
    // Two of the cases push past an end: 16 + 1 stays at 16 and 1 - 1 stays at 1.
    for (const auto c : { Case { 16, 1, 16 }, Case { 16, -1, 15 }, Case { 1, -1, 1 }, Case { 1, 1, 2 } })
    {
        setPlain (p, id, (float) c.start);
        // Read after the host's own write, so that only what changeLength adds is counted.
        const auto steps = history.getNumSteps();
        p.getEdits().changeLength (0, c.delta);
        EXPECT_EQ ((int) plain (p, id), c.expected) << c.start << " " << c.delta;
        EXPECT_EQ (history.getNumSteps(), steps + (c.expected != c.start ? 1 : 0)) << "a click that changes nothing is no step";
    }
}

TEST (EditingOperations, RandomGatesCanReachEveryStep)
{
    // A bit enters the union once any draw has it on, and leaves the intersection once any draw
    // has it off. A full union and an empty intersection therefore mean that every step was both
    // on and off at some time.
    EditRandom random (12345);
    int union_ = 0, intersection = 0xffff;
    for (int i = 0; i < 2000; ++i)
    {
        const auto mask = random.nextMask();
        ASSERT_GE (mask, 0);
        ASSERT_LE (mask, 0xffff);
        union_ |= mask;
        intersection &= mask;
    }
    EXPECT_EQ (union_, 0xffff); // step 16 included
    EXPECT_EQ (intersection, 0);

    // Amounts span 0..1 inclusive in 32768 levels.
    float lowest = 1.0f, highest = 0.0f;
    // 200000 draws are about six for each of the 32768 levels, so both ends are likely to appear,
    // and the fixed seed gives the same outcome on every run.
    for (int i = 0; i < 200000; ++i)
    {
        const auto amount = random.nextAmount();
        lowest = std::min (lowest, amount);
        highest = std::max (highest, amount);
        // Each amount has to be a whole number of 32767ths, which is why scaling it up and
        // rounding must change nothing.
        ASSERT_EQ (std::round (amount * 32767.0f), amount * 32767.0f);
    }
    EXPECT_EQ (lowest, 0.0f);
    EXPECT_EQ (highest, 1.0f);
}

TEST (EditingOperations, SwingTravelsWithThePatternAndAResetStraightensIt)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    const auto& bank = p.getPatternModel().getBank();
    // The bank holds the swing normalised, so it is converted back to its plain value, where 0.5
    // is straight.
    const auto swingOf = [&] (int pattern) { return bank.swing (pattern).convertFrom0to1 (bank.swing (pattern).getValue()); };

    edits.setValue (ModelValue::swing (0), bank.swing (0).convertTo0to1 (0.66f));
    EXPECT_EQ (edits.getHistory().getUndoName(), "Pattern A Swing");
    edits.copyPattern (0);
    edits.pastePattern (6);
    EXPECT_FLOAT_EQ (swingOf (6), 0.66f);

    edits.clearPattern (6);
    EXPECT_EQ (swingOf (6), 0.5f);

    // Pasting a clipboard without a swing (an older copy or an empty one) gives a straight pattern.
    p.getPatternModel().pastePatternFromClipboard (0, juce::ValueTree ("clipboard"));
    EXPECT_EQ (swingOf (0), 0.5f);

    // The paste just above went straight to the model and left no step, so the newest step is
    // still the clear of pattern 6.
    edits.undo();
    EXPECT_FLOAT_EQ (swingOf (6), 0.66f) << "undoing the clear brings the swing back";
}

TEST (EditingOperations, RepeatsAndConditionsTravelWithPatternsAreClearedAndLeftAloneByTheDice)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    const auto& bank = p.getPatternModel().getBank();
    const auto repeats = [] (int pattern, int track, int step) { return ModelValue::stepValue (pattern, track, step, ModelValue::repeatsField); };
    const auto condition = [] (int pattern, int track, int step) { return ModelValue::stepValue (pattern, track, step, ModelValue::conditionField); };
    // Takes the plain number and lets the object behind the value convert it, since repeats and
    // conditions have ranges of their own.
    const auto setPlainValue = [&] (const ModelValue& value, int plainValue) {
        edits.setValue (value, p.getPatternModel().objectFor (value).convertTo0to1 ((float) plainValue));
    };

    // Each edit is one step, named after the step it changes.
    setPlainValue (repeats (3, 1, 4), 4);
    EXPECT_EQ (edits.getHistory().getUndoName(), "Track 2 Step 5 Repeats");
    setPlainValue (condition (3, 1, 4), StepCondition::fill);
    EXPECT_EQ (edits.getHistory().getUndoName(), "Track 2 Step 5 Condition");

    // A pattern's copy carries them.
    edits.copyPattern (3);
    edits.pastePattern (7);
    EXPECT_EQ (integer (bank.stepRepeats (7, 1, 4)), 4);
    EXPECT_EQ (integer (bank.stepCondition (7, 1, 4)), StepCondition::fill);

    // The dice leaves them alone (and is no step); the clear button resets them.
    const auto steps = edits.getHistory().getUndoName();
    edits.randomise (7, 1, Lane::repeats);
    edits.randomise (7, 1, Lane::condition);
    // The variable holds the newest step's name and not a count. A step recorded by the dice would
    // have put another name in its place.
    EXPECT_EQ (edits.getHistory().getUndoName(), steps);
    EXPECT_EQ (integer (bank.stepRepeats (7, 1, 4)), 4);

    edits.clear (7, 1, Lane::repeats);
    EXPECT_EQ (edits.getHistory().getUndoName(), "Clear Track 2 Repeats");
    EXPECT_EQ (integer (bank.stepRepeats (7, 1, 4)), 1);
    // Clearing one lane must not reach the other, so the condition is still there until its own
    // lane is cleared.
    EXPECT_EQ (integer (bank.stepCondition (7, 1, 4)), StepCondition::fill);
    edits.clear (7, 1, Lane::condition);
    EXPECT_EQ (integer (bank.stepCondition (7, 1, 4)), StepCondition::always);

    // Clearing a pattern resets them too, and undo brings them back in one step.
    edits.clearPattern (3);
    EXPECT_EQ (integer (bank.stepRepeats (3, 1, 4)), 1);
    EXPECT_EQ (integer (bank.stepCondition (3, 1, 4)), StepCondition::always);
    // One undo has to bring back both lanes, because the clear of a pattern is a single step.
    ASSERT_TRUE (edits.undo());
    EXPECT_EQ (integer (bank.stepRepeats (3, 1, 4)), 4);
    EXPECT_EQ (integer (bank.stepCondition (3, 1, 4)), StepCondition::fill);
}

TEST (EditingOperations, EvenHitsSetOneTracksMaskInOnePatternAsOneNamedStep)
{
    // The live pattern (its mask in the live parameter and the bank alike) and one
    // that only the bank holds.
    for (const auto pattern : { 0, 2 })
    {
        ORBDrumAudioProcessor p;
        runBlock (p);
        auto& edits = p.getEdits();
        auto& model = p.getPatternModel();
        const auto& bank = model.getBank();
        const auto setPlainValue = [&] (const ModelValue& value, int plainValue) {
            edits.setValue (value, model.objectFor (value).convertTo0to1 ((float) plainValue));
        };

        // Both patterns get the same mask, 0xf0f0, on all six tracks, so a write to a wrong
        // pattern or track would stand out.
        for (const auto pat : { 0, 2 })
            for (int t = 0; t < 6; ++t)
                setPlainValue (ModelValue::trackSetting (pat, t, ModelValue::TrackValue::mask), 0xf0f0);
        setPlainValue (ModelValue::trackSetting (pattern, 1, ModelValue::TrackValue::length), 12);
        setPlainValue (ModelValue::stepValue (pattern, 1, 3, ModelValue::repeatsField), 3);
        // Forgets the steps made by the preparation, so the count below starts from zero.
        edits.getHistory().clear();

        edits.setEvenHits (pattern, 1, 5, 2);

        // x.x..x.x..x. over steps 1..12; steps 13..16 as they were.
        constexpr int expected = 0b1111010010100101;
        // Unrotated, 5 of 12 falls on steps 1, 4, 6, 9 and 11. Two steps later that is 3, 6, 8, 11
        // and 13, and 13 wraps to 1. The top four bits, 1111, come from 0xf0f0 and lie beyond the
        // length. Asking again after the edit gives the same mask, since those four bits have not
        // changed.
        EXPECT_EQ (edits.evenHitsMask (pattern, 1, 5, 2), expected) << "the preview of the track as it is now";
        for (const auto pat : { 0, 2 })
            for (int t = 0; t < 6; ++t)
                EXPECT_EQ (integer (bank.mask (pat, t)), pat == pattern && t == 1 ? expected : 0xf0f0) << "pattern " << pat << " track " << t + 1;

        // The live parameter belongs to pattern 0, so it follows the edit only when that is the
        // pattern edited.
        EXPECT_EQ (integer (model.liveParameter (1, ModelValue::TrackValue::mask)), pattern == 0 ? expected : 0xf0f0);
        EXPECT_EQ (integer (bank.stepRepeats (pattern, 1, 3)), 3) << "the step values stay";
        EXPECT_EQ (integer (bank.length (pattern, 1)), 12);
        EXPECT_EQ (edits.getHistory().getNumSteps(), 1);
        EXPECT_EQ (edits.getHistory().getUndoName(), "Even Hits 5 of 12 Rotated 2 on Track 2");

        // Undone after a switch to another pattern, in the pattern it was made in.
        setPlain (p, "PATTERN", 5.0f);
        runBlock (p);
        ASSERT_TRUE (edits.undo());
        EXPECT_EQ (integer (bank.mask (pattern, 1)), 0xf0f0);
        // After the undo the live mask still has to be that of the pattern now selected, index 5.
        EXPECT_EQ (integer (model.liveParameter (1, ModelValue::TrackValue::mask)), integer (bank.mask (5, 1)));

        // A rhythm equal to the mask already there is no step.
        edits.setEvenHits (pattern, 1, 5, 2);
        const auto steps = edits.getHistory().getNumSteps();
        // The mask comes out the same, so neither the number of steps nor the newest name may
        // change.
        edits.setEvenHits (pattern, 1, 5, 14);
        EXPECT_EQ (edits.getHistory().getNumSteps(), steps) << "rotated by 14 of 12 is rotated by 2";
        EXPECT_EQ (edits.getHistory().getUndoName(), "Even Hits 5 of 12 Rotated 2 on Track 2");
    }
}
