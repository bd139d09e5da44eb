/*
 * Checks the bank that holds all sixteen patterns and the hand-over between it and the live track
 * parameters. The first tests use a bare bank and cover its memory layout, the rounding of its
 * integer holders and its silent writes. The others drive a whole processor: they set live
 * parameters, run a block, and look at what the switch stored or loaded. A block has to run
 * between a change of selection and the check.
 */
#include "support/ProcessorFixture.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    // Tracks count from 0 here as in the bank, while parameter IDs count from 1.
    int activeMask (ORBDrumAudioProcessor& p, int track) { return (int) plain (p, ParameterIds::track (track + 1, " MASK")); }
    int activeLength (ORBDrumAudioProcessor& p, int track) { return (int) plain (p, ParameterIds::track (track + 1, " LENGTH")); }
    int activeSpeed (ORBDrumAudioProcessor& p, int track) { return (int) plain (p, ParameterIds::track (track + 1, " SPEED")); }

    // Setting the parameter only requests the pattern; the block that follows is what carries out
    // the switch.
    void selectPattern (ORBDrumAudioProcessor& p, int pattern)
    {
        setPlain (p, ParameterIds::pattern, (float) pattern);
        runBlock (p);
    }
}

TEST (PatternBank, FlatContiguousLayout)
{
    const PatternBank bank;
    // A track has 16 x 11 modulation values, 16 step times, 16 step skips, and a mask, length and
    // speed: 211 values. Six tracks in sixteen patterns make 20256, and the swings add 16.
    EXPECT_EQ (bank.size(), 20256 + 16) << "the step values, track settings and masks, and one swing per pattern";

    // A step's modulation is eleven consecutive values inside its track's slice,
    // each the plain copy of its own holder.
    for (const auto& [p, t, s] : { std::tuple { 0, 0, 0 }, std::tuple { 3, 2, 7 }, std::tuple { 15, 5, 15 } })
    {
        const auto slices = bank.slices (p, t);
        for (int k = 0; k < VoiceParams::count; ++k)
        {
            // Each k gets a different value, 0.01 upwards, so a holder that wrote to a neighbour's
            // slot would be noticed.
            const auto value = 0.01f * (float) (k + 1);
            bank.modulation (p, t, s, k).setValue (value);
            EXPECT_EQ (slices.modulation[s * 11 + k].load(), value) << k;
        }

        bank.stepTime (p, t, s).setValue (0.25f);
        bank.stepSkip (p, t, s).setValue (0.75f);
        EXPECT_EQ (slices.stepTimes[s].load(), 0.25f);
        EXPECT_EQ (slices.stepSkips[s].load(), 0.75f);
    }

    // Neighbouring tracks' slices follow each other without gaps.
    EXPECT_EQ (bank.slices (0, 1).modulation, bank.slices (0, 0).modulation + 176);
    // A pattern's modulation takes 6 x 176 = 1056 values, so the next pattern begins right after
    // the sixth track.
    EXPECT_EQ (bank.slices (1, 0).modulation, bank.slices (0, 0).modulation + 1056);
    EXPECT_EQ (bank.slices (1, 0).stepTimes, bank.slices (0, 5).stepTimes + 16);
}

TEST (PatternBank, IntegerHoldersSnapWithTiesToEven)
{
    const PatternBank bank;

    struct Case { juce::RangedAudioParameter* holder; float normalised; int expected; };
    // A length runs from 1 to 16, so 0.5 means 1 + 0.5 x 15 = 8.5, where rounding half up would
    // give 9. The speed at 0.7 is 1 + 0.7 x 9 = 7.3, which is no tie. A position below 0 is
    // clamped, so -3 gives an empty mask.
    for (const auto c : { Case { &bank.speed (0, 0), 0.7f, 7 },
                          Case { &bank.length (0, 0), 0.5f, 8 },      // 8.5 rounds to 8
                          Case { &bank.length (0, 0), 1.5f / 15.0f, 2 }, // 2.5 rounds to 2
                          Case { &bank.length (0, 0), 2.5f / 15.0f, 4 }, // 3.5 rounds to 4
                          Case { &bank.mask (0, 0), 1.0f, 65535 },
                          Case { &bank.mask (0, 0), -3.0f, 0 },
                          Case { &bank.speed (0, 0), 0.0f, 1 } })
    {
        c.holder->setValue (c.normalised);
        EXPECT_EQ (integer (*c.holder), c.expected) << c.normalised;
    }
}

