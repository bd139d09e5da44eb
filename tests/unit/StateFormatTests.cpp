/*
 * Saves whole plug-in instances to bytes, edits the bytes or the tree they hold, and loads them
 * into the same or another instance to check what survives. Bank and parameters are flattened into
 * vectors of normalised floats so that two states compare in one expectation, while parse and
 * serialise convert between bytes and an editable tree. The InvalidState tests share a fixture
 * that records one known state and then feeds damaged data to the same processor. The
 * StateStreamReader tests hold the byte reader against the framework's own writer. Bank indices
 * count from zero and node names from one, so bank pattern 4 is the node "pattern5".
 */
#include "support/ProcessorFixture.h"
#include "base/ParameterIds.h"
#include "base/StepCondition.h"
#include "patterns/StateIds.h"
#include "patterns/StateStreamReader.h"

#include <gtest/gtest.h>

#include <random>

using namespace ORB;

using namespace TestHost;

namespace
{
    /** Every value of the bank, normalised, in a fixed order. */
    std::vector<float> bankSnapshot (const PatternBank& bank)
    {
        // Two snapshots compare element by element, so the nesting order here must be the same for
        // both sides, which sharing this function ensures. Swing, repeats and conditions are not
        // part of it; the tests for those read their holders directly.
        std::vector<float> values;
        for (int p = 0; p < PatternBank::numPatterns; ++p)
            for (int t = 0; t < PatternBank::numTracks; ++t)
            {
                values.push_back (bank.mask (p, t).getValue());
                values.push_back (bank.speed (p, t).getValue());
                values.push_back (bank.length (p, t).getValue());
                for (int s = 0; s < PatternBank::numSteps; ++s)
                {
                    values.push_back (bank.stepTime (p, t, s).getValue());
                    values.push_back (bank.stepSkip (p, t, s).getValue());
                    for (int k = 0; k < VoiceParams::count; ++k)
                        values.push_back (bank.modulation (p, t, s, k).getValue());
                }
            }
        return values;
    }

    // Values follow the order of getParameters, so snapshots of two instances line up by position,
    // without names.
    std::vector<float> parameterSnapshot (ORBDrumAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Writes a different normalised value from 0 up to 1 into each holder it visits, so a value
    // restored to the wrong place shows up in a snapshot. The fixed seed makes a failure
    // repeatable. The bank is const, yet its accessors hand out holders that can be written.
    void scrambleBank (const PatternBank& bank, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int p = 0; p < PatternBank::numPatterns; ++p)
            for (int t = 0; t < PatternBank::numTracks; ++t)
            {
                bank.mask (p, t).setValue (unit (random));
                bank.speed (p, t).setValue (unit (random));
                bank.length (p, t).setValue (unit (random));
                for (int s = 0; s < PatternBank::numSteps; ++s)
                {
                    bank.stepTime (p, t, s).setValue (unit (random));
                    bank.stepSkip (p, t, s).setValue (unit (random));
                    for (int k = 0; k < VoiceParams::count; ++k)
                        bank.modulation (p, t, s, k).setValue (unit (random));
                }
            }
    }

    // Goes through the framework's own reader rather than StateStreamReader, so saved bytes are
    // judged independently of the plug-in's reader. Data that cannot be read gives an invalid
    // tree.
    juce::ValueTree parse (const juce::MemoryBlock& block)
    {
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }

    juce::MemoryBlock serialise (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        // The false makes the stream start at the front of the block rather than append to it. The
        // stream may grow the block beyond what it has written, and the flush below trims it to
        // the written size before it is returned.
        juce::MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
        stream.flush();
        return block;
    }
}

TEST (StateFormat, RoundTripReproducesEverything)
{
    ORBDrumAudioProcessor source;
    scrambleBank (source.getPatternModel().getBank(), 7);
    setPlain (source, "VOICE3 FREQUENCY START", 1234.5f);
    setPlain (source, "VOICE6 RELEASE2", 0.77f);
    setPlain (source, "VOICE2 TOGGLE", 0.0f);

    const auto saved = saveState (source);

    ORBDrumAudioProcessor restored;
    restoreState (restored, saved);

    // Floats are compared exactly here, with no tolerance: saving and restoring must return the
    // same bits, not merely close values.
    EXPECT_EQ (bankSnapshot (restored.getPatternModel().getBank()), bankSnapshot (source.getPatternModel().getBank()));
    EXPECT_EQ (parameterSnapshot (restored), parameterSnapshot (source));
    EXPECT_TRUE (restored.getWindowFeed().stateRestored.load());
    // Restoring leaves no pattern mirrored, shown as -1, until a block has run. The next test runs
    // that block and finds the pattern number here.
    EXPECT_EQ (restored.getPatternModel().getMirroredPattern(), -1);

    // Saving again gives the same bytes.
    EXPECT_EQ (saveState (restored), saved);
}

