// The audio path on its own: the engine driven as the processor drives it, but
// without a processor, a parameter tree or the plug-in framework.

#include "support/EngineRig.h"

#include <gtest/gtest.h>

using namespace ORB;
using ORB::EngineTest::EngineRig;

TEST (DrumEngine, PlaysItsTracksOnTheSongsGridWithoutAProcessor)
{
    // Track 1 on step 1 of 16 (a hit every bar), track 3 on every step at "x2".
    for (const auto blockSize : { 512, 2048, 37 })
    {
        SCOPED_TRACE (blockSize);
        EngineRig rig;
        rig.tracks[0].mask.store (1.0f);
        rig.tracks[2].mask.store (65535.0f);
        rig.tracks[2].speed.store (5.0f);

        const auto hits = rig.play (2 * 96000, blockSize);

        // Each hit within the first samples of its step (the TrackSequencer's window).
        const auto onGrid = [] (const std::vector<int>& found, int spacing, size_t count) {
            if (found.size() != count)
                return false;

            for (size_t n = 0; n < found.size(); ++n)
                if (found[n] < (int) n * spacing || found[n] > (int) n * spacing + 24)
                    return false;

            return true;
        };

        EXPECT_TRUE (onGrid (hits[0], 96000, 2)) << "a hit a bar: 96000 samples at 120 BPM";
        EXPECT_TRUE (onGrid (hits[2], 12000, 16)) << "eighths for two bars";

        for (const auto v : { 1, 3, 4, 5 })
            EXPECT_TRUE (hits[(size_t) v].empty()) << "voice " << v + 1;

        // The steps the window would mark, and the main mix of the voices.
        EXPECT_EQ (rig.feed.currentSteps[0].load(), 15);
        EXPECT_NE (rig.channels[0][100], 0.0f);
    }
}
