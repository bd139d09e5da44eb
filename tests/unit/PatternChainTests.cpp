// The pattern chain as a model: where a bar of the song falls, what an edit may do,
// how each edit is one undo step, and how the chain is saved and restored.

#include "support/ProcessorFixture.h"
#include "patterns/PatternChain.h"
#include "patterns/StateIds.h"

#include <gtest/gtest.h>

using namespace ORB;
using namespace TestHost;

namespace
{
    using Entry = PatternChain::Entry;

    juce::ValueTree miscDataOf (const juce::MemoryBlock& state)
    {
        return juce::ValueTree::readFromData (state.getData(), state.getSize()).getChildWithName (StateIds::miscData);
    }
}

TEST (PatternChain, EachBarOfTheSongFallsInOneEntryAndThePassesRepeat)
{
    // A2 B1 C3: six bars a pass.
    const std::vector<Entry> entries { { 0, 2 }, { 1, 1 }, { 2, 3 } };

    struct Case
    {
        juce::int64 bar;
        int index, pattern;
        juce::int64 entryStart;
    };

    const Case cases[] {
        { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 2, 1, 1, 2 }, { 3, 2, 2, 3 }, { 5, 2, 2, 3 }, { 6, 0, 0, 6 }, { 8, 1, 1, 8 }, { 11, 2, 2, 9 }, { 600, 0, 0, 600 }, { 605, 2, 2, 603 }, { -1, 0, 0, -1 }, { -7, 0, 0, -7 }, // a pre-roll plays the first entry
    };

    for (const auto& c : cases)
    {
        const auto place = locateInChain (entries.data(), (int) entries.size(), c.bar);
        EXPECT_EQ (place.index, c.index) << "bar " << c.bar;
        EXPECT_EQ (place.pattern, c.pattern) << "bar " << c.bar;
        EXPECT_EQ (place.entryStartBar, c.entryStart) << "bar " << c.bar;
    }

    EXPECT_EQ (locateInChain (entries.data(), 0, 3).pattern, -1);
}

TEST (PatternChain, EditsKeepTheChainWithinItsBounds)
{
    PatternChain chain;
    EXPECT_FALSE (chain.isOn());
    EXPECT_FALSE (chain.isPlaying());

    EXPECT_TRUE (chain.insert (0, { 3, 2 }));
    EXPECT_TRUE (chain.insert (99, { 4, 40 })); // at the end; bars clamped
    EXPECT_FALSE (chain.insert (0, { 16, 1 })); // no such pattern
    EXPECT_TRUE (chain.insert (1, { 5, 0 }));   // bars clamped up
    EXPECT_EQ (chain.getEntries(), (std::vector<Entry> { { 3, 2 }, { 5, 1 }, { 4, 16 } }));
    EXPECT_EQ (chain.totalBars(), 19);

    EXPECT_TRUE (chain.move (0, 2));
    EXPECT_EQ (chain.getEntries(), (std::vector<Entry> { { 5, 1 }, { 4, 16 }, { 3, 2 } }));
    EXPECT_TRUE (chain.setBars (2, 5));
    EXPECT_TRUE (chain.setPattern (0, 15));
    EXPECT_FALSE (chain.setPattern (0, -1));
    EXPECT_FALSE (chain.setBars (3, 2));
    EXPECT_FALSE (chain.remove (3));
    EXPECT_TRUE (chain.remove (1));
    EXPECT_EQ (chain.getEntries(), (std::vector<Entry> { { 15, 1 }, { 3, 5 } }));

    EXPECT_FALSE (chain.isPlaying());
    EXPECT_TRUE (chain.setOn (true));
    EXPECT_TRUE (chain.isPlaying());
    EXPECT_FALSE (chain.setOn (true));

    for (int i = 0; i < 80; ++i)
        chain.insert (0, { i % 16, 1 });
    EXPECT_EQ (chain.getNumEntries(), PatternChain::maximumEntries);
}