TEST (StateFormat, SavedSelectedPatternPlaysItsLiveMasks)
{
    ORBDrumAudioProcessor source;
    setPlain (source, ParameterIds::pattern, 4);
    // The block makes pattern 4 the mirrored one before the live controls are edited, and the
    // assertion below confirms it. Without it the edits would be made while another pattern, or
    // none, was mirrored.
    runBlock (source);
    ASSERT_EQ (source.getPatternModel().getMirroredPattern(), 4);

    // Each track gets its own mask within 16 bits. Track index 3 gets 0x8888 + 3, or 34955; index
    // 4 uses the same shift as index 0, but the added 4 keeps them apart at 0x1115 and 0x1111.
    for (int t = 0; t < 6; ++t)
        setPlain (source, ParameterIds::track (t + 1, " MASK"), (float) (0x1111 << (t % 4)) + (float) t);
    setPlain (source, ParameterIds::track (3, " LENGTH"), 5);

    const auto saved = saveState (source);

    ORBDrumAudioProcessor restored;
    restoreState (restored, saved);
    // Restoring alone leaves nothing mirrored, so the checks wait for a block that takes pattern 4
    // up again. The edited masks and length must still be there after that step.
    runBlock (restored);

    EXPECT_EQ (restored.getPatternModel().getMirroredPattern(), 4);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ ((int) plain (restored, ParameterIds::track (t + 1, " MASK")), (0x1111 << (t % 4)) + t);
    EXPECT_EQ ((int) plain (restored, ParameterIds::track (3, " LENGTH")), 5);
}

TEST (StateFormat, TreeLayoutAndEncodings)
{
    ORBDrumAudioProcessor p;
    const auto& bank = p.getPatternModel().getBank();
    // The holders keep normalised values, so each plain number is divided by the top of its range:
    // 73 of 65535, 6 of 9 and 7 of 15.
    bank.mask (2, 0).setValue (73.0f / 65535.0f);
    bank.speed (2, 0).setValue (6.0f / 9.0f);
    bank.length (2, 0).setValue (7.0f / 15.0f);

    const auto tree = parse (saveState (p));
    ASSERT_TRUE (tree.hasType (StateIds::parameters));
    EXPECT_EQ (tree["version"].toString(), "1.2.0");

    // The lambda is called on the spot to count the parameter nodes. The check is a lower bound,
    // so adding parameters does not break it, while losing some below 97 does.
    const auto params = [&] { int n = 0; for (const auto& c : tree) n += c.hasType (StateIds::param) ? 1 : 0; return n; }();
    EXPECT_GE (params, 97);

    const auto miscData = tree.getChildWithName (StateIds::miscData);
    ASSERT_TRUE (miscData.isValid());
    ASSERT_EQ (miscData.getNumChildren(), 16);

    const auto track1 = miscData.getChildWithName ("pattern3").getChildWithName ("track1");
    // The tree holds the normalised floats widened to double, which is why 6/9 reads
    // 0.6666666865348816 and not 0.6666666666666666. Rounding them or writing them as text would
    // change these digits.
    EXPECT_DOUBLE_EQ ((double) track1["mask1"], 0.0011139085981994867);
    EXPECT_DOUBLE_EQ ((double) track1["trackspeed"], 0.6666666865348816);
    EXPECT_DOUBLE_EQ ((double) track1["tracklength"], 0.46666666865348816);
    EXPECT_TRUE (track1["mask1"].isDouble());

    for (const auto& pattern : miscData)
    {
        // Pattern-level properties are integers 0, kept as they were read.
        EXPECT_TRUE (pattern["trackspeed"].isInt()) << pattern.getType().toString();
        EXPECT_EQ ((int) pattern["trackspeed"], 0);
        ASSERT_EQ (pattern.getNumChildren(), 6);
        for (const auto& track : pattern)
        {
            ASSERT_EQ (track.getNumChildren(), 16);
            // A step of a new instance has no repeats or condition, and those are written only
            // where they are set, so the count is the same for every step here.
            for (const auto& step : track)
                EXPECT_EQ (step.getNumProperties(), 13);
        }
    }

    // "PARAM" nodes hold plain values.
    const auto maskNode = tree.getChildWithProperty ("id", "ACTIVE TRACK 1 MASK");
    // 4369 is 0x1111, with bits 0, 4, 8 and 12 set. This is the live mask of track 1, so the edit
    // made to pattern 3 in the bank above does not show in it.
    EXPECT_DOUBLE_EQ ((double) maskNode["value"], 4369.0);
}