TEST (PatternBank, SetValueDoesNotNotify)
{
    const PatternBank bank;

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    } counter;

    auto& holder = bank.stepTime (2, 3, 4);
    holder.addListener (&counter);
    // A plain setValue stores without telling listeners; only the notifying call below may raise
    // the count.
    holder.setValue (0.25f);
    EXPECT_EQ (counter.calls, 0);
    holder.setValueNotifyingHost (0.5f);
    EXPECT_EQ (counter.calls, 1);
    // The counter is destroyed before the bank, so it must be taken off the holder's list first.
    holder.removeListener (&counter);
}

TEST (PatternBank, FirstBlockLoadsTheSelectedPattern)
{
    ORBDrumAudioProcessor p;
    // -1 means that no pattern has been mirrored into the live parameters yet.
    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), -1);

    // Live values that differ from the bank are dropped by the hand-over.
    setPlain (p, ParameterIds::track (1, " MASK"), 1.0f);
    runBlock (p);

    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), 0);
    // The exchange reads the flag and clears it in one step.
    EXPECT_TRUE (p.getWindowFeed().patternSwitched.exchange (false));
    // 4369 is 0x1111, steps 1, 5, 9 and 13, not the single step written above.
    EXPECT_EQ (activeMask (p, 0), 4369);
    EXPECT_EQ (activeMask (p, 2), 18116);
}

TEST (PatternBank, SwitchingStoresAndReloadsEdits)
{
    ORBDrumAudioProcessor p;
    // Without this first block the edits below would be overwritten by the initial load.
    runBlock (p);

    // Edit pattern 1 through the live parameters, switch away and back.
    setPlain (p, ParameterIds::track (2, " MASK"), 0x8001);
    setPlain (p, ParameterIds::track (2, " LENGTH"), 12);
    setPlain (p, ParameterIds::track (2, " SPEED"), 3);

    // The switch has to save the live values into pattern 0 before it loads pattern 6, or the
    // edits would be lost.
    selectPattern (p, 6);
    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), 6);
    EXPECT_EQ (integer (p.getPatternModel().getBank().mask (0, 1)), 0x8001);
    EXPECT_EQ (integer (p.getPatternModel().getBank().length (0, 1)), 12);
    EXPECT_EQ (activeMask (p, 1), integer (p.getPatternModel().getBank().mask (6, 1)));

    selectPattern (p, 0);
    EXPECT_EQ (activeMask (p, 1), 0x8001);
    EXPECT_EQ (activeLength (p, 1), 12);
    EXPECT_EQ (activeSpeed (p, 1), 3);
}

TEST (PatternBank, UnchangedSelectionNeverSwitches)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    // The initial load raised the flag, so it is cleared here to let a later switch show.
    p.getWindowFeed().patternSwitched.store (false);

    setPlain (p, ParameterIds::track (1, " MASK"), 7);
    runBlock (p);
    runBlock (p);

    EXPECT_FALSE (p.getWindowFeed().patternSwitched.load());
    EXPECT_EQ (activeMask (p, 0), 7); // not reloaded from the bank
}

TEST (PatternBank, MirroringOperationsIgnoreInvalidPatterns)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    const auto before = activeSpeed (p, 0);

    // Valid patterns are 0 to 15, so -1 and 16 are the nearest values outside on either side.
    p.getPatternModel().loadActiveTrackSettings (-1);
    p.getPatternModel().loadActiveTrackSettings (16);
    p.getPatternModel().storeActiveTrackSettings (-1);
    p.getPatternModel().storeActiveTrackSettings (16);
    EXPECT_EQ (activeSpeed (p, 0), before);
}
