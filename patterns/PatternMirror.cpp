#include "patterns/PatternMirror.h"
#include "base/HandOverPoints.h"

#include <thread>

namespace ORB
{
    bool PatternMirror::tryTake (int& mirrored) noexcept
    {
        auto current = state.load (std::memory_order_acquire);

        // A claim that starts at the same moment wins; the audio thread tries again in
        // a later block.
        if (current == heldByOtherThread || ! state.compare_exchange_strong (current, heldByAudioThread, std::memory_order_acq_rel))
            return false;

        mirrored = current;
        return true;
    }

    void PatternMirror::release (int pattern) noexcept
    {
        state.store (pattern, std::memory_order_release);
    }

    //==============================================================================
    PatternMirror::Claim::Claim (PatternMirror& m)
        : mirror (m)
    {
        mirror.claimLock.lock();

        if (mirror.claimDepth++ > 0)
            return;

        for (;;)
        {
            auto current = mirror.state.load (std::memory_order_acquire);

            // Only a switch of the audio thread can hold it now, and it is short.
            if (current == heldByAudioThread)
            {
                std::this_thread::yield();
                continue;
            }

            if (mirror.state.compare_exchange_weak (current, heldByOtherThread, std::memory_order_acq_rel))
            {
                mirror.claimedPattern = current;
                break;
            }
        }

        HandOverPoints::reached ("mirror held");
    }

    PatternMirror::Claim::~Claim()
    {
        const auto outermost = --mirror.claimDepth == 0;
        if (outermost)
            mirror.state.store (mirror.claimedPattern, std::memory_order_release);

        mirror.claimLock.unlock();

        if (outermost)
            HandOverPoints::reached ("mirror handed back");
    }
}
