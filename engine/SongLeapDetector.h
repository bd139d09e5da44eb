#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** Tells where a running song position leaps: a host's loop or a relocation. A
        MIDI clock's song position may wait, or glide at up to twice its tempo, so only
        a move backwards or forwards by more than twice what the time gone by moves it
        is a leap. A start of the transport is none (the position was not running).

        Audio thread only; follow is told the transport at samples that never go back.
    */
    class SongLeapDetector
    {
    public:
        /** The transport at a sample (counted on from any first one): whether it runs,
            its position and speed there. Returns whether the song leapt to it from the
            last sample told, both running. */
        bool follow (bool running, double position, double quarterNotesPerSample, juce::int64 sample) noexcept;

        /** The speed last told. */
        double getLastQuarterNotesPerSample() const noexcept { return lastQuarterNotesPerSample; }

    private:
        bool wasRunning = false;
        double lastPosition = 0.0, lastQuarterNotesPerSample = 0.0;
        juce::int64 lastSample = 0;
    };
}
