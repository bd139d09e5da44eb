#pragma once

#include <cstdint>

namespace ORB
{
    /** Frames an audio server let pass without calling its client, worked out from the
        frame time each period starts at (JACK's jack_last_frame_time).

        A server that skips a client's cycles (an xrun) starts its next period later than
        the last one ended. But a period that merely comes late, after the server has
        moved on, is labelled with the next cycle's frame, and the period after it with
        that same frame again: a jump forward undone at once is no skip. So a jump counts
        only once the period after it confirms it, and a frame seen twice leaves the
        song ahead, to be set against the next jump. A jump of more than maxFrames is a
        server that stood still (freewheeling ended, a new session) and counts as none.

        One thread (the audio device's) only.
    */
    class SkippedFrames
    {
    public:
        static constexpr std::int64_t maxFrames = 48000 * 60;

        /** The period about to be played starts at `frame` and lasts numFrames; returns
            the frames to count as gone by before it (0 mostly). */
        int next (std::uint32_t frame, int numFrames) noexcept;

        /** Forgets the periods seen so far (the device starts anew). */
        void reset() noexcept;

    private:
        std::uint32_t expectedFrame = 0;
        bool started = false;
        std::int64_t behind = 0; // frames the song is behind the server; negative: ahead
        bool wasBehind = false;
    };
}
