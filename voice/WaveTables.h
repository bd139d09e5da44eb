#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace ORB
{
    /** The eight single-cycle wave tables shared by every operator of every voice.

        Each table holds one cycle in entries 0..1023 and a guard entry 1024 that is
        only read as the right neighbour of entry 1023 while interpolating. The
        tables are computed by the compiler (on MSVC once at load time) and are
        shared constant data: voices never build or copy them.

        Waves: 0 sine, 1 half sine, 2 rectified sine, 3 quarter pulses,
        4 double-speed sine (first half), 5 double-speed rectified sine (first half),
        6 square, 7 ramp.
    */
    namespace WaveTables
    {
        constexpr int numWaves = 8;
        constexpr int cycleLength = 1024;
        constexpr int tableLength = cycleLength + 1;

        using Table = std::array<juce::int16, (size_t) tableLength>;

        /** All eight tables, indexed by wave number. */
        extern const std::array<Table, (size_t) numWaves> all;

        /** The table of a wave; numbers outside 0..7 are clamped into that range. */
        inline const Table& get (int wave) noexcept
        {
            return all[(size_t) juce::jlimit (0, numWaves - 1, wave)];
        }
    }
}
