#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** One entry of a pattern chain: a pattern (0..15, shown as "A".."P") played for
        a number of bars (1..16). */
    struct ChainEntry
    {
        static constexpr int minimumBars = 1, maximumBars = 16;

        int pattern = 0;
        int bars = 1;

        bool operator== (const ChainEntry& other) const noexcept { return pattern == other.pattern && bars == other.bars; }
        bool operator!= (const ChainEntry& other) const noexcept { return ! operator== (other); }
    };

    /** Where a bar of the song falls in a chain: the entry (its index, -1 for none),
        its pattern, and the bar of the song at which that entry began. */
    struct ChainPlace
    {
        int index = -1;
        int pattern = -1;
        juce::int64 entryStartBar = 0;
    };

    /** The one rule of where a bar falls in a chain, for the model and the audio
        thread alike. The chain plays from bar 0 of the song, entry after entry, and
        then from its start again; bars before 0 (a pre-roll) play its first entry.
        No entries (or no bars): no place. */
    inline ChainPlace locateInChain (const ChainEntry* entries, int numEntries, juce::int64 bar) noexcept
    {
        juce::int64 total = 0;
        for (int i = 0; i < numEntries; ++i)
            total += entries[i].bars;

        if (numEntries <= 0 || total <= 0)
            return {};

        if (bar < 0)
            return { 0, entries[0].pattern, bar };

        const auto intoChain = bar % total;
        juce::int64 start = 0;
        for (int i = 0; i < numEntries; ++i)
        {
            if (intoChain < start + entries[i].bars)
                return { i, entries[i].pattern, bar - intoChain + start };

            start += entries[i].bars;
        }

        return {};
    }
}
