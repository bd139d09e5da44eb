#pragma once

#include "base/SequencerParameters.h"
#include "base/StepCondition.h"
#include "base/StepTiming.h"
#include "base/StepValues.h"
#include "base/VoiceParameters.h"
#include "voice/DrumVoiceBase.h"

#include <atomic>
#include <optional>
#include <utility>

namespace ORB
{
    /** The step clock of one track.

        A track has no counter of its own: every sample, its step is derived from the
        absolute song position in quarter notes, so tracks of any length and speed
        realign at position 0 and follow jumps and loops of the host at once. Inside
        each step a short trigger window opens (later in the step by the step's delay);
        on the first sample inside it the step fires when its mask bit is set, its
        condition holds and the skip draw allows, triggering the voice with that step's
        modulation. A step with repeats opens as many windows, evenly over what is left
        of the step after the first; the first window decides for all of them (the
        timing rules are StepTiming's).

        Audio thread only, except currentStep, which the editor may read.
    */
    class TrackSequencer
    {
    public:
        /** The plain values of the track's host parameters, as the parameters themselves
            publish them (see PlainValueParameter): a change made on the audio thread counts
            from the next sample on, before any listener has heard of it. */
        struct Sources
        {
            const std::atomic<float>* mask = nullptr;
            const std::atomic<float>* length = nullptr;
            const std::atomic<float>* speed = nullptr;
            const std::atomic<float>* toggle = nullptr;
            const std::atomic<float>* solo = nullptr;
        };

        /** Whether the song position is known and whether the host plays. */
        enum class Transport
        {
            unknown, // no position (no play head): no step is current, voices still sound
            stopped, // the current step follows the position, nothing triggers
            running  // steps trigger at their windows
        };

        /** What the engine knows of the moment that a step's condition asks about:
            whether fill is on, and the song position (quarter notes) where the pattern
            started playing, by a switch or by the transport starting. Audio thread only. */
        struct Context
        {
            bool fill = false;
            double patternStart = 0.0;
        };

        TrackSequencer();

        /** The context the conditions read; without one, fill is off and the first
            pass is the song's first. */
        void setContext (const Context* newContext) noexcept { context = newContext; }

        void setSources (const Sources& newSources) noexcept { sources = newSources; }

        /** Attaches the voice and the per-sample position array; the current step is forgotten. */
        void bind (DrumVoiceBase* voiceToPlay, const double* positionsToRead) noexcept;

        /** Attaches the per-step values of the pattern being played. */
        void bindPattern (const TrackStepValues& slices) noexcept;

        /** The TrackSequencer's work for one sample (step index, trigger window, trigger),
            without the fade or the voice. Returns how many samples from this one on,
            at most up to endIndex, the clock is sure to leave everything as it is:
            the caller may render that many before asking again. Positions move by
            quarterNotesPerSample per sample (0 when they do not move). */
        int clockSample (int sampleIndex, int endIndex, Transport, double quarterNotesPerSample) noexcept;

        /** Whether clockSample at this position, with a transport that is not running
            and does not move, would change nothing: the step it shows and all it knows
            stay as they are (a stopped clock still in the step it located, with speed
            and length unchanged; a clock without a position that has forgotten its
            step; a track that is not bound). */
        bool holdsStill (Transport, double position, double quarterNotesPerSample) const noexcept;

        /** Whether a clock that held still (holdsStill) and has not been clocked or
            bound since holds still again, with the transport in the same state, at this
            position: only the position and its speed and length, which the host may
            change in between, can have moved it. Asked of every track in every still
            block, so it is kept inline. */
        bool holdsStillAgain (double position) noexcept
        {
            // A clock without a position held still as the transport was unknown, which
            // neither the position nor a parameter changes.
            if (! isBound() || ! located.valid)
                return true;

            const auto speed = sources.speed->load (std::memory_order_relaxed);
            const auto length = sources.length->load (std::memory_order_relaxed);

            // The position, speed and length of the last still block that held, with the
            // step it located: the same answer.
            if (heldStill.names (position, speed, length))
                return true;

            // As holdsStill; the step it shows is still the one it located.
            const auto phase = position - located.stepStart;
            const auto holds = phase >= edgeTolerance && phase <= located.stepLength - edgeTolerance
                               && located.speedIndex == Sequencer::speed.clamp ((int) speed) - 1
                               && located.length == Sequencer::length.clamp ((int) length);

            heldStill = { holds, position, speed, length };
            return holds;
        }

        /** Moves the on/off fade on by numSamples samples. While the gain holds one
            value through the run, returns it and writes nothing; otherwise writes
            each sample's gain to gains[i x stride] and returns nothing. */
        std::optional<float> fadeRun (int numSamples, float* gains, int stride) noexcept
        {
            if (! isBound())
                return onOffGain;

            // Every track of every run asks; almost always the gain holds.
            const auto target = sources.toggle->load (std::memory_order_relaxed) != 0.0f ? 1.0f : 0.0f;
            if (onOffGain == target)
                return target;

            fadeTowards (target, numSamples, gains, stride);
            return std::nullopt;
        }