TEST (StateFormat, MissingValuesAndUnknownNodes)
{
    ORBDrumAudioProcessor p;
    // A level away from the default of 0.5 is set first, so the 0.5 expected after the restore
    // cannot simply be a value left untouched.
    setPlain (p, "VOICE1 LEVEL", 0.9f);
    auto tree = parse (saveState (p));

    // A node without "value" gives the default; unknown nodes and children survive.
    tree.getChildWithProperty ("id", "VOICE1 LEVEL").removeProperty ("value", nullptr);
    juce::ValueTree obsolete ("PARAM");
    obsolete.setProperty ("id", "VOICE1 TUNE", nullptr).setProperty ("value", 3.0, nullptr);
    tree.appendChild (obsolete, nullptr);
    tree.appendChild (juce::ValueTree ("somethingElse").setProperty ("x", 1, nullptr), nullptr);

    // Steps without "Time" and "Skip", as older versions wrote them.
    auto step = tree.getChildWithName ("miscData").getChildWithName ("pattern1").getChildWithName ("track2").getChildWithName ("step5");
    step.removeProperty ("Time", nullptr);
    step.removeProperty ("Skip", nullptr);
    // This is set after the state was saved, so the tree knows nothing of it. The 0 expected below
    // then has to come from the restore resetting a missing "Time", not from a bank that was
    // already at 0.
    p.getPatternModel().getBank().stepTime (0, 1, 4).setValue (0.5f);

    restoreState (p, serialise (tree));
    EXPECT_FLOAT_EQ (plain (p, "VOICE1 LEVEL"), 0.5f);
    EXPECT_EQ (p.getPatternModel().getBank().stepTime (0, 1, 4).getValue(), 0.0f);
    EXPECT_EQ (p.getPatternModel().getBank().stepSkip (0, 1, 4).getValue(), 0.0f);

    const auto resaved = parse (saveState (p));
    EXPECT_DOUBLE_EQ ((double) resaved.getChildWithProperty ("id", "VOICE1 TUNE")["value"], 3.0);
    EXPECT_TRUE (resaved.getChildWithName ("somethingElse").isValid());
    // The two properties removed above are written again on saving, which brings the step back to
    // its full 13.
    EXPECT_EQ (resaved.getChildWithName ("miscData").getChildWithName ("pattern1").getChildWithName ("track2").getChildWithName ("step5").getNumProperties(), 13);

    // Unknown children are carried over from the restored tree, so saving has to replace the old
    // "miscData" rather than add a second one beside it.
    int miscDataNodes = 0;
    for (const auto& child : resaved)
        miscDataNodes += child.hasType ("miscData") ? 1 : 0;
    EXPECT_EQ (miscDataNodes, 1);
}

TEST (StateFormat, TreeWithoutPatternsChangesParametersOnly)
{
    ORBDrumAudioProcessor p;
    auto tree = parse (saveState (p));
    tree.removeChild (tree.getChildWithName ("miscData"), nullptr);
    tree.getChildWithProperty ("id", "VOICE4 PAN").setProperty ("value", 0.2, nullptr);

    // The edit comes after the tree was made and before the snapshot, so a restore that reset the
    // bank to defaults would be caught by the comparison.
    p.getPatternModel().getBank().stepSkip (9, 3, 3).setValue (0.75f);
    const auto bankBefore = bankSnapshot (p.getPatternModel().getBank());

    restoreState (p, serialise (tree));
    // The plain value passes through a normalised float on its way, so a small tolerance is
    // allowed.
    EXPECT_NEAR (plain (p, "VOICE4 PAN"), 0.2f, 1.0e-6f);
    EXPECT_EQ (bankSnapshot (p.getPatternModel().getBank()), bankBefore);
}

