#pragma once

#include "patterns/ChainEntry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ORB
{
    /** The pattern chain as the audio thread plays it, handed over without a lock or
        an allocation.

        The message thread (or a state restore's thread; the chain's owner makes them
        take turns) publishes the whole chain: its entries packed one per atomic word,
        their number and the switch, framed by a sequence number that is odd while a
        publication is under way. The audio thread takes up a publication at the start
        of a block (follow): it copies the words into a table of its own and keeps the
        copy only when the sequence number was even and had not moved meanwhile;
        otherwise it plays on with the chain it had and tries again in the next block.
        So the audio thread never waits and never plays a mixture of two chains.

        Threads: publish on the owner's thread; follow and patternAtBar on the audio
        thread alone (the table is the audio thread's).
    */
    class ChainHandOver
    {
    public:
        static constexpr int maximumEntries = 64;

        ChainHandOver() = default;

        /** Owner's thread: the chain from now on (at most maximumEntries entries are taken). */
        void publish (const std::vector<ChainEntry>& entries, bool on) noexcept;

        /** Audio thread, first in a block: takes up the chain last published, once whole.
            Returns whether the table changed. */
        bool follow() noexcept;

        /** Audio thread: the pattern the chain gives for a bar of the song, or -1 while
            the chain is off or empty. */
        int patternAtBar (juce::int64 bar) const noexcept;

    private:
        static std::uint32_t pack (const ChainEntry&) noexcept;
        static ChainEntry unpack (std::uint32_t) noexcept;

        std::array<std::atomic<std::uint32_t>, maximumEntries> packed {};
        std::atomic<int> publishedCount { 0 };
        std::atomic<bool> publishedOn { false };
        std::atomic<std::uint32_t> sequence { 0 };

        // The audio thread's own copy.
        std::array<ChainEntry, maximumEntries> table {};
        int tableCount = 0;
        bool tableOn = false;
        std::uint32_t tableSequence = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainHandOver)
    };
}
