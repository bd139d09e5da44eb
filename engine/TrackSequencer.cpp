#include "engine/TrackSequencer.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        constexpr auto& rateTable = Sequencer::stepsPerWholeNote;

        /** fmod (p, L) as a non-negative remainder: exact, whatever the size of p. */
        double exactPhase (double position, double stepLength) noexcept
        {
            const auto phase = std::fmod (position, stepLength);
            return phase < 0.0 ? phase + stepLength : phase;
        }

        /** Passes of a track since the song's start as a count. A count too large for a
            long long keeps its remainder by every cycle a condition has (840 is a multiple
            of 2..8), which is all a condition reads of it. */
        long long passCount (double passes) noexcept
        {
            constexpr double largestExact = 0x1p62;
            return (long long) (std::abs (passes) < largestExact ? passes : std::fmod (passes, 840.0));
        }

        template <size_t count, typename Function>
        constexpr std::array<double, count> tableOf (Function f)
        {
            std::array<double, count> table {};
            for (size_t i = 0; i < count; ++i)
                table[i] = f (i);
            return table;
        }

        const auto inverseStepLengths = tableOf<10> ([] (size_t i) { return 1.0 / (double) (4.0f / rateTable[i]); });
    }

    TrackSequencer::TrackSequencer() : skipRandom (juce::Random::getSystemRandom().nextInt64()) {}

    void TrackSequencer::bind (DrumVoiceBase* voiceToPlay, const double* positionsToRead) noexcept
    {
        located = {};
        heldStill = {};
        voice = voiceToPlay;
        positions = positionsToRead;
        currentStep.store (-1, std::memory_order_relaxed);
    }

    void TrackSequencer::bindPattern (const TrackStepValues& newSlices) noexcept
    {
        slices = newSlices;

        // A roll's play or skip was decided by the pattern it began in: the new
        // pattern's step decides its remaining hits afresh, by its own gate,
        // condition and skip.
        decided = {};
    }

    bool TrackSequencer::locateStep (double position, int speedIndex, int length) noexcept
    {
        const auto stepLength = (double) (4.0f / rateTable[(size_t) speedIndex]);

        // Whole steps since position 0: floor (p / L), computed with a multiplication
        // except where rounding could put it on the wrong side of a step boundary.
        auto quotient = position * inverseStepLengths[(size_t) speedIndex];
        auto wholeSteps = std::floor (quotient);
        if (quotient - wholeSteps < edgeTolerance || wholeSteps + 1.0 - quotient < edgeTolerance)
            wholeSteps = std::floor (position / stepLength);

        // Not a number, an infinity, or a position so far out that its step count
        // overflows: there is no step to find.
        if (! std::isfinite (wholeSteps))
        {
            located = {};
            heldStill = {};
            return false;
        }

        // Wrapped to the track length with a non-negative remainder, so count-ins and
        // pre-rolls stay inside the track. The remainder of a whole number by a small
        // one is exact however large the whole number, so the step stays in range even
        // where a song position far out holds only every second or fourth step count.
        auto wrapped = std::fmod (wholeSteps, (double) length);
        if (wrapped < 0.0)
            wrapped += length;

        located = { true, speedIndex, length, (int) wrapped, wholeSteps * stepLength, stepLength, wholeSteps };
        heldStill = {};
        return true;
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
            heldStill = {};
            latched = {};
            return untilEnd;
        }

        const auto speedValue = sources.speed->load (std::memory_order_relaxed);
        const auto lengthValue = sources.length->load (std::memory_order_relaxed);
        const auto speedIndex = Sequencer::speed.clamp ((int) speedValue) - 1;
        const auto length = Sequencer::length.clamp ((int) lengthValue);
        const auto position = positions[sampleIndex];

        // The step found for an earlier sample holds as long as speed and length are
        // unchanged and the position stays clearly inside that step; only then is the
        // division skipped. Any jump out of the step is caught by the same test.
        auto phase = position - located.stepStart;
        if (! located.valid || located.speedIndex != speedIndex || located.length != length
            || ! (phase >= edgeTolerance && phase <= located.stepLength - edgeTolerance))
        {
            if (! locateStep (position, speedIndex, length))
            {
                // A position that places nothing counts as the transport stopped there:
                // no trigger, and the step shown stays as it was.
                latched = {};
                return 1;
            }

            phase = position - located.stepStart;

            // Far out the step's start is rounded by more than the step is long; the
            // exact remainder keeps the phase inside the step.
            if (! (phase >= -edgeTolerance && phase <= located.stepLength + edgeTolerance))
                phase = exactPhase (position, located.stepLength);
        }

        const auto step = located.step;
        const auto stepLength = located.stepLength;

        // A stopped transport that does not move only shows its step: the windows are
        // never reached, and nothing changes until the next block.
        if (transport == Transport::stopped && ! (quarterNotesPerSample > 0.0))
        {
            currentStep.store (step, std::memory_order_relaxed);
            heldStill = { true, position, speedValue, lengthValue };
            return untilEnd;
        }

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
                phase = exactPhase (position, stepLength);

                repeat = repeatAt (phase);
                windowOpens = StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat);
            }

            if (windowOpens <= phase && phase <= windowOpens + StepTiming::windowWidth)
            {
                if (! latched.names (located, repeat))
                {
                    currentStep.store (step, std::memory_order_relaxed);
                    latched = { true, located.speedIndex, located.wholeSteps, repeat };

                    // The step's first window decides for all its repeats (a skip skips
                    // the whole roll); a roll entered in its middle decides there.
                    if (repeat == 0 || ! decided.valid || decided.stepStart != located.stepStart)
                        decided = { true, located.stepStart, stepPlays (step, firstOpens) };

                    if (decided.plays)
                    {
                        lastHit = { step, repeat, slices.modulation + step * VoiceParams::count, stepLength, firstOpens, repeats };
                        voice->trigger (lastHit.modulation);
                        hit = true;
                    }
                }
            }
            else
            {
                latched = {};
            }
        }

        const auto nextEdge = phase < windowOpens ? windowOpens
                                                  : (repeat + 1 < repeats ? StepTiming::repeatStart (firstOpens, stepLength, repeats, repeat + 1) : stepLength);
        return quietSamplesAfter (phase, windowOpens, nextEdge, stepLength, transport, quarterNotesPerSample, untilEnd);
    }

    bool TrackSequencer::holdsStill (Transport transport, double position, double quarterNotesPerSample) const noexcept
    {
        if (! isBound())
            return true;

        if (transport == Transport::unknown)
            return ! located.valid && ! latched.valid && currentStep.load (std::memory_order_relaxed) == -1;

        if (transport != Transport::stopped || quarterNotesPerSample > 0.0)
            return false;

        const auto speedValue = sources.speed->load (std::memory_order_relaxed);
        const auto lengthValue = sources.length->load (std::memory_order_relaxed);

        // Where the clock last stood still, with the same speed and length: it would
        // find the same step again, even on a step's edge (a song stopped at its start).
        if (heldStill.names (position, speedValue, lengthValue))
            return currentStep.load (std::memory_order_relaxed) == located.step;

        // As clockSample tests whether the located step holds.
        const auto speedIndex = Sequencer::speed.clamp ((int) speedValue) - 1;
        const auto length = Sequencer::length.clamp ((int) lengthValue);
        const auto phase = position - located.stepStart;

        return located.valid && located.speedIndex == speedIndex && located.length == length
               && phase >= edgeTolerance && phase <= located.stepLength - edgeTolerance
               && currentStep.load (std::memory_order_relaxed) == located.step;
    }

    bool TrackSequencer::stepPlays (int step, double firstOpens) noexcept
    {
        const auto mask = (int) sources.mask->load (std::memory_order_relaxed) & Sequencer::mask.maximum;
        if (((mask >> step) & 1) == 0)
            return false;

        const auto condition = slices.conditions != nullptr ? (int) slices.conditions[step].load (std::memory_order_relaxed) : StepCondition::always;
        if (condition != StepCondition::always && ! StepCondition::plays (condition, passOfLocatedStep (firstOpens)))
            return false;

        return skipRandom.nextFloat() >= slices.stepSkips[step].load (std::memory_order_relaxed);
    }

    StepCondition::Pass TrackSequencer::passOfLocatedStep (double firstOpens) const noexcept
    {
        // Passes count from the song's start by the track's own length, so any place
        // of the song plays the same however playback got there.
        const auto length = (double) located.length;
        StepCondition::Pass pass;
        pass.number = passCount (std::floor (located.wholeSteps / length));

        if (context != nullptr)
        {
            // The first pass counts from the moment the pattern started playing.
            pass.first = StepTiming::isFirstPass (located.stepStart, located.stepLength, located.length, firstOpens, context->patternStart);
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

        // Inside the trigger window the window has latched with its first sample
        // (whether the step played or not), so no later sample of it fires again:
        // nothing happens until the window closes, where the latch is let go, or
        // the next hit of a roll opens its own (a roll's windows may overlap).
        const auto running = transport == Transport::running;
        const auto inWindow = running && windowOpens <= phase && phase <= windowOpens + StepTiming::windowWidth;

        // Otherwise nothing happens until a window opens or the step ends. Two
        // samples of margin cover the rounding of the positions, so the samples
        // near either edge are always worked out exactly, one by one.
        const auto edge = inWindow ? std::min (windowOpens + StepTiming::windowWidth, nextEdge) : (running ? nextEdge : stepLength);
        const auto room = (edge - phase) / quarterNotesPerSample - 2.0;

        if (! (room >= 1.0) || phase < edgeTolerance)
            return 1;

        return (int) juce::jmin ((double) untilEnd, 1.0 + std::floor (room));
    }

    void TrackSequencer::fadeTowards (float target, int numSamples, float* gains, int stride) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (onOffGain != target)
                onOffGain = target * 0.026f + onOffGain * 0.974f;

            gains[i * stride] = onOffGain;
        }
    }
}
