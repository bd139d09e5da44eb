/*
 * Checks the factory programs as a host sees them: their names, what selecting one restores, and
 * what renaming or a bad index does. Selecting a program fills the pattern bank and raises the
 * window feed's stateRestored flag, but the live track parameters follow only once a block has
 * run. Tests that read those parameters therefore call runBlock first, while tests that read the
 * bank alone need not. Several tests clear the flag before acting, so that its later value speaks
 * for that action alone.
 */
#include "support/ProcessorFixture.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

TEST (Programs, ListAndNames)
{
    ORBDrumAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 27);
    // Indices count from 0, so 13 is the fourteenth name in the list below, QK808.
    EXPECT_EQ (p.getCurrentProgram(), 13) << "the default kit is the program a new instance plays";

    const juce::StringArray expected { "1 Taiko", "Acid", "Antimatter", "Blank Slate", "Buzz Cut", "Chance",
                                       "Chiptune", "Divisions", "FMHouse", "Heist", "House", "IDMHop", "Loopy",
                                       "QK808", "MD Click Clack", "MD Plastik", "MD Poison", "MD Tribal Ping",
                                       "MD Turbo Nutter", "Marching Robots", "Plinky", "Poly Ascend", "Punchy",
                                       "Teikoku", "Trance lead", "Tuned", "Vroom Vroom" };
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (p.getProgramName (i), expected[i]);

    // One below the first index and one past the last both give an empty name.
    EXPECT_EQ (p.getProgramName (-1), juce::String());
    EXPECT_EQ (p.getProgramName (27), juce::String());
}

TEST (Programs, FreshInstanceHoldsTheDefaultKit)
{
    ORBDrumAudioProcessor p;

    // Level, Pan, Start, End, Ratio, Wave, Feedback, Release 1, Release 2, Speed, Algorithm
    const float kit[6][11] = {
        { 0.81f, 0.5f, 218.301f, 50.7614f, 0.0f, 0.0f, 0.03f, 0.290106f, 0.206878f, 0.99f, 1.0f },
        { 0.36f, 0.5f, 166.179f, 174.655f, 0.12f, 0.0f, 1.0f, 0.0300058f, 0.0403408f, 0.79f, 1.0f },
        { 0.19f, 0.5f, 1638.51f, 2476.79f, 0.62f, 0.39f, 0.62f, 0.0188508f, 0.0108949f, 0.0f, 0.0f },
        { 0.58f, 0.41f, 119.283f, 90.4659f, 0.0f, 0.0f, 0.05f, 0.0255926f, 0.136992f, 0.99f, 1.0f },
        { 0.26f, 0.39f, 2791.16f, 2571.66f, 0.0f, 0.0f, 0.0f, 0.0319547f, 0.0126795f, 0.99f, 1.0f },
        { 0.32f, 0.61f, 143.242f, 150.001f, 0.13f, 0.46f, 0.0f, 0.0980403f, 0.18106f, 0.0f, 1.0f },
    };

    for (int v = 0; v < 6; ++v)
    {
        for (int k = 0; k < 11; ++k)
        {
            // Voices count from 1 in parameter ids but from 0 in the table, and the table's
            // columns must stay in the order of VoiceParams::hostOrder.
            const auto id = ParameterIds::voice (v + 1, VoiceParams::hostOrder[(size_t) k]);
            // The tolerance grows with the value, since the table holds about six digits: 2791.16
            // may be off by about 0.028, while a value of 0 gets only the fixed 1.0e-6.
            EXPECT_NEAR (plain (p, id), kit[v][k], kit[v][k] * 1.0e-5f + 1.0e-6f) << id;
        }
        EXPECT_EQ (plain (p, ParameterIds::voice (v + 1, " TOGGLE")), 1.0f);
        EXPECT_EQ (plain (p, ParameterIds::voice (v + 1, " SOLO")), 0.0f);
    }

    // The first block brings the pattern's values into the live track parameters, so it has to run
    // before they are read.
    runBlock (p);
    // A mask has one bit for each of the 16 steps: 4369 is 1 + 16 + 256 + 4096, which sets every
    // fourth bit.
    const int masks[] = { 4369, 4112, 18116, 43042, 32896, 512 };
    for (int t = 0; t < 6; ++t)
    {
        EXPECT_EQ ((int) plain (p, ParameterIds::track (t + 1, " MASK")), masks[t]);
        EXPECT_EQ ((int) plain (p, ParameterIds::track (t + 1, " LENGTH")), 16);
        EXPECT_EQ ((int) plain (p, ParameterIds::track (t + 1, " SPEED")), 7);

        // One nonzero value among the track's 16 * 11 in the first pattern is enough. Only the
        // third and fourth tracks of this kit have any.
        bool modulated = false;
        for (int s = 0; s < 16; ++s)
            for (int k = 0; k < 11; ++k)
                modulated |= p.getPatternModel().getBank().modulation (0, t, s, k).getValue() != 0.0f;
        EXPECT_EQ (modulated, t == 2 || t == 3) << "track " << t + 1;
    }
}