TEST (StateFormat, NonFiniteAndWronglyTypedValuesAreHarmless)
{
    ORBDrumAudioProcessor p;
    auto tree = parse (saveState (p));
    tree.getChildWithProperty ("id", "VOICE2 LEVEL").setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // Text with no leading number converts to 0, which is the pan expected below, whereas the NaN
    // and infinity around it fall back to the parameter's default.
    tree.getChildWithProperty ("id", "VOICE2 PAN").setProperty ("value", "not a number", nullptr);
    tree.getChildWithProperty ("id", "VOICE2 RATIO").setProperty ("value", std::numeric_limits<double>::infinity(), nullptr);
    // A finite number out of range is held at the nearest end rather than replaced by the default:
    // 99 becomes 15, and the mask of -5 below becomes 0.
    tree.getChildWithProperty ("id", "PATTERN").setProperty ("value", 99.0, nullptr);
    auto step = tree.getChildWithName ("miscData").getChildWithName ("pattern1").getChildWithName ("track1").getChildWithName ("step1");
    step.setProperty ("Level", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // Text that does hold a number is accepted as that number, so this step's time is expected to
    // be 0.25. The array on the next line has no such reading and gives 0.
    step.setProperty ("Time", "0.25", nullptr);
    step.setProperty ("Skip", juce::var (juce::Array<juce::var> { 1, 2 }), nullptr);
    step.getParent().setProperty ("mask1", -5.0, nullptr);

    // The framework finds a parameter's node by its "id" alone, whatever the node's
    // type, and reads every node with that id in turn: the last one it reads wins.
    juce::ValueTree misnamed ("PIRAM");
    misnamed.setProperty ("id", "VOICE3 FREQUENCY START", nullptr).setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // With the real node gone, only the two misnamed ones carry this id. They sit at both ends of
    // the tree, so a bad value is met first and last. The second is a copy because a node can have
    // only one parent.
    tree.removeChild (tree.getChildWithProperty ("id", "VOICE3 FREQUENCY START"), nullptr);
    tree.addChild (misnamed, 0, nullptr);
    tree.addChild (misnamed.createCopy(), -1, nullptr);
    // Here the first node for the id is usable and the last is not, with the original still
    // between them. The expected result is the default 0.5, so the usable 0.25 does not survive
    // the infinity that follows it.
    tree.addChild (juce::ValueTree ("PIRAM").setProperty ("id", "VOICE4 LEVEL", nullptr).setProperty ("value", 0.25, nullptr), 0, nullptr);
    tree.addChild (juce::ValueTree ("PIRAM").setProperty ("id", "VOICE4 LEVEL", nullptr).setProperty ("value", -std::numeric_limits<double>::infinity(), nullptr), -1, nullptr);

    restoreState (p, serialise (tree));

    EXPECT_FLOAT_EQ (plain (p, "VOICE2 LEVEL"), 0.5f); // default
    EXPECT_FLOAT_EQ (plain (p, "VOICE2 RATIO"), 0.0f); // default
    EXPECT_FLOAT_EQ (plain (p, "VOICE2 PAN"), 0.0f);
    EXPECT_NEAR (plain (p, "VOICE3 FREQUENCY START"), 150.0f, 1.0e-3f); // default
    EXPECT_FLOAT_EQ (plain (p, "VOICE4 LEVEL"), 0.5f);                  // default
    EXPECT_FLOAT_EQ (plain (p, "PATTERN"), 15.0f);
    const auto& bank = p.getPatternModel().getBank();
    EXPECT_EQ (bank.modulation (0, 0, 0, 0).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (bank.stepTime (0, 0, 0).getValue(), 0.25f);
    EXPECT_EQ (bank.stepSkip (0, 0, 0).getValue(), 0.0f);
    EXPECT_EQ (integer (bank.mask (0, 0)), 0);

    // A sweep over all parameters catches a non-finite value that reached one not named above.
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

//==============================================================================
class InvalidState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Running a block first makes pattern 0 the mirrored one. A restore that went through
        // would set it back to -1, so expectUnchanged can tell the two apart. The edits below move
        // values off their defaults, so a reset to defaults would show as well.
        runBlock (processor);
        setPlain (processor, "VOICE5 FEEDBACK", 0.42f);
        setPlain (processor, ParameterIds::track (1, " MASK"), 0x00ff);
        processor.getPatternModel().getBank().stepTime (3, 2, 1).setValue (0.33f);
        // A successful restore raises this flag, so it is cleared before the test begins to feed
        // data.
        processor.getWindowFeed().stateRestored.store (false);

        // Saving stores the live masks into the bank, so snapshot afterwards.
        valid = saveState (processor);
        bankBefore = bankSnapshot (processor.getPatternModel().getBank());
        parametersBefore = parameterSnapshot (processor);
    }

    // Besides the values themselves, the mirrored pattern and the restored flag are checked, since
    // a restore that happened to load identical values would still disturb those. The checks do
    // not abort, so later feeds in the same test still run.
    void expectUnchanged (const juce::String& what)
    {
        EXPECT_EQ (bankSnapshot (processor.getPatternModel().getBank()), bankBefore) << what;
        EXPECT_EQ (parameterSnapshot (processor), parametersBefore) << what;
        EXPECT_EQ (processor.getPatternModel().getMirroredPattern(), 0) << what;
        EXPECT_FALSE (processor.getWindowFeed().stateRestored.load()) << what;
    }

    void feed (const void* data, size_t size)
    {
        processor.setStateInformation (data, (int) size);
    }

    // One processor takes every feed of a test in turn, and each is checked against the same
    // snapshots, so a change that slips through also fails the checks after it. Each test gets a
    // fresh fixture.
    ORBDrumAudioProcessor processor;
    std::vector<float> bankBefore, parametersBefore;
    // The undamaged saved state. Tests shorten their view of it or damage a copy, and leave this
    // one as it is.
    juce::MemoryBlock valid;
};

TEST_F (InvalidState, EmptyAndGarbageChangeNothing)
{
    feed (nullptr, 0);
    expectUnchanged ("null");
    feed (valid.getData(), 0);
    expectUnchanged ("zero bytes");

    const char garbage[] = "this is not a value tree at all \xff\xfe\x01";
    feed (garbage, sizeof (garbage));
    expectUnchanged ("text");

    std::vector<juce::uint8> noise (4096);
    std::mt19937 random (3);
    for (auto& b : noise)
        b = (juce::uint8) random();
    // Text in the stream ends at a zero byte, so a zero here would make the type name empty. A
    // fixed letter makes sure the name has at least one character.
    noise[0] = 'x';
    feed (noise.data(), noise.size());
    expectUnchanged ("noise");

    // This goes round feed, whose size is unsigned, to pass a negative number directly.
    processor.setStateInformation (valid.getData(), -5);
    expectUnchanged ("negative size");
}

TEST_F (InvalidState, TruncatedStreamsChangeNothing)
{
    for (const auto fraction : { 0.001, 0.1, 0.5, 0.9, 0.999 })
    {
        // The product is rounded down, so even 0.999 cuts bytes off a state of any size above
        // zero. The last case below removes exactly one byte, the smallest possible cut.
        const auto size = (size_t) ((double) valid.getSize() * fraction);
        feed (valid.getData(), size);
        expectUnchanged ("truncated at " + juce::String (size));
    }
    feed (valid.getData(), valid.getSize() - 1);
    expectUnchanged ("last byte missing");
}

TEST_F (InvalidState, OtherRootTypesChangeNothing)
{
    auto tree = parse (valid);
    juce::ValueTree other ("NotOurs");
    // All properties and children are carried over, so the root's type is the only difference from
    // a state that would be accepted.
    other.copyPropertiesAndChildrenFrom (tree, nullptr);
    const auto block = serialise (other);
    feed (block.getData(), block.getSize());
    expectUnchanged ("root type");
}

TEST_F (InvalidState, HostileCountsAndNestingAreRefused)
{
    // Root "Parameters" claiming 2^31-1 properties, then a child count that large.
    const juce::uint8 hugeProperties[] = { 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 4, 0xff, 0xff, 0xff, 0x7f };
    feed (hugeProperties, sizeof (hugeProperties));
    expectUnchanged ("huge property count");

    const juce::uint8 hugeChildren[] = { 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f, 'x', 0, 0, 0 };
    feed (hugeChildren, sizeof (hugeChildren));
    expectUnchanged ("huge child count");

    // A value whose size runs past the end, and a compressed int with too many bytes.
    const juce::uint8 longValue[] = { 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x00, 5, 'a', 0 };
    feed (longValue, sizeof (longValue));
    expectUnchanged ("value past the end");

    const juce::uint8 badInt[] = { 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 };
    feed (badInt, sizeof (badInt));
    expectUnchanged ("nine-byte compressed int");

    // Nodes nested a hundred thousand deep: one child each.
    juce::MemoryOutputStream deep;
    // Each pass writes a child count of one, the child's type and no properties, and the last zero
    // closes the innermost node. The stream is therefore well formed and depth is its only fault.
    // Writing it directly avoids serialising such a tree, which the framework does by recursion.
    deep.writeString ("Parameters");
    deep.writeCompressedInt (0);
    for (int i = 0; i < 100000; ++i)
    {
        deep.writeCompressedInt (1);
        deep.writeString ("n");
        deep.writeCompressedInt (0);
    }
    deep.writeCompressedInt (0);
    feed (deep.getData(), deep.getDataSize());
    expectUnchanged ("deep nesting");

    // An array value nested deeply inside one property.
    juce::var nested = 1;
    // Each pass wraps the previous value in a new one-element array, giving 200 levels. The root
    // has the accepted type, so the refusal has to come from the value and not from the name.
    for (int i = 0; i < 200; ++i)
        nested = juce::Array<juce::var> { nested };
    juce::ValueTree withArray ("Parameters");
    withArray.setProperty ("a", nested, nullptr);
    const auto arrays = serialise (withArray);
    feed (arrays.getData(), arrays.getSize());
    expectUnchanged ("deep arrays");
}

TEST_F (InvalidState, BitFlipsNeverCrashOrProduceNonFiniteValues)
{
    std::mt19937 random (11);
    for (int round = 0; round < 40; ++round)
    {
        // Each round starts from a fresh copy, so damage does not build up in the bytes. The
        // processor is not reset, though, and a damaged state that is accepted stays in place for
        // the next round. Either outcome is allowed; only the ranges below must hold.
        auto damaged = valid;
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        for (int flips = 0; flips < 8; ++flips)
            bytes[random() % damaged.getSize()] ^= (juce::uint8) (1u << (random() % 8));

        feed (damaged.getData(), damaged.getSize());

        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue()));
        // NaN fails both comparisons, so the range check covers non-finite values too.
        for (const auto value : bankSnapshot (processor.getPatternModel().getBank()))
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f);
    }
}

