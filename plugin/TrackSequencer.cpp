#include "plugin/TrackSequencer.h"

#include <cmath>

namespace
{
    /** Steps per whole note for each track speed 1..10. */
    constexpr float rateTable[] = { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f };

    /** How close to a window or step edge the fast phase must come before it is
        recomputed exactly; far above the fast path's rounding error, far below a sample. */
    constexpr double edgeTolerance = 1.0e-9;

    template <size_t count, typename Function>
    constexpr std::array<double, count> tableOf (Function f)
    {
        std::array<double, count> table {};
        for (size_t i = 0; i < count; ++i)
            table[i] = f (i);
        return table;
    }

    const auto inverseStepLengths = tableOf<10> ([] (size_t i) { return 1.0 / (double) (4.0f / rateTable[i]); });
    const auto inverseLengths = tableOf<17> ([] (size_t i) { return i == 0 ? 0.0 : 1.0 / (double) i; });
}

TrackSequencer::TrackSequencer() : skipRandom (juce::Random::getSystemRandom().nextInt64()) {}

float TrackSequencer::stepLengthForSpeed (int speed) noexcept
{
    return 4.0f / rateTable[juce::jlimit (1, 10, speed) - 1];
}

void TrackSequencer::bind (DrumVoiceBase* voiceToPlay, const double* positionsToRead) noexcept
{
    located = {};
    voice = voiceToPlay;
    positions = positionsToRead;
    currentStep.store (-1, std::memory_order_relaxed);
}

void TrackSequencer::bindPattern (const PatternBank::TrackSlices& newSlices) noexcept
{
    slices = newSlices;
}

void TrackSequencer::locateStep (double position, int speedIndex, int length) noexcept
{
    const auto stepLength = (double) (4.0f / rateTable[speedIndex]);

    // Whole steps since position 0: floor (p / L), computed with a multiplication
    // except where rounding could put it on the wrong side of a step boundary.
    auto quotient = position * inverseStepLengths[(size_t) speedIndex];
    auto wholeSteps = std::floor (quotient);
    if (quotient - wholeSteps < edgeTolerance || wholeSteps + 1.0 - quotient < edgeTolerance)
        wholeSteps = std::floor (position / stepLength);

    // Wrapped to the track length with a non-negative remainder, so count-ins and
    // pre-rolls stay inside the track.
    auto wrapped = wholeSteps - length * std::floor (wholeSteps * inverseLengths[(size_t) length]);
    if (wrapped >= length) wrapped -= length;
    if (wrapped < 0.0)     wrapped += length;

    located = { true, speedIndex, length, (int) wrapped, wholeSteps * stepLength, stepLength };
}

void TrackSequencer::processSample (int sampleIndex, bool transportRunning) noexcept
{
    if (voice == nullptr || positions == nullptr || slices.modulation == nullptr || sources.speed == nullptr)
        return;

    const auto speedIndex = juce::jlimit (1, 10, sources.speed->get()) - 1;
    const auto length = juce::jlimit (1, 16, sources.length->get());
    const auto position = positions[sampleIndex];

    // The step found for an earlier sample holds as long as speed and length are
    // unchanged and the position stays clearly inside that step; only then is the
    // division skipped. Any jump out of the step is caught by the same test.
    auto phase = position - located.stepStart;
    if (! located.valid || located.speedIndex != speedIndex || located.length != length
        || ! (phase >= edgeTolerance && phase <= located.stepLength - edgeTolerance))
    {
        locateStep (position, speedIndex, length);
        phase = position - located.stepStart;
    }

    const auto step = located.step;
    const auto stepLength = located.stepLength;

    // Step holders span 0..1, so their plain value is their normalised value.
    const auto delay = slices.stepTimes[step]->get();
    const auto windowStart = (double) (float) ((double) (delay * (float) stepLength) * latestTrigger);

    if (! transportRunning)
    {
        currentStep.store (step, std::memory_order_relaxed);
    }
    else
    {
        // position - step start equals fmod (p, L) up to rounding; near an edge of
        // the window or the step, where rounding could move a trigger by a sample,
        // the exact remainder decides.
        if (phase < edgeTolerance || phase > stepLength - edgeTolerance
            || std::abs (phase - windowStart) < edgeTolerance
            || std::abs (phase - (windowStart + windowWidth)) < edgeTolerance)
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
