/*
 * Compares each period's frame time with the one expected and reports a gap only if it is still
 * there on the following call, so a late period made up for by an early one counts as nothing.
 */
#include "standalone/SkippedFrames.h"

namespace ORB
{
    int SkippedFrames::next (std::uint32_t frame, int numFrames) noexcept
    {
        // Frame times wrap around at 2^32: the difference is taken in that ring.
        if (started)
            behind += (std::int32_t) (frame - expectedFrame);

        started = true;
        expectedFrame = frame + (std::uint32_t) numFrames;

        // A jump larger than maxFrames either way is forgotten, not reported.
        if (behind > maxFrames || behind < -maxFrames)
            behind = 0;

        int skipped = 0;
        if (behind > 0 && wasBehind)
        {
            skipped = (int) behind;
            behind = 0;
        }

        wasBehind = behind > 0;
        return skipped;
    }

    void SkippedFrames::reset() noexcept
    {
        *this = {};
    }
}