//==============================================================================
TEST (StateStreamReader, ReadsWhatTheFrameworkWrites)
{
    juce::ValueTree tree ("Root");
    // The properties cover the different ways a value is written: 1 << 40 needs 64 bits, the two
    // booleans are separate cases, the text has a two-byte character, and the array mixes three
    // types.
    tree.setProperty ("int", 42, nullptr)
        .setProperty ("negative", -70000, nullptr)
        .setProperty ("double", 0.125, nullptr)
        .setProperty ("int64", (juce::int64) 1 << 40, nullptr)
        .setProperty ("yes", true, nullptr)
        .setProperty ("no", false, nullptr)
        .setProperty ("text", juce::String::fromUTF8 ("caf\xc3\xa9"), nullptr)
        .setProperty ("empty", juce::var(), nullptr)
        .setProperty ("array", juce::Array<juce::var> { 1, "two", 3.0 }, nullptr)
        .setProperty ("binary", juce::MemoryBlock ("abc", 3), nullptr);
    tree.appendChild (juce::ValueTree ("Child").setProperty ("x", 1, nullptr), nullptr);
    tree.getChild (0).appendChild (juce::ValueTree ("Grandchild"), nullptr);

    const auto block = serialise (tree);
    const auto read = StateStreamReader::read (block.getData(), block.getSize());

    ASSERT_TRUE (read.isValid());
    // This compares types, properties and children all the way down. The equality operator would
    // ask only whether both refer to the same node.
    EXPECT_TRUE (read.isEquivalentTo (tree));
}

