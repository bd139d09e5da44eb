#include "plugin/TrackSequencer.h"

#include <cmath>

namespace
{
    /** Steps per whole note for each track speed 1..10. */
    constexpr float rateTable[] = { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f };

    /** How close to a window or step edge the fast phase must come before it is
        recomputed exactly; far above the fast path's rounding error, far below a sample. */
    constexpr double edgeTolerance = 1.0e-9;
}

TrackSequencer::TrackSequencer() : skipRandom (juce::Random::getSystemRandom().nextInt64()) {}

float TrackSequencer::stepLengthForSpeed (int speed) noexcept
{
    return 4.0f / rateTable[juce::jlimit (1, 10, speed) - 1];
}

void TrackSequencer::bind (DrumVoiceBase* voiceToPlay, const double* positionsToRead) noexcept
{
    voice = voiceToPlay;
    positions = positionsToRead;
    currentStep.store (-1, std::memory_order_relaxed);
}

void TrackSequencer::bindPattern (const PatternBank::TrackSlices& newSlices) noexcept
{
    slices = newSlices;
}

double TrackSequencer::phaseInStep (double position, double stepLength, double quotient) noexcept
{
    // p - floor(p / L) * L equals fmod(p, L) up to rounding; near an edge, where
    // rounding could move a trigger by a sample, the exact remainder decides.
    auto phase = position - std::floor (quotient) * stepLength;

    if (phase < edgeTolerance || phase > stepLength - edgeTolerance)
    {
        phase = std::fmod (position, stepLength);
        if (phase < 0.0)
            phase += stepLength;
    }

    return phase;
}

void TrackSequencer::processSample (int sampleIndex, bool transportRunning) noexcept
{
    if (voice == nullptr || positions == nullptr || slices.modulation == nullptr || sources.speed == nullptr)
        return;

    const auto stepLength = (double) stepLengthForSpeed (sources.speed->get());
    const auto length = juce::jlimit (1, 16, sources.length->get());
    const auto position = positions[sampleIndex];

    // Step index: the whole steps since position 0, wrapped to the track length.
    // A non-negative remainder keeps count-ins and pre-rolls inside the track.
    const auto quotient = position / stepLength;
    auto step = (int) ((juce::int64) std::floor (quotient) % length);
    if (step < 0)
        step += length;

    // Step holders span 0..1, so their plain value is their normalised value.
    const auto delay = slices.stepTimes[step]->get();
    const auto windowStart = (double) (float) ((double) (delay * (float) stepLength) * latestTrigger);

    if (! transportRunning)
    {
        currentStep.store (step, std::memory_order_relaxed);
    }
    else
    {
        auto phase = phaseInStep (position, stepLength, quotient);

        if (std::abs (phase - windowStart) < edgeTolerance || std::abs (phase - (windowStart + windowWidth)) < edgeTolerance)
        {
            phase = std::fmod (position, stepLength);
            if (phase < 0.0)
                phase += stepLength;
        }

        if (windowStart <= phase && phase <= windowStart + windowWidth)
        {
            if (! triggerLatch)
            {
                currentStep.store (step, std::memory_order_relaxed);
                triggerLatch = true;

                const auto mask = sources.mask->get() & 0xffff;
                if ((mask >> step) & 1)
                    if (skipRandom.nextFloat() >= slices.stepSkips[step]->get())
                        voice->trigger (slices.modulation + step * VoiceParams::count);
            }
        }
        else
        {
            triggerLatch = false;
        }
    }

    const auto target = sources.toggle->get() ? 1.0f : 0.0f;
    if (onOffGain != target)
        onOffGain = target * 0.026f + onOffGain * 0.974f;

    if (! voice->isFinished())
        voice->renderSample (onOffGain);
}
