#pragma once

#include "engine/TransportReader.h"

namespace ORB
{
    /** Where the song is, block by block, for the step clocks: the host's transport as
        the processor has read it, or a transport of the engine's user's own that may
        follow a MIDI clock.

        The engine calls it on the audio thread only: beginBlock first, then
        handleMidi for each MIDI message of the block at its sample (before the message
        goes anywhere else), and endBlock last; whoever hands it to the engine prepares
        it and tells it of skipped samples. None of the calls may allocate or wait.
    */
    class SongPosition
    {
    public:
        virtual ~SongPosition() = default;

        /** Before the first block at a rate (0 for a rate that is not valid), while no
            block runs. */
        virtual void prepare (double sampleRate) noexcept { juce::ignoreUnused (sampleRate); }

        /** The block's transport from its first sample on. */
        virtual TransportReader::Block beginBlock (int numSamples) noexcept = 0;

        /** A MIDI message at a sample of the block. A source that takes it (a clock
            message) sets `block` to the transport from that sample to the end of the
            block and returns true; the message then goes nowhere else. */
        virtual bool handleMidi (const juce::uint8* data, int numBytes, int sampleIndex, TransportReader::Block& block) noexcept
        {
            juce::ignoreUnused (data, numBytes, sampleIndex, block);
            return false;
        }

        /** The block's last sample has been rendered. */
        virtual void endBlock (int numSamples) noexcept { juce::ignoreUnused (numSamples); }

        /** Samples that went by without a block (cycles the audio device skipped), told
            before the next block. */
        virtual void skip (int numSamples) noexcept { juce::ignoreUnused (numSamples); }
    };
}