TEST (StateStreamReader, TextMustBeWellFormedUtf8AndUndefinedReadsAsTheFrameworkReadsIt)
{
    // A node whose type, property name or text value (where = 0, 1, 2) has the
    // given bytes, the other two plain ASCII.
    auto stream = [] (const char* text, int where) {
        // The bytes are written raw with their terminator, because passing malformed text through
        // the framework's string class could alter it before it reached the reader.
        const auto writeText = [] (juce::OutputStream& out, const char* bytes) { out.write (bytes, std::strlen (bytes)); out.writeByte (0); };
        const auto pick = [&] (int part) { return part == where ? text : "ok"; };

        juce::MemoryOutputStream out;
        writeText (out, pick (0));                                 // the type
        out.writeCompressedInt (1);                                // one property
        writeText (out, pick (1));                                 // its name
        // The size counts the type marker and the closing zero as well as the text, so "ok" is
        // written as 2 + 2 = 4.
        out.writeCompressedInt ((int) std::strlen (pick (2)) + 2); // a text value
        out.writeByte (5);
        writeText (out, pick (2));
        out.writeCompressedInt (0); // no children
        return out.getMemoryBlock();
    };

    // The first literal is split before its "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    const std::pair<const char*, bool> cases[] {
        { "Gr\xc3\xb6\xc3\x9f"
          "e",
          true },                                 // two-byte sequences
        { "\xe2\x82\xac\xf0\x9f\xa5\x81", true }, // three and four bytes
        { "\xc1\x9b", false },                    // an overlong '['
        { "\xe0\x80\xaf", false },                // an overlong '/'
        { "\xed\xa0\x80", false },                // a surrogate
        { "\xf4\x90\x80\x80", false },            // past U+10FFFF
        { "ab\xc3", false },                      // cut short
        { "\x80", false },                        // a lone continuation byte
    };

    for (const auto& [text, accepted] : cases)
    {
        // Each of the eight texts is tried in all three positions, 24 streams in all, so no
        // position can skip the check.
        for (int where = 0; where < 3; ++where)
        {
            const auto block = stream (text, where);
            EXPECT_EQ (StateStreamReader::read (block.getData(), block.getSize()).isValid(), accepted)
                << juce::String::toHexString (text, (int) std::strlen (text)) << " in part " << where;
        }
    }

    // Property names are unique in a node the framework writes.
    {
        // Each property is complete, with a size of one byte and a marker for true, so the
        // repeated name is the only reason to refuse the stream.
        juce::MemoryOutputStream out;
        out.writeString ("Root");
        out.writeCompressedInt (2);
        for (int i = 0; i < 2; ++i)
        {
            out.writeString ("twice");
            out.writeCompressedInt (1);
            out.writeByte (2); // true
        }
        out.writeCompressedInt (0);
        EXPECT_FALSE (StateStreamReader::read (out.getData(), out.getDataSize()).isValid());
    }

    // The framework writes an undefined value but reads it back as void: so does the reader.
    juce::ValueTree tree ("Root");
    tree.setProperty ("nothing", juce::var::undefined(), nullptr);
    const auto block = serialise (tree);
    const auto read = StateStreamReader::read (block.getData(), block.getSize());
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read["nothing"].isVoid());
    // The framework's own result is checked too, so the test shows if the behaviour the reader
    // copies ever changes.
    EXPECT_TRUE (juce::ValueTree::readFromData (block.getData(), block.getSize())["nothing"].isVoid());
}

