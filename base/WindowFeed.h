#pragma once

#include "base/SequencerParameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace ORB
{
    /** What the window follows, published by the threads that change it.

        The audio thread sets patternSwitched after a pattern switch and stores each
        track's current step (-1: none) and the bar the song is in (noBar while the
        transport stands) after every block; a state restore, on whichever thread the
        host calls it, sets stateRestored. The window's timer reads the steps and the
        bar, and takes each flag down with an exchange before it acts on it, so a flag
        raised again meanwhile waits for the next tick. Nothing else reads them.
    */
    struct WindowFeed
    {
        WindowFeed() noexcept
        {
            for (auto& step : currentSteps)
                step.store (-1);
        }

        std::atomic<bool> patternSwitched { false };
        std::atomic<bool> stateRestored { false };
        std::array<std::atomic<int>, Sequencer::numTracks> currentSteps;

        // The bar of the song at the block's last sample while the transport runs
        // (bar 0 begins at song position 0; a pre-roll is negative). The window lights
        // the chain's entry for it by the chain's own rule.
        static constexpr std::int64_t noBar = std::numeric_limits<std::int64_t>::min();
        std::atomic<std::int64_t> playingBar { noBar };
    };
}
