#include "patterns/EvenHits.h"

#include <algorithm>
#include <array>

namespace ORB
{
    namespace EvenHits
    {
        namespace
        {
            constexpr int maximumLength = 16;

            /** A run of steps built by the grouping: its gates (bit 0 first) and its size. */
            struct Group
            {
                int gates = 0, size = 0;
            };

            /** The run of a followed by the run of b. */
            Group joined (Group a, Group b) noexcept
            {
                return { a.gates | (b.gates << a.size), a.size + b.size };
            }

            /** Bjorklund's grouping: hits and rests start as runs of one step; as long
                as more than one run is left over, each leading run takes a left-over
                run after it, and the leading runs without a partner become the new
                left-overs. What remains, read in order, is the rhythm. */
            int bjorklund (int hits, int length) noexcept
            {
                std::array<Group, maximumLength> leading {}, leftOver {};
                auto numLeading = hits;
                auto numLeftOver = length - hits;

                for (int i = 0; i < numLeading; ++i)
                    leading[(size_t) i] = { 1, 1 };
                for (int i = 0; i < numLeftOver; ++i)
                    leftOver[(size_t) i] = { 0, 1 };

                while (numLeftOver > 1 && numLeading > 0)
                {
                    const auto paired = std::min (numLeading, numLeftOver);
                    std::array<Group, maximumLength> remaining {};
                    auto numRemaining = 0;

                    // The runs that found no partner, from whichever side had more.
                    if (numLeading > paired)
                        for (int i = paired; i < numLeading; ++i)
                            remaining[(size_t) numRemaining++] = leading[(size_t) i];
                    else
                        for (int i = paired; i < numLeftOver; ++i)
                            remaining[(size_t) numRemaining++] = leftOver[(size_t) i];

                    for (int i = 0; i < paired; ++i)
                        leading[(size_t) i] = joined (leading[(size_t) i], leftOver[(size_t) i]);

                    numLeading = paired;
                    leftOver = remaining;
                    numLeftOver = numRemaining;
                }

                Group rhythm;
                for (int i = 0; i < numLeading; ++i)
                    rhythm = joined (rhythm, leading[(size_t) i]);
                for (int i = 0; i < numLeftOver; ++i)
                    rhythm = joined (rhythm, leftOver[(size_t) i]);
                return rhythm.gates;
            }

            int stepsUpTo (int length) noexcept
            {
                return (1 << length) - 1;
            }
        }

        int mask (int hits, int length, int rotation) noexcept
        {
            const auto n = std::clamp (length, 1, maximumLength);
            const auto k = std::clamp (hits, 0, n);
            const auto r = ((rotation % n) + n) % n;

            const auto rhythm = bjorklund (k, n);

            // Later by r steps: step i goes to step i + r, the last r wrap to the front.
            return ((rhythm << r) | (rhythm >> (n - r))) & stepsUpTo (n);
        }

        int applyTo (int trackMask, int hits, int length, int rotation) noexcept
        {
            const auto n = std::clamp (length, 1, maximumLength);
            return (trackMask & ~stepsUpTo (n) & stepsUpTo (maximumLength)) | mask (hits, n, rotation);
        }
    }
}