TEST (StateFormat, ASwingIsSavedWithItsPatternOnlyWhenThePatternSwings)
{
    ORBDrumAudioProcessor p;
    // Taken before any edit, as the reference for the byte comparison further down.
    const auto straight = saveState (p);
    auto& swing = p.getPatternModel().getBank().swing (4);
    swing.setValue (swing.convertTo0to1 (0.62f));

    const auto tree = parse (saveState (p));
    const auto miscData = tree.getChildWithName (StateIds::miscData);
    for (int pattern = 1; pattern <= 16; ++pattern)
    {
        const auto node = miscData.getChildWithName ("pattern" + juce::String (pattern));
        EXPECT_EQ (node.hasProperty ("swing"), pattern == 5) << pattern;
    }
    // The swing is saved as its plain value, unlike the mask, speed and length, which are saved
    // normalised. The cast widens the float, so the comparison is exact.
    EXPECT_EQ ((double) miscData.getChildWithName ("pattern5")["swing"], (double) 0.62f);

    ORBDrumAudioProcessor restored;
    restoreState (restored, serialise (tree));
    const auto& restoredSwing = restored.getPatternModel().getBank().swing (4);
    EXPECT_EQ (restoredSwing.convertFrom0to1 (restoredSwing.getValue()), 0.62f);

    // Straight again, the state is the one a straight pattern always gave.
    swing.setValue (swing.convertTo0to1 (0.5f));
    // Equal bytes mean the property is absent again, not written as 0.5.
    EXPECT_TRUE (saveState (p) == straight);

    // A state from before swing existed plays straight.
    restoreState (restored, straight);
    // This instance held 0.62 from the restore before, so a missing swing must actively reset the
    // pattern to 0.5.
    EXPECT_EQ (restoredSwing.convertFrom0to1 (restoredSwing.getValue()), 0.5f);
}

TEST (StateFormat, AStateRestoredOverAnotherSavesAsItWasRestored)
{
    // The parameters hold normalised values and the framework works the saved plain
    // values out from them again; a state saved again unchanged is still the same
    // bytes, whatever the instance held before. A program is saved as it always was.
    juce::MemoryBlock states[2];
    for (const auto& [index, program] : { std::pair { 0, 13 }, std::pair { 1, 24 } })
    {
        ORBDrumAudioProcessor source;
        source.setCurrentProgram (program);
        states[index] = TestHost::saveState (source);
    }

    ORBDrumAudioProcessor p;
    // The rounds load states 0, 1, 0, 1, so from the second on each load replaces the other
    // program's values. The last one leaves states[1] in place, which is what the knob checks
    // below compare with.
    for (int round = 0; round < 4; ++round)
    {
        const auto& state = states[round % 2];
        TestHost::restoreState (p, state);
        EXPECT_EQ (TestHost::saveState (p), state) << round;
        TestHost::runBlock (p);
        EXPECT_EQ (TestHost::saveState (p), state) << round << ", after the reload";
    }

    // Moving a knob saves the knob's new value; moving it back saves the stored one.
    auto* level = p.getValueTreeState().getParameter ("VOICE1 LEVEL");
    const auto before = level->getValue();
    level->setValueNotifyingHost (0.25f);
    EXPECT_NE (TestHost::saveState (p), states[1]);
    level->setValueNotifyingHost (before);
    EXPECT_EQ (TestHost::saveState (p), states[1]);
}