TEST (Programs, EachProgramSelectsItsPatternAndResavesAsCurrentVersion)
{
    ORBDrumAudioProcessor p;

    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        p.setCurrentProgram (program);
        EXPECT_EQ (p.getCurrentProgram(), program);
        // Selecting a program resets the mirrored pattern to -1, and the next block sets it to the
        // pattern the program starts on. Checking both sides of runBlock shows that the index is
        // not left over from the program before.
        EXPECT_EQ (p.getPatternModel().getMirroredPattern(), -1);
        // exchange reads the flag and clears it in one go, so the next pass sees true only if its
        // own program raised it.
        EXPECT_TRUE (p.getWindowFeed().stateRestored.exchange (false));

        runBlock (p);
        const auto name = p.getProgramName (program);
        const int expectedPattern = (name == "IDMHop" || name == "Antimatter") ? 3 : 0;
        EXPECT_EQ (p.getPatternModel().getMirroredPattern(), expectedPattern) << name;

        const auto saved = saveState (p);
        const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        EXPECT_EQ (tree["version"].toString(), "1.2.0") << name;
        // The last step of the last track of the last pattern: if it is there with its properties,
        // the tree was written to its end. Only the presence of Time and Skip counts, whatever
        // their values.
        const auto step = tree.getChildWithName ("miscData").getChildWithName ("pattern16")
                              .getChildWithName ("track6").getChildWithName ("step16");
        EXPECT_TRUE (step.hasProperty ("Time") && step.hasProperty ("Skip")) << name;
        EXPECT_TRUE (tree.getChildWithProperty ("id", "LOCAL BPM").isValid()) << name;
    }
}

TEST (Programs, BlankSlateSilencesEveryTrack)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (3);
    runBlock (p);

    // The bank must be empty in all 16 patterns, not just in the one that the live parameters
    // below show.
    for (int pattern = 0; pattern < 16; ++pattern)
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ (integer (p.getPatternModel().getBank().mask (pattern, t)), 0);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ (plain (p, ParameterIds::track (t + 1, " MASK")), 0.0f);
}

TEST (Programs, OlderPresetsRestoreWithoutStepTimesAndSkips)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (13); // QK808, written by an older version

    // No block runs here: the bank is read just as setCurrentProgram left it. A single nonzero
    // time or skip in any pattern turns the flag true for good.
    bool anyTimeOrSkip = false;
    for (int pattern = 0; pattern < 16; ++pattern)
        for (int t = 0; t < 6; ++t)
            for (int s = 0; s < 16; ++s)
                anyTimeOrSkip |= p.getPatternModel().getBank().stepTime (pattern, t, s).getValue() != 0.0f
                              || p.getPatternModel().getBank().stepSkip (pattern, t, s).getValue() != 0.0f;
    EXPECT_FALSE (anyTimeOrSkip);
}

TEST (Programs, RenamedProgramLoadsNothing)
{
    ORBDrumAudioProcessor p;
    p.changeProgramName (1, "My Acid");
    EXPECT_EQ (p.getProgramName (1), "My Acid");

    // A value set by hand, which loading a program would overwrite. It reads back as 0.12 because
    // the parameter rounds 0.123 to its own steps.
    setPlain (p, "VOICE1 LEVEL", 0.123f);
    p.getWindowFeed().stateRestored.store (false);
    p.setCurrentProgram (1);
    // The index still moves to the renamed program, though its sound is not loaded.
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_NEAR (plain (p, "VOICE1 LEVEL"), 0.12f, 1.0e-6f);
    EXPECT_FALSE (p.getWindowFeed().stateRestored.load());
}

TEST (Programs, OutOfRangeIndicesAreIgnored)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (5);
    p.getWindowFeed().stateRestored.store (false);

    // Just below and just above the valid range of 0 to 26, then far outside it on both sides.
    for (const auto index : { -1, 27, 1000, std::numeric_limits<int>::min() })
    {
        p.setCurrentProgram (index);
        p.changeProgramName (index, "x");
    }

    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_FALSE (p.getWindowFeed().stateRestored.load());
    EXPECT_EQ (p.getProgramName (5), "Chance");
}
