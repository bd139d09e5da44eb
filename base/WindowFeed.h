#pragma once

#include "base/SequencerParameters.h"

#include <array>
#include <atomic>

namespace ORB
{
    /** What the window follows, published by the threads that change it.

        The audio thread sets patternSwitched after a pattern switch and stores each
        track's current step (-1: none) after every block; a state restore, on
        whichever thread the host calls it, sets stateRestored. The window's timer reads
        the steps, and takes each flag down with an exchange before it acts on it, so a
        flag raised again meanwhile waits for the next tick. Nothing else reads them.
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
    };
}
