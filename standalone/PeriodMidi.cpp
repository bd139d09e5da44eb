/*
 * Keeps one device period's incoming and outgoing MIDI in fixed arrays, with event bytes packed
 * end to end and found by offset. The order is begin, add for the incoming events, then takeBlock
 * and sendBlock in turn for each rendered block. takeBlock moves a frame cursor through the period
 * and turns period frames into block samples; sendBlock turns them back using the start that
 * takeBlock left behind.
 */
#include "standalone/PeriodMidi.h"

namespace ORB
{

    void PeriodMidi::begin (int, int framesSkipped) noexcept
    {
        skipped = juce::jmax (0, framesSkipped);
        // Resetting the counters is enough to empty the arrays, since nothing reads past them.
        numEvents = usedBytes = numDropped = 0;
        taken = nextEvent = 0;
        numSent = usedSentBytes = numSentDropped = 0;
        lastBlockStart = 0;
    }

    bool PeriodMidi::add (int frame, const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes <= 0 || numEvents == maxEvents || usedBytes + numBytes > maxBytes)
        {
            ++numDropped;
            return false;
        }

        std::memcpy (bytes.data() + usedBytes, data, (size_t) numBytes);
        events[(size_t) numEvents++] = { juce::jmax (0, frame), usedBytes, numBytes };
        usedBytes += numBytes;
        return true;
    }

    const juce::MidiBuffer& PeriodMidi::takeBlock (int numSamples, const juce::MidiBuffer& block, juce::MidiBuffer& merged) noexcept
    {
        const auto end = taken + juce::jmax (0, numSamples);
        auto last = nextEvent;
        // Stops at the first event beyond the block, which is why add needs its events in time
        // order.
        while (last < numEvents && events[(size_t) last].frame < end)
            ++last;

        const auto* result = &block;

        if (last > nextEvent)
        {
            // The buffer stays within the room it was given; what would need more is
            // dropped, as growing it would allocate on the audio thread.
            const auto add = [this, &merged] (const juce::uint8* data, int numBytes, int sample) {
                if (merged.data.size() + bytesPerBufferedEvent + numBytes > mergedCapacity)
                {
                    ++numDropped;
                    return;
                }

                // addEvent keeps the buffer in time order, after events already at the same sample.
                merged.addEvent (data, numBytes, sample);
            };

            // Cleared before block is read, so merged must be a different buffer from block. The
            // block's own events go in first and so get the room first.
            merged.clear();
            for (const auto event : block)
                add (event.data, event.numBytes, event.samplePosition);

            for (auto i = nextEvent; i < last; ++i)
            {
                const auto& event = events[(size_t) i];
                // For example, after a first block of 256 frames, an event at frame 300 lands on
                // sample 44 of the second.
                add (bytes.data() + event.offset, event.numBytes, event.frame - taken);
            }

            result = &merged;
        }

        nextEvent = last;
        // Must be stored before taken moves on: sendBlock adds it to the samples of the block just
        // handed out.
        lastBlockStart = taken;
        taken = end;
        return *result;
    }

    void PeriodMidi::sendBlock (const juce::MidiBuffer& sent) noexcept
    {
        for (const auto event : sent)
        {
            if (numSent == maxEvents || usedSentBytes + event.numBytes > maxBytes)
            {
                ++numSentDropped;
                // Goes on rather than stopping, as a shorter event later in the buffer may still
                // fit.
                continue;
            }

            std::memcpy (sentBytes.data() + usedSentBytes, event.data, (size_t) event.numBytes);
            sentEvents[(size_t) numSent++] = { lastBlockStart + juce::jmax (0, event.samplePosition), usedSentBytes, event.numBytes };
            usedSentBytes += event.numBytes;
        }
    }
}
