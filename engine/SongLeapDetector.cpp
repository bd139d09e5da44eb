/*
 * Judges each position against the one the previous call stored, then stores it, running or not,
 * for the next.
 */
#include "engine/SongLeapDetector.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    bool SongLeapDetector::follow (bool running, double position, double quarterNotesPerSample, juce::int64 sample) noexcept
    {
        bool leapt = false;

        if (running && wasRunning)
        {
            // Rounding grows with the position, so beyond 1 the tolerance does too.
            const auto tolerance = 1.0e-9 * std::max (1.0, std::abs (position));
            // The faster of both speeds counts, so a tempo change alone is no leap: 100 samples at
            // 0.001 allow 0.2 quarter notes.
            const auto furthest = lastPosition + 2.0 * (double) (sample - lastSample) * std::max (quarterNotesPerSample, lastQuarterNotesPerSample);
            leapt = position < lastPosition - tolerance || position > furthest + tolerance;
        }

        wasRunning = running;
        lastPosition = position;
        lastQuarterNotesPerSample = quarterNotesPerSample;
        lastSample = sample;
        return leapt;
    }
}
