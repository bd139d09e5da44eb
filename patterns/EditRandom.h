#pragma once

#include <cstdint>

namespace ORB
{
    /** The generator behind the randomise buttons: uniform 15-bit integers (0..32767),
        seeded from the clock when a processor is created. Message thread only; the
        audio thread's skip draws use a generator of their own.
    */
    class EditRandom
    {
    public:
        explicit EditRandom (std::uint32_t seed) noexcept : state (seed) {}

        /** Uniform in 0..32767. */
        int next15() noexcept
        {
            // A linear congruential step; the high bits are the well-mixed ones.
            state = state * 214013u + 2531011u;
            return (int) ((state >> 16) & 0x7fffu);
        }

        /** Uniform in 0..65535: two draws, so every one of the 16 steps can come on. */
        int nextMask() noexcept
        {
            const auto high = next15() & 0xff;
            const auto low = next15() & 0xff;
            return (high << 8) | low;
        }

        /** An amount 0..1 in 32768 levels, both ends reachable. */
        float nextAmount() noexcept
        {
            return (float) next15() / 32767.0f;
        }

    private:
        std::uint32_t state;
    };
}
