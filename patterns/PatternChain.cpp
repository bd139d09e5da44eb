/*
 * Keeps a list of pattern entries and an on/off switch consistent for its callers, the audio
 * thread and the saved state. An edit copies the list, alters the copy and passes it to set(),
 * which validates it, compares it with the current one and, only on a difference, stores it and
 * calls changed() to publish it. The setters that build on the current state hold the lock from
 * reading it until set() returns, which works because a juce::CriticalSection may be entered again
 * by the thread that holds it. Saving turns the list into a ValueTree, and restoring ends in set()
 * too.
 */
#include "patterns/PatternChain.h"

#include "base/SequencerParameters.h"

#include <cmath>

namespace ORB
{
    namespace
    {
        const juce::Identifier chainNode { "chain" };
        const juce::Identifier entryNode { "entry" };
        const juce::Identifier onProperty { "on" };
        const juce::Identifier patternProperty { "pattern" };
        const juce::Identifier barsProperty { "bars" };

        // True from 0 up to numPatterns - 1, so the -1 that patternOfLetter gives for unreadable
        // text fails here and validated() drops the entry.
        bool isPatternIndex (int pattern) noexcept { return juce::isPositiveAndBelow (pattern, Sequencer::numPatterns); }
        int clampedBars (int bars) noexcept { return juce::jlimit (ChainEntry::minimumBars, ChainEntry::maximumBars, bars); }
    }

    PatternChain::PatternChain() = default;
    PatternChain::~PatternChain() = default;

    //==============================================================================
    std::vector<PatternChain::Entry> PatternChain::getEntries() const
    {
        // The returned copy is made before the lock is released, so a caller can walk it while
        // another thread edits the chain.
        const juce::ScopedLock scope (lock);
        return entries;
    }

    int PatternChain::getNumEntries() const
    {
        const juce::ScopedLock scope (lock);
        return (int) entries.size();
    }

    bool PatternChain::isOn() const
    {
        const juce::ScopedLock scope (lock);
        return on;
    }

    bool PatternChain::isPlaying() const
    {
        const juce::ScopedLock scope (lock);
        return on && ! entries.empty();
    }

    juce::int64 PatternChain::totalBars() const
    {
        const juce::ScopedLock scope (lock);
        juce::int64 total = 0;
        for (const auto& entry : entries)
            total += entry.bars;

        return total;
    }

    ChainPlace PatternChain::entryAtBar (juce::int64 bar) const
    {
        const juce::ScopedLock scope (lock);
        return locateInChain (entries.data(), (int) entries.size(), bar);
    }

    //==============================================================================
    std::vector<PatternChain::Entry> PatternChain::validated (std::vector<Entry> candidates)
    {
        // Entries with a bad pattern are skipped before counting, so they take no place: of 70
        // entries with 10 bad ones, 60 are kept. Beyond maximumEntries the later ones are dropped,
        // and the order stays.
        std::vector<Entry> kept;
        for (const auto& entry : candidates)
            if (isPatternIndex (entry.pattern) && (int) kept.size() < maximumEntries)
                kept.push_back ({ entry.pattern, clampedBars (entry.bars) });

        return kept;
    }

    bool PatternChain::set (std::vector<Entry> newEntries, bool newOn)
    {
        // Done before taking the lock, as it touches only the argument. The comparison below then
        // sees clamped values, so asking for 20 bars where 16 are already set counts as no change.
        auto kept = validated (std::move (newEntries));

        const juce::ScopedLock scope (lock);
        if (kept == entries && newOn == on)
            return false;

        entries = std::move (kept);
        on = newOn;
        // Still under the lock, so that chains are published in the order in which they were
        // stored, even when two threads edit.
        changed();
        return true;
    }

    bool PatternChain::setEntries (std::vector<Entry> newEntries)
    {
        // Taken before on is read; otherwise another thread could flip the switch in between and
        // set() would put the old position back.
        const juce::ScopedLock scope (lock);
        return set (std::move (newEntries), on);
    }

    bool PatternChain::setOn (bool shouldBeOn)
    {
        const juce::ScopedLock scope (lock);
        return set (entries, shouldBeOn);
    }

    bool PatternChain::clear()
    {
        // Needs no lock of its own, as it takes nothing from the current state.
        return set ({}, false);
    }

    bool PatternChain::insert (int index, Entry entry)
    {
        const juce::ScopedLock scope (lock);
        // A full chain has to be refused here: set() would accept 65 entries and cut off the last
        // one, so an insert at the front would silently lose the entry at the end.
        if (! isPatternIndex (entry.pattern) || (int) entries.size() >= maximumEntries)
            return false;

        auto edited = entries;
        // A negative index inserts at the front, one past the end appends. The bars are clamped
        // later, in set().
        edited.insert (edited.begin() + juce::jlimit (0, (int) edited.size(), index), entry);
        return set (std::move (edited), on);
    }