TEST (StateFormat, RepeatsAndConditionsAreSavedOnlyOnTheStepsThatHaveThem)
{
    ORBDrumAudioProcessor p;
    const auto plainState = saveState (p);
    const auto& bank = p.getPatternModel().getBank();
    // Turns a plain integer into the normalised value that the holder keeps.
    const auto setInteger = [] (juce::RangedAudioParameter& holder, int value) { holder.setValue (holder.convertTo0to1 ((float) value)); };

    setInteger (bank.stepRepeats (2, 3, 4), 3);
    setInteger (bank.stepCondition (2, 3, 4), StepCondition::cycle (2, 4));
    // This is the last step of the last track of the last pattern, and the edit below is the very
    // first step, so both ends of the bank are covered.
    setInteger (bank.stepCondition (15, 5, 15), StepCondition::notFill);
    setInteger (bank.stepRepeats (0, 0, 0), 8);

    const auto tree = parse (saveState (p));
    const auto miscData = tree.getChildWithName (StateIds::miscData);
    const auto step = [&miscData] (int pattern, int track, int s) {
        return miscData.getChildWithName ("pattern" + juce::String (pattern)).getChildWithName ("track" + juce::String (track)).getChildWithName ("step" + juce::String (s));
    };

    // Counting over all 16 × 6 × 16 = 1536 steps shows that no other step gained a property. A
    // missing node would count as having none, so the named steps are also read directly below.
    int stepsWithRepeats = 0, stepsWithConditions = 0;
    for (int pattern = 1; pattern <= 16; ++pattern)
        for (int track = 1; track <= 6; ++track)
            for (int s = 1; s <= 16; ++s)
            {
                stepsWithRepeats += step (pattern, track, s).hasProperty ("Repeats") ? 1 : 0;
                stepsWithConditions += step (pattern, track, s).hasProperty ("Condition") ? 1 : 0;
            }

    EXPECT_EQ (stepsWithRepeats, 2);
    EXPECT_EQ (stepsWithConditions, 2);
    EXPECT_EQ ((int) step (3, 4, 5)["Repeats"], 3);
    EXPECT_EQ (step (3, 4, 5)["Condition"].toString(), "2:4");
    EXPECT_EQ (step (16, 6, 16)["Condition"].toString(), "not fill");
    EXPECT_EQ ((int) step (1, 1, 1)["Repeats"], 8);

    ORBDrumAudioProcessor restored;
    restoreState (restored, serialise (tree));
    const auto& restoredBank = restored.getPatternModel().getBank();
    EXPECT_EQ (integer (restoredBank.stepRepeats (2, 3, 4)), 3);
    EXPECT_EQ (integer (restoredBank.stepCondition (2, 3, 4)), StepCondition::cycle (2, 4));
    EXPECT_EQ (integer (restoredBank.stepCondition (15, 5, 15)), StepCondition::notFill);
    EXPECT_EQ (integer (restoredBank.stepRepeats (0, 0, 0)), 8);
    // The step beside the edited one has a single hit, the default for a step with no saved
    // repeats.
    EXPECT_EQ (integer (restoredBank.stepRepeats (2, 3, 5)), 1);

    // Unreadable values are one hit, always; a state without them (every older state)
    // has none; back at the defaults the state is what it always was.
    auto damaged = tree.createCopy();
    auto damagedStep = damaged.getChildWithName (StateIds::miscData).getChildWithName ("pattern3").getChildWithName ("track4").getChildWithName ("step5");
    // An out-of-range count is not held at the nearest limit, as the pattern number 99 is in an
    // earlier test: it falls to 1. The same step held 3 repeats and a condition before, so both
    // must be reset.
    damagedStep.setProperty ("Repeats", 99, nullptr);
    damagedStep.setProperty ("Condition", "sometimes", nullptr);
    restoreState (restored, serialise (damaged));
    EXPECT_EQ (integer (restoredBank.stepRepeats (2, 3, 4)), 1);
    EXPECT_EQ (integer (restoredBank.stepCondition (2, 3, 4)), StepCondition::always);

    // The damaged tree still gave step (0, 0, 0) its 8 repeats, so the 1 expected here proves that
    // a missing property resets the holder.
    restoreState (restored, plainState);
    EXPECT_EQ (integer (restoredBank.stepRepeats (0, 0, 0)), 1);

    // Normalised 0 is the bottom of each range, which means one hit and no condition. The edited
    // holders are all put back, so the saved bytes must match the reference taken at the start.
    for (auto* holder : { &bank.stepRepeats (2, 3, 4), &bank.stepCondition (2, 3, 4), &bank.stepCondition (15, 5, 15), &bank.stepRepeats (0, 0, 0) })
        holder->setValue (0.0f);
    EXPECT_TRUE (saveState (p) == plainState);
}
