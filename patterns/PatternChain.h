#pragma once

#include "patterns/ChainEntry.h"
#include "patterns/ChainHandOver.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace ORB
{
    /** The kit's pattern chain: up to 64 entries, each a pattern played for 1..16
        bars, in order and then from the start again, and the switch that turns it on
        (off at first). While it is on and not empty, the song position's bar chooses
        the pattern that plays (see locateInChain for the rule); off or empty, the
        patterns play as they always have.

        Every change is published at once to the audio thread through a ChainHandOver,
        which the engine reads at bar lines; listeners (the window) hear of it through
        the change broadcaster, asynchronously. Edits that a person makes become undo
        steps through EditOperations, which calls the setters here.

        Saved as a "chain" node of "miscData", only while the chain is on or holds an
        entry, so a state without one is saved as it always was:
        <chain on="1"><entry pattern="A" bars="2"/>...</chain>, the pattern as its
        letter. A restore takes what makes sense: entries whose pattern is no letter
        A..P are dropped, bars are clamped to 1..16, and at most 64 entries are kept.

        Threads: the message thread, or a host's thread for a state save or restore;
        they take turns through a lock. The audio thread only reads the hand-over.
    */
    class PatternChain : public juce::ChangeBroadcaster
    {
    public:
        using Entry = ChainEntry;
        static constexpr int maximumEntries = ChainHandOver::maximumEntries;

        PatternChain();
        ~PatternChain() override;

        //==============================================================================
        std::vector<Entry> getEntries() const;
        int getNumEntries() const;
        bool isOn() const;

        /** Whether the chain leads playback: on and holding at least one entry. */
        bool isPlaying() const;

        /** The bars of one pass through the chain (0 when empty). */
        juce::int64 totalBars() const;

        /** Where a bar of the song falls (none while the chain is empty; on or off). */
        ChainPlace entryAtBar (juce::int64 bar) const;

        //==============================================================================
        // Changes; each returns whether it changed anything. Patterns outside 0..15 and
        // indices outside the chain change nothing; bars are clamped to 1..16.

        /** Replaces all entries (validated as a restore would) and the switch. */
        bool setEntries (std::vector<Entry>);
        bool setOn (bool);
        bool set (std::vector<Entry>, bool on);

        /** Puts an entry before index (getNumEntries() or more: at the end). Nothing
            while the chain is full. */
        bool insert (int index, Entry);
        bool remove (int index);

        /** Takes the entry at from and puts it at to, counted after it has been taken out. */
        bool move (int from, int to);
        bool setBars (int index, int bars);
        bool setPattern (int index, int pattern);

        /** Empty and off. */
        bool clear();

        //==============================================================================
        /** The chain into (or from) the saved "miscData" node; a tree without a chain
            node reads as an empty chain, off. */
        void write (juce::ValueTree& miscData) const;
        void read (const juce::ValueTree& miscData);

        /** The node itself, for a copy of the kit; invalid while the chain is empty and off. */
        juce::ValueTree toTree() const;
        void fromTree (const juce::ValueTree& chainNode);

        /** Entries as a restore takes them: valid patterns only, bars clamped, at most 64. */
        static std::vector<Entry> validated (std::vector<Entry>);

        /** "A".."P" for 0..15, and back (-1 for anything else). */
        static juce::String letterOf (int pattern);
        static int patternOfLetter (const juce::String&);

        /** Audio thread: the chain as published for it. */
        ChainHandOver& getHandOver() noexcept { return handOver; }
        const ChainHandOver& getHandOver() const noexcept { return handOver; }

    private:
        /** Publishes and tells the listeners; called holding the lock, after a change. */
        void changed();

        juce::CriticalSection lock;
        std::vector<Entry> entries;
        bool on = false;
        ChainHandOver handOver;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternChain)
    };
}