TEST (PatternChain, EveryEditIsOneUndoStepAndLeavesTheOtherStepsAlone)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    auto& edits = p.getEdits();
    auto& chain = edits.getChain();

    edits.toggleStep (0, 3); // a step of another kind, before the chain's
    const auto start = saveState (p);

    EXPECT_TRUE (edits.insertChainEntry (0, { 0, 2 }));
    EXPECT_TRUE (edits.insertChainEntry (1, { 1, 1 }));
    EXPECT_TRUE (edits.setChainOn (true));
    EXPECT_TRUE (edits.setChainEntryBars (1, 4));
    EXPECT_TRUE (edits.setChainEntryPattern (0, 2));
    EXPECT_TRUE (edits.moveChainEntry (1, 0));
    EXPECT_TRUE (edits.removeChainEntry (1));
    EXPECT_FALSE (edits.removeChainEntry (5)); // refused: no step
    EXPECT_FALSE (edits.setChainOn (true));    // no change: no step

    const std::vector<Entry> end { { 1, 4 } };
    EXPECT_EQ (chain.getEntries(), end);
    EXPECT_EQ (edits.getHistory().getUndoName(), "Remove Chain Entry 2");

    // Seven chain steps undo one by one, down to the kit with the toggled step.
    std::vector<std::vector<Entry>> seen;
    std::vector<bool> seenOn;
    for (int i = 0; i < 7; ++i)
    {
        ASSERT_TRUE (edits.undo());
        seen.push_back (chain.getEntries());
        seenOn.push_back (chain.isOn());
    }

    EXPECT_EQ (seen[0], (std::vector<Entry> { { 1, 4 }, { 2, 2 } }));
    EXPECT_EQ (seen[1], (std::vector<Entry> { { 2, 2 }, { 1, 4 } }));
    EXPECT_EQ (seen[2], (std::vector<Entry> { { 0, 2 }, { 1, 4 } }));
    EXPECT_EQ (seenOn, (std::vector<bool> { true, true, true, true, false, false, false }));
    EXPECT_EQ (seen[4], (std::vector<Entry> { { 0, 2 }, { 1, 1 } }));
    EXPECT_TRUE (seen[6].empty());
    EXPECT_FALSE (chain.isOn());
    runBlock (p);
    EXPECT_EQ (saveState (p), start);

    // The step before the chain's is still there to undo, and redo brings all back.
    EXPECT_EQ (edits.getHistory().getUndoName(), "Step 4 of Track 1");
    while (edits.redo())
        ;
    EXPECT_EQ (chain.getEntries(), end);
    EXPECT_TRUE (chain.isOn());
}

TEST (PatternChain, IsSavedOnlyWhileItHoldsSomethingAndRestoresValidated)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    const auto plain = saveState (p);
    EXPECT_FALSE (miscDataOf (plain).getChildWithName ("chain").isValid());

    auto& chain = p.getPatternModel().getChain();
    chain.set ({ { 0, 2 }, { 1, 1 }, { 2, 1 } }, true);
    const auto chained = saveState (p);
    const auto node = miscDataOf (chained).getChildWithName ("chain");
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ ((int) node["on"], 1);
    ASSERT_EQ (node.getNumChildren(), 3);
    EXPECT_EQ (node.getChild (1)["pattern"].toString(), "B");
    EXPECT_EQ ((int) node.getChild (0)["bars"], 2);

    // Emptied and off again, the state is the plain one byte for byte.
    chain.clear();
    EXPECT_EQ (saveState (p), plain);

    // Round trip through another instance.
    ORBDrumAudioProcessor other;
    restoreState (other, chained);
    EXPECT_EQ (other.getPatternModel().getChain().getEntries(), (std::vector<Entry> { { 0, 2 }, { 1, 1 }, { 2, 1 } }));
    EXPECT_TRUE (other.getPatternModel().getChain().isOn());
    EXPECT_EQ (saveState (other), chained);

    // A restore takes what makes sense of a damaged node.
    auto tree = juce::ValueTree::readFromData (chained.getData(), chained.getSize());
    auto damaged = tree.getChildWithName (StateIds::miscData).getChildWithName ("chain");
    damaged.removeAllChildren (nullptr);
    const std::pair<juce::var, juce::var> written[] { { "Q", 1 }, { "b", 2 }, { "C", 99 }, { "D", -4 }, { 5, 1 }, { "", 1 }, { "P", "x" } };
    for (const auto& [pattern, bars] : written)
        damaged.appendChild (juce::ValueTree ("entry", { { "pattern", pattern }, { "bars", bars } }), nullptr);
    for (int i = 0; i < 70; ++i)
        damaged.appendChild (juce::ValueTree ("entry", { { "pattern", "A" }, { "bars", 1 } }), nullptr);

    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        tree.writeToStream (out);
    }
    restoreState (other, bytes);
    const auto restored = other.getPatternModel().getChain().getEntries();
    ASSERT_EQ ((int) restored.size(), PatternChain::maximumEntries);
    EXPECT_EQ (restored[0], (Entry { 2, 16 }));
    EXPECT_EQ (restored[1], (Entry { 3, 1 }));
    EXPECT_EQ (restored[2], (Entry { 15, 1 }));
    EXPECT_EQ (restored[3], (Entry { 0, 1 }));

    // A factory program has no chain: loading one clears it.
    other.setCurrentProgram (3);
    EXPECT_FALSE (other.getPatternModel().getChain().isOn());
    EXPECT_EQ (other.getPatternModel().getChain().getNumEntries(), 0);
}
