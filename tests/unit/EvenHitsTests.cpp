// Hits spread as evenly as they can be: a few rhythms written out by hand, and
// every hits/length/rotation against what "as evenly as can be" means.

#include "patterns/EvenHits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ORB;

namespace
{
    /** A mask over its first length steps, as a person writes it: "x..x..x.". */
    std::string written (int mask, int length)
    {
        std::string steps;
        for (int i = 0; i < length; ++i)
            steps += ((mask >> i) & 1) != 0 ? 'x' : '.';
        return steps;
    }

    std::vector<int> hitSteps (int mask, int length)
    {
        std::vector<int> steps;
        for (int i = 0; i < length; ++i)
            if (((mask >> i) & 1) != 0)
                steps.push_back (i);
        return steps;
    }

    /** Maximally even: for every span of j hits (j = 1..k), the steps it covers are
        floor(j * n / k) or ceil(j * n / k), going round the track's end. With j = 1
        this is "the gaps take at most two values a step apart"; the larger spans
        rule out the uneven orders of those gaps. */
    ::testing::AssertionResult isMaximallyEven (int mask, int length)
    {
        const auto hits = hitSteps (mask, length);
        const auto k = (int) hits.size();

        for (int span = 1; span <= k; ++span)
        {
            const auto shortest = span * length / k;
            const auto longest = (span * length + k - 1) / k;

            for (int i = 0; i < k; ++i)
            {
                const auto to = i + span;
                const auto covered = hits[(size_t) (to % k)] + (to / k) * length - hits[(size_t) i];

                if (covered < shortest || covered > longest)
                    return ::testing::AssertionFailure() << written (mask, length) << ": " << span << " hits from step " << hits[(size_t) i] + 1
                                                         << " cover " << covered << " steps, not " << shortest << ".." << longest;
            }
        }

        return ::testing::AssertionSuccess();
    }
}

TEST (EvenHits, RhythmsWrittenOutByHand)
{
    struct Case
    {
        int hits, length, rotation;
        const char* steps;
    };

    const Case cases[] = {
        { 3, 8, 0, "x..x..x." }, // tresillo
        { 5, 8, 0, "x.xx.xx." }, // cinquillo
        { 7, 16, 0, "x..x.x.x..x.x.x." },
        { 4, 12, 0, "x..x..x..x.." },
        { 4, 16, 0, "x...x...x...x..." }, // four on the floor
        { 2, 5, 0, "x.x.." },
        { 3, 8, 1, ".x..x..x" },  // one step later
        { 3, 8, 2, "x.x..x.." },  // the last hit wraps to step 1
        { 3, 8, 7, "..x..x.x" },  // seven later is one earlier
        { 3, 8, -1, "..x..x.x" }, // a negative rotation moves earlier
        { 5, 8, 3, "xx.x.xx." },
        { 7, 16, 16, "x..x.x.x..x.x.x." }, // a whole turn
        { 0, 8, 3, "........" },
        { 8, 8, 5, "xxxxxxxx" },
        { 1, 1, 0, "x" },
        { 0, 16, 0, "................" },
        { 16, 16, 0, "xxxxxxxxxxxxxxxx" },
        { 9, 8, 0, "xxxxxxxx" }, // more hits than steps: every step
        { -2, 4, 0, "...." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (written (EvenHits::mask (c.hits, c.length, c.rotation), c.length), c.steps)
            << c.hits << " of " << c.length << " rotated " << c.rotation;
}

TEST (EvenHits, EveryHitsLengthAndRotationIsMaximallyEvenWithStepOneUnrotatedAndRotationAsAShift)
{
    for (int n = 1; n <= 16; ++n)
    {
        for (int k = 0; k <= n; ++k)
        {
            const auto unrotated = EvenHits::mask (k, n, 0);

            SCOPED_TRACE (std::to_string (k) + " of " + std::to_string (n));
            EXPECT_EQ (unrotated & ~((1 << n) - 1), 0) << "nothing beyond the length";
            EXPECT_EQ ((unrotated & 1) != 0, k > 0) << "the unrotated rhythm starts on step 1";

            for (int r = 0; r < n; ++r)
            {
                const auto rotated = EvenHits::mask (k, n, r);

                ASSERT_EQ (hitSteps (rotated, n).size(), (size_t) k) << "rotated " << r;
                ASSERT_TRUE (isMaximallyEven (rotated, n)) << "rotated " << r;

                // Step i of the rhythm is step i + r of the rotated one.
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (((rotated >> ((i + r) % n)) & 1), ((unrotated >> i) & 1)) << "rotated " << r << ", step " << i + 1;

                EXPECT_EQ (EvenHits::mask (k, n, r - n), rotated) << "a rotation counts modulo the length";
            }
        }
    }
}

TEST (EvenHits, TheMaximalEvennessCheckRejectsAnUnevenOrderOfEvenGaps)
{
    // Gaps 3,3,2,2,2,2,2 over 16 steps: two gap sizes a step apart, yet the two long
    // gaps side by side span 6 steps where two gaps span 4 or 5.
    const auto uneven = 0b0101010101001001;
    EXPECT_FALSE (isMaximallyEven (uneven, 16));
    EXPECT_TRUE (isMaximallyEven (EvenHits::mask (7, 16, 0), 16));
}

TEST (EvenHits, LaidOnATrackTheStepsBeyondItsLengthKeepTheirGates)
{
    struct Case
    {
        int trackMask, hits, length, rotation, expected;
    };

    const Case cases[] = {
        { 0xffff, 3, 8, 0, 0xff00 | 0b01001001 }, // steps 9..16 stay on
        { 0x0000, 3, 8, 0, 0b01001001 },
        { 0b10100000000, 2, 4, 1, 0b10100001010 }, // steps 9 and 11 stay, steps 1..4 are set
        { 0xffff, 0, 16, 0, 0 },                   // the whole track cleared
        { 0x5555, 16, 16, 0, 0xffff },
        { 0x1235, 0, 1, 0, 0x1234 }, // only step 1 is the track's
    };

    for (const auto& c : cases)
        EXPECT_EQ (EvenHits::applyTo (c.trackMask, c.hits, c.length, c.rotation), c.expected)
            << c.hits << " of " << c.length << " on " << written (c.trackMask, 16);
}
