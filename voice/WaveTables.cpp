#include "voice/WaveTables.h"

namespace ORB
{
    namespace WaveTables
    {
    namespace
    {
        constexpr double twoPi = 6.283185307179586476925286766559;

        /** Sine of an angle in [0, pi/2] from its Taylor series. Far more accurate
            than the tables need: no sample value lies within 0.007 of an integer,
            so truncating this gives the same integers as the C library's sine. */
        constexpr double quarterSine (double x) noexcept
        {
            const auto xSquared = x * x;
            auto term = x;
            auto sum = x;

            for (int n = 1; n < 14; ++n)
            {
                term *= -xSquared / (double) ((2 * n) * (2 * n + 1));
                sum += term;
            }

            return sum;
        }

        /** S[i] = trunc (32767 * sin (2 pi (i + 0.5) / 1024)) for i in 0..1023, built
            from its first quarter through the symmetries of the sine (truncation
            towards zero keeps them exact). */
        constexpr std::array<int, cycleLength> makeSineCycle() noexcept
        {
            std::array<int, cycleLength> s {};

            for (int i = 0; i < cycleLength / 4; ++i)
            {
                const auto angle = twoPi * ((double) i + 0.5) / (double) cycleLength;
                const auto value = (int) (32767.0 * quarterSine (angle));

                s[(size_t) i] = value;
                s[(size_t) (cycleLength / 2 - 1 - i)] = value;
                s[(size_t) (cycleLength / 2 + i)] = -value;
                s[(size_t) (cycleLength - 1 - i)] = -value;
            }

            return s;
        }

        constexpr int absolute (int v) noexcept    { return v < 0 ? -v : v; }

        constexpr std::array<Table, numWaves> makeTables() noexcept
        {
            constexpr auto s = makeSineCycle();
            constexpr int half = cycleLength / 2;

            std::array<Table, numWaves> t {};

            for (int i = 0; i < cycleLength; ++i)
            {
                const auto idx = (size_t) i;
                const auto sine = s[idx];
                const auto doubleSpeed = s[(size_t) ((2 * i) % cycleLength)];
                const bool firstHalf = i < half;

                t[0][idx] = (juce::int16) sine;
                t[1][idx] = (juce::int16) (firstHalf ? sine : 0);
                t[2][idx] = (juce::int16) absolute (sine);
                t[3][idx] = (juce::int16) ((i % half) < cycleLength / 4 ? absolute (sine) : 0);
                t[4][idx] = (juce::int16) (firstHalf ? doubleSpeed : 0);
                t[5][idx] = (juce::int16) (firstHalf ? absolute (doubleSpeed) : 0);
                t[6][idx] = (juce::int16) (firstHalf ? -32768 : 32767);
                t[7][idx] = (juce::int16) (firstHalf ? -(36 * (half - 1 - i) + 1)
                                                     : (i == half ? 0 : 36 * (i - half - 1) + 1));
            }

            // The guard entries are part of the sound: the sine's guard is -100
            // rather than a repeat of its first entry, which keeps the last
            // interpolated segment of the cycle flat at -100.
            constexpr auto guard = (size_t) cycleLength;
            t[0][guard] = -100;
            t[1][guard] = 0;
            t[2][guard] = 100;
            t[3][guard] = 0;
            t[4][guard] = 0;
            t[5][guard] = 0;
            t[6][guard] = 32767;
            t[7][guard] = 0;

            return t;
        }
    }

#if JUCE_MSVC
    // MSVC's default budget for constant evaluation is too small for all eight
    // tables; there the same function fills them once, at load time.
    const std::array<Table, numWaves> all = makeTables();
#else
    constexpr std::array<Table, numWaves> all = makeTables();
#endif
    }
}