    bool PatternChain::remove (int index)
    {
        const juce::ScopedLock scope (lock);
        if (! juce::isPositiveAndBelow (index, (int) entries.size()))
            return false;

        auto edited = entries;
        edited.erase (edited.begin() + index);
        return set (std::move (edited), on);
    }

    bool PatternChain::move (int from, int to)
    {
        const juce::ScopedLock scope (lock);
        if (! juce::isPositiveAndBelow (from, (int) entries.size()))
            return false;

        auto edited = entries;
        // Copied, not referenced, because the erase below shifts the later entries down over this
        // place.
        const auto entry = edited[(size_t) from];
        edited.erase (edited.begin() + from);
        // The target is limited to the shortened list. With A B C D, moving 0 to 2 leaves B C D
        // and then gives B C A D; moving an entry to its own place gives the same list, and set()
        // returns false.
        edited.insert (edited.begin() + juce::jlimit (0, (int) edited.size(), to), entry);
        return set (std::move (edited), on);
    }

    bool PatternChain::setBars (int index, int bars)
    {
        const juce::ScopedLock scope (lock);
        if (! juce::isPositiveAndBelow (index, (int) entries.size()))
            return false;

        auto edited = entries;
        edited[(size_t) index].bars = clampedBars (bars);
        return set (std::move (edited), on);
    }

    bool PatternChain::setPattern (int index, int pattern)
    {
        const juce::ScopedLock scope (lock);
        // The pattern must be checked before the edit: validated() would not refuse a bad one but
        // drop the whole entry, shortening the chain.
        if (! juce::isPositiveAndBelow (index, (int) entries.size()) || ! isPatternIndex (pattern))
            return false;

        auto edited = entries;
        edited[(size_t) index].pattern = pattern;
        return set (std::move (edited), on);
    }

    void PatternChain::changed()
    {
        // The audio thread's copy is published first; the change message only reaches listeners
        // later, on the message thread, and several changes may arrive as one.
        handOver.publish (entries, on);
        sendChangeMessage();
    }

    //==============================================================================
    juce::String PatternChain::letterOf (int pattern)
    {
        return isPatternIndex (pattern) ? juce::String::charToString ((juce::juce_wchar) ('A' + pattern)) : juce::String();
    }

    int PatternChain::patternOfLetter (const juce::String& text)
    {
        // Exactly one capital letter is accepted. "C" gives 2, while "a" gives 32, which is out of
        // range and so -1.
        if (text.length() != 1)
            return -1;

        const auto pattern = (int) (text[0] - 'A');
        return isPatternIndex (pattern) ? pattern : -1;
    }

    juce::ValueTree PatternChain::toTree() const
    {
        const juce::ScopedLock scope (lock);
        // A chain that is on but empty still gets a node, so that its switch survives a save.
        if (entries.empty() && ! on)
            return {};

        juce::ValueTree node (chainNode);
        node.setProperty (onProperty, on ? 1 : 0, nullptr);
        for (const auto& entry : entries)
        {
            juce::ValueTree child (entryNode);
            child.setProperty (patternProperty, letterOf (entry.pattern), nullptr);
            child.setProperty (barsProperty, entry.bars, nullptr);
            node.appendChild (child, nullptr);
        }

        return node;
    }

    void PatternChain::fromTree (const juce::ValueTree& node)
    {
        std::vector<Entry> restored;
        // An invalid node has no children, so the loop is skipped and the result is an empty
        // chain, off.
        for (const auto& child : node)
        {
            if (! child.hasType (entryNode))
                continue;

            // A missing or otherwise typed value counts as 1 bar. Strings are accepted as numbers,
            // so "4" reads as 4.
            const auto& bars = child[barsProperty];
            const auto number = bars.isInt() || bars.isInt64() || bars.isDouble() || bars.isString() ? (double) bars : 1.0;
            // The number is limited before the cast, since converting a double too large for an
            // int is undefined; infinity and NaN become 1. set() then clamps to the real range, so
            // 500 ends as 16.
            restored.push_back ({ patternOfLetter (child[patternProperty].toString()),
                                  std::isfinite (number) ? (int) juce::jlimit (-1.0e6, 1.0e6, number) : 1 });
        }

        set (std::move (restored), node.isValid() && (int) node[onProperty] != 0);
    }

    void PatternChain::write (juce::ValueTree& miscData) const
    {
        // Only while there is a chain, so a state without one is saved as it always was;
        // where a restored state had its node, it stays in its place.
        const auto written = toTree();
        // Without such a child this is an invalid tree, and removing that does nothing.
        auto existing = miscData.getChildWithName (chainNode);
        if (! written.isValid())
            miscData.removeChild (existing, nullptr);
        else if (existing.isValid())
            existing.copyPropertiesAndChildrenFrom (written, nullptr);
        else
            miscData.appendChild (written, nullptr);
    }

    void PatternChain::read (const juce::ValueTree& miscData)
    {
        fromTree (miscData.getChildWithName (chainNode));
    }
}