        /** Whether voice, positions, pattern and parameters are all attached; a track
            that is not does nothing, and its voice is not rendered. */
        bool isBound() const noexcept
        {
            return voice != nullptr && positions != nullptr && slices.modulation != nullptr && sources.speed != nullptr;
        }

        /** Whether the clock has triggered its voice since the last call (the engine's
            choke groups ask after each sample the clocks work out). */
        bool takeHit() noexcept { return std::exchange (hit, false); }

        /** What the clock's last hit played: its step, the hit within the step's roll
            (0 for the first) and the step's modulation (VoiceParams::count amounts), and
            where it sat: the step's length and where its first window opens, in quarter
            notes, and the hits of its roll. */
        struct PlayedHit
        {
            int step = 0;
            int repeat = 0;
            const StepModulation* modulation = nullptr;
            double stepLength = 1.0, firstOpens = 0.0;
            int repeats = 1;
        };

        const PlayedHit& getLastHit() const noexcept { return lastHit; }

        int getCurrentStep() const noexcept { return currentStep.load (std::memory_order_relaxed); }
        float getOnOffGain() const noexcept { return onOffGain; }
        float getToggleValue() const noexcept { return sources.toggle != nullptr && sources.toggle->load (std::memory_order_relaxed) == 0.0f ? 0.0f : 1.0f; }
        float getSoloValue() const noexcept { return sources.solo != nullptr && sources.solo->load (std::memory_order_relaxed) != 0.0f ? 1.0f : 0.0f; }

        /** Seeds the skip draws; each track owns its generator, so nothing is shared across threads. */
        void setRandomSeed (juce::int64 seed) noexcept { skipRandom.setSeed (seed); }

    private:
        /** How close to a window or step edge the fast phase must come before it is
            recomputed exactly; far above the fast path's rounding error, far below a sample. */
        static constexpr double edgeTolerance = StepTiming::edgeTolerance;

        void fadeTowards (float target, int numSamples, float* gains, int stride) noexcept;
        int quietSamplesAfter (double phase, double windowOpens, double nextEdge, double stepLength, Transport,
                               double quarterNotesPerSample, int untilEnd) noexcept;

        /** Whether the located step plays this time: its gate, its condition, its skip
            draw. firstOpens is where its first window opens, from the step's start. */
        bool stepPlays (int step, double firstOpens) noexcept;
        StepCondition::Pass passOfLocatedStep (double firstOpens) const noexcept;

        /** Finds the step a position lies in, for the given speed (0-based) and length;
            false (and nothing located) for a position that lies in no step. */
        bool locateStep (double position, int speedIndex, int length) noexcept;

        /** The step the last position was found in, with what finding it depended on. */
        struct LocatedStep
        {
            bool valid = false;
            int speedIndex = 0, length = 0, step = 0;
            double stepStart = 0.0, stepLength = 1.0;
            double wholeSteps = 0.0; // steps of this length since the song's start
        };

        /** Whether the step whose first window was last reached plays, for its repeats. */
        struct Decision
        {
            bool valid = false;
            double stepStart = 0.0;
            bool plays = false;
        };

        /** The trigger window last handled, while the phase is inside it: the step's
            count from the song's start at its speed, and the hit within its roll. A
            window is handled once however the position reaches it, and a window of
            another step or another time round is always handled, even at the same
            hit of the roll. */
        struct LatchedWindow
        {
            bool valid = false;
            int speedIndex = 0;
            double wholeSteps = 0.0;
            int repeat = 0;

            bool names (const LocatedStep& step, int repeatOfStep) const noexcept
            {
                return valid && repeat == repeatOfStep && wholeSteps == step.wholeSteps && speedIndex == step.speedIndex;
            }
        };

        /** Where the clock, with its transport stopped and not moving, last showed its
            step, or a still block last found it still, with the speed and length it
            read; forgotten whenever the clock locates a step. */
        struct HeldStill
        {
            bool valid = false;
            double position = 0.0;
            float speed = 0.0f, length = 0.0f;

            bool names (double atPosition, float atSpeed, float atLength) const noexcept
            {
                return valid && atPosition == position && atSpeed == speed && atLength == length;
            }
        };

        LocatedStep located;
        HeldStill heldStill;
        Sources sources;
        DrumVoiceBase* voice = nullptr;
        const double* positions = nullptr;
        TrackStepValues slices;

        std::atomic<int> currentStep { -1 };
        LatchedWindow latched;
        Decision decided;
        const Context* context = nullptr;
        bool hit = false;
        PlayedHit lastHit;
        float onOffGain = 1.0f;
        juce::Random skipRandom;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSequencer)
    };
}
