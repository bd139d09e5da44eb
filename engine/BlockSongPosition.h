#pragma once

#include "engine/SongPosition.h"

namespace ORB
{
    /** A song position given block by block from outside: the host's transport as a
        TransportReader has read it, or a block a test makes. It takes no MIDI.

        Set and read on the audio thread (set before each block the engine plays).
    */
    class BlockSongPosition final : public SongPosition
    {
    public:
        void set (const TransportReader::Block& nextBlock) noexcept { block = nextBlock; }

        TransportReader::Block beginBlock (int) noexcept override { return block; }

    private:
        TransportReader::Block block;
    };
}
