#include "plugin/TrackSequencer.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        constexpr auto& rateTable = Sequencer::stepsPerWholeNote;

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

    void TrackSequencer::bind (DrumVoiceBase* voiceToPlay, const double* positionsToRead) noexcept
    {
        located = {};
        voice = voiceToPlay;
        positions = positionsToRead;
        currentStep.store (-1, std::memory_order_relaxed);
    }

    void TrackSequencer::bindPattern (const TrackStepValues& newSlices) noexcept
    {
        slices = newSlices;
    }

    void TrackSequencer::locateStep (double position, int speedIndex, int length) noexcept
    {
        const auto stepLength = (double) (4.0f / rateTable[(size_t) speedIndex]);

        // Whole steps since position 0: floor (p / L), computed with a multiplication
        // except where rounding could put it on the wrong side of a step boundary.
        auto quotient = position * inverseStepLengths[(size_t) speedIndex];
        auto wholeSteps = std::floor (quotient);
        if (quotient - wholeSteps < edgeTolerance || wholeSteps + 1.0 - quotient < edgeTolerance)
            wholeSteps = std::floor (position / stepLength);

        // Wrapped to the track length with a non-negative remainder, so count-ins and
        // pre-rolls stay inside the track.
        auto wrapped = wholeSteps - length * std::floor (wholeSteps * inverseLengths[(size_t) length]);
        if (wrapped >= length)
            wrapped -= length;
        if (wrapped < 0.0)
            wrapped += length;

        located = { true, speedIndex, length, (int) wrapped, wholeSteps * stepLength, stepLength, wholeSteps };
    }

    bool TrackSequencer::isBound() const noexcept
    {
        return voice != nullptr && positions != nullptr && slices.modulation != nullptr && sources.speed != nullptr;
    }

    int TrackSequencer::clockSample (int sampleIndex, int endIndex, Transport transport, double quarterNotesPerSample) noexcept
    {
        const auto untilEnd = juce::jmax (1, endIndex - sampleIndex);

        if (! isBound())
            return untilEnd;

        if (transport == Transport::unknown)
        {
            // Nowhere in the song: no step is playing, but MIDI-triggered hits ring on.
            currentStep.store (-1, std::memory_order_relaxed);
            located = {};
            latchedRepeat = noRepeat;
            return untilEnd;
        }

        const auto speedIndex = Sequencer::speed.clamp ((int) sources.speed->load (std::memory_order_relaxed)) - 1;
        const auto length = Sequencer::length.clamp ((int) sources.length->load (std::memory_order_relaxed));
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

        const auto delay = slices.stepTimes[step].load (std::memory_order_relaxed);
        const auto swing = slices.swing != nullptr ? slices.swing->load (std::memory_order_relaxed) : Sequencer::swing.defaultValue;
        const auto firstOpens = StepTiming::windowStart (delay, stepLength, swing, step);
        const auto repeats = slices.repeats != nullptr ? StepTiming::clampRepeats ((int) slices.repeats[step].load (std::memory_order_relaxed)) : 1;

        // The repeat whose window the phase has reached (the first before any has opened).
        const auto repeatAt = [&] (double atPhase) {
            return repeats == 1 || atPhase < firstOpens ? 0 : StepTiming::repeatAt (atPhase, firstOpens, stepLength, repeats);
        };

        auto repeat = repeatAt (phase);
        auto windowOpens = StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat);

        if (transport == Transport::stopped)
        {
            currentStep.store (step, std::memory_order_relaxed);
        }
        else
        {
            // position - step start equals fmod (p, L) up to rounding; near an edge of
            // a window or the step, where rounding could move a trigger by a sample,
            // the exact remainder decides.
            const auto nextOpens = repeat + 1 < repeats ? StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat + 1) : stepLength;
            if (phase < edgeTolerance || phase > stepLength - edgeTolerance
                || std::abs (phase - windowOpens) < edgeTolerance
                || std::abs (phase - (windowOpens + StepTiming::windowWidth)) < edgeTolerance
                || std::abs (phase - nextOpens) < edgeTolerance)
            {
                phase = std::fmod (position, stepLength);
                if (phase < 0.0)
                    phase += stepLength;

                repeat = repeatAt (phase);
                windowOpens = StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat);
            }

            if (windowOpens <= phase && phase <= windowOpens + StepTiming::windowWidth)
            {
                if (latchedRepeat != repeat)
                {
                    currentStep.store (step, std::memory_order_relaxed);
                    latchedRepeat = repeat;

                    // The step's first window decides for all its repeats (a skip skips
                    // the whole roll); a roll entered in its middle decides there.
                    if (repeat == 0 || ! decided.valid || decided.stepStart != located.stepStart)
                        decided = { true, located.stepStart, stepPlays (step) };

                    if (decided.plays)
                    {
                        lastHit = { step, repeat, slices.modulation + step * VoiceParams::count };
                        voice->trigger (lastHit.modulation);
                        hit = true;
                    }
                }
            }
            else
            {
                latchedRepeat = noRepeat;
            }
        }

        const auto nextEdge = phase < windowOpens ? windowOpens
                                                  : (repeat + 1 < repeats ? StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat + 1) : stepLength);
        return quietSamplesAfter (phase, windowOpens, nextEdge, stepLength, transport, quarterNotesPerSample, untilEnd);
    }

    bool TrackSequencer::stepPlays (int step) noexcept
    {
        const auto mask = (int) sources.mask->load (std::memory_order_relaxed) & Sequencer::mask.maximum;
        if (((mask >> step) & 1) == 0)
            return false;

        const auto condition = slices.conditions != nullptr ? (int) slices.conditions[step].load (std::memory_order_relaxed) : StepCondition::always;
        if (condition != StepCondition::always && ! StepCondition::plays (condition, passOfLocatedStep()))
            return false;

        return skipRandom.nextFloat() >= slices.stepSkips[step].load (std::memory_order_relaxed);
    }

    StepCondition::Pass TrackSequencer::passOfLocatedStep() const noexcept
    {
        // Passes count from the song's start by the track's own length, so any place
        // of the song plays the same however playback got there.
        const auto length = (double) located.length;
        StepCondition::Pass pass;
        pass.number = (long long) std::floor (located.wholeSteps / length);

        if (context != nullptr)
        {
            // The first pass: each step once, from the step the pattern started in.
            const auto startStep = std::floor ((context->patternStart + edgeTolerance) / located.stepLength);
            pass.first = located.wholeSteps >= startStep && located.wholeSteps < startStep + length;
            pass.fill = context->fill;
        }

        return pass;
    }

    int TrackSequencer::quietSamplesAfter (double phase, double windowOpens, double nextEdge, double stepLength, Transport transport,
                                           double quarterNotesPerSample, int untilEnd) noexcept
    {
        // A position that does not move changes nothing until the next block.
        if (! (quarterNotesPerSample > 0.0))
            return untilEnd;

        // Inside the trigger window every sample counts (the latch).
        const auto running = transport == Transport::running;
        if (running && windowOpens <= phase && phase <= windowOpens + StepTiming::windowWidth)
            return 1;

        // Otherwise nothing happens until a window opens or the step ends. Two
        // samples of margin cover the rounding of the positions, so the samples
        // near either edge are always worked out exactly, one by one.
        const auto edge = running ? nextEdge : stepLength;
        const auto room = (edge - phase) / quarterNotesPerSample - 2.0;

        if (! (room >= 1.0) || phase < edgeTolerance)
            return 1;

        return (int) juce::jmin ((double) untilEnd, 1.0 + std::floor (room));
    }

    std::optional<float> TrackSequencer::fadeRun (int numSamples, float* gains, int stride) noexcept
    {
        if (! isBound())
            return onOffGain;

        const auto target = sources.toggle->load (std::memory_order_relaxed) != 0.0f ? 1.0f : 0.0f;

        if (onOffGain == target)
            return target;

        for (int i = 0; i < numSamples; ++i)
        {
            if (onOffGain != target)
                onOffGain = target * 0.026f + onOffGain * 0.974f;

            gains[i * stride] = onOffGain;
        }

        return std::nullopt;
    }
}
