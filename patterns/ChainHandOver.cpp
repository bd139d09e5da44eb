/*
 * Passes a pattern chain from the thread that edits it to the audio thread through atomics framed
 * by a sequence number. publish writes the words, follow copies them into the table if the number
 * held still, and patternAtBar reads that table alone, so follow has to run before a new chain is
 * heard.
 */
#include "patterns/ChainHandOver.h"

#include "base/HandOverPoints.h"

namespace ORB
{
    std::uint32_t ChainHandOver::pack (const ChainEntry& entry) noexcept
    {
        // Pattern in the low byte, bars in the next: pattern 2 for 4 bars packs to 0x0402. Both
        // must lie in 0..255, as higher bits are cut off.
        return (std::uint32_t) (entry.pattern & 0xff) | ((std::uint32_t) (entry.bars & 0xff) << 8);
    }

    ChainEntry ChainHandOver::unpack (std::uint32_t word) noexcept
    {
        return { (int) (word & 0xff), (int) ((word >> 8) & 0xff) };
    }

    void ChainHandOver::publish (const std::vector<ChainEntry>& entries, bool on) noexcept
    {
        // Odd while the words change: a reader that sees it, or sees it move, keeps
        // the chain it had.
        const auto start = sequence.load (std::memory_order_relaxed);
        sequence.store (start + 1, std::memory_order_relaxed);
        // Keeps the odd number ahead of the words: a reader that gets a new word also finds the
        // number moved when it checks again.
        std::atomic_thread_fence (std::memory_order_release);

        const auto count = (int) juce::jmin (entries.size(), (size_t) maximumEntries);
        for (int i = 0; i < count; ++i)
        {
            packed[(size_t) i].store (pack (entries[(size_t) i]), std::memory_order_relaxed);

            // Between the words: a reader here would see the first entry new and the
            // others old.
            if (i == 0)
                HandOverPoints::reached ("pattern chain: publishing");
        }

        publishedCount.store (count, std::memory_order_relaxed);
        publishedOn.store (on, std::memory_order_relaxed);
        sequence.store (start + 2, std::memory_order_release);

        HandOverPoints::reached ("pattern chain: published");
    }

    bool ChainHandOver::follow() noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        // Both numbers start at 0, so nothing is taken up before the first publication.
        if (before == tableSequence || (before & 1) != 0)
            return false;

        std::array<ChainEntry, maximumEntries> copy;
        const auto count = juce::jlimit (0, maximumEntries, publishedCount.load (std::memory_order_relaxed));
        for (int i = 0; i < count; ++i)
            copy[(size_t) i] = unpack (packed[(size_t) i].load (std::memory_order_relaxed));
        const auto on = publishedOn.load (std::memory_order_relaxed);

        // Keeps the word reads above from sliding past the second look at the number, which would
        // let a mixed copy through.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != before)
            return false;

        table = copy;
        tableCount = count;
        tableOn = on;
        tableSequence = before;
        return true;
    }

    int ChainHandOver::patternAtBar (juce::int64 bar) const noexcept
    {
        if (! tableOn)
            return -1;

        return locateInChain (table.data(), tableCount, bar).pattern;
    }
}
