#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** An attack stage followed by an exponential release, producing one value per sample.

        - Attack: position rises by 1 / (attack time * sample rate) per sample and the
          output is 1.03 - 2^(-5 * position); once position passes 1 the release begins
          (that sample still returns the attack value).
        - Release: position rises by 1 / (2 * sample rate * release time) per sample and
          the output is 2^(-5 * position) - 2^(-5), from about 0.96875 down to 0; once
          position passes 1 the envelope goes idle after that sample.
        - Idle: 0.

        A zero attack or release time makes that stage last a single sample.

        Evaluating 2^x every sample is too slow for six voices with three envelopes
        each, so the power is carried as a geometric sequence: advancing position by
        a constant multiplies 2^(-5 * position) by a constant factor. The position
        itself is still accumulated exactly as in the closed form, so stages change
        on the same sample, and every few dozen samples (and on the last samples of
        a stage) the power is evaluated directly to stop rounding errors from piling
        up. The result matches the closed form to double-precision rounding.
    */
    class VoiceEnvelope
    {
    public:
        enum class Stage
        {
            idle,
            attack,
            release
        };

        VoiceEnvelope() noexcept;

        /** Sets the sample rate and attack time; the release time goes back to 0.5 s
            and the envelope waits at the start of its attack. */
        void prepare (float newSampleRate, float newAttackTime) noexcept;

        /** Restarts from the beginning of the attack with a new release time. */
        void start (float newReleaseTime) noexcept;

        /** Advances one sample and returns the envelope's value for it. A voice
            renders its runs through a Run, which does the same. */
        float getNextSample() noexcept { return Run (*this).next(); }

        Stage getStage() const noexcept { return stage; }
        double getPosition() const noexcept { return position; }
        float getAttackTime() const noexcept { return attackTime; }
        float getReleaseTime() const noexcept { return releaseTime; }

        /** Samples between direct evaluations of the power. */
        static constexpr int resyncInterval = 64;

        /** The envelope's moving values held apart from it for a run of samples, as
            a local of the rendering loop, so that the compiler can keep them in
            registers. The envelope itself is only touched at a checkpoint and when
            the run ends (the destructor writes the values back). */
        class Run
        {
        public:
            explicit Run (VoiceEnvelope& e) noexcept : envelope (e) { load(); }
            ~Run() { store(); }

            float next() noexcept
            {
                position += increment;
                power *= factor;

                if (position > checkpoint)
                    return resynchronise();

                return static_cast<float> (offset + sign * power);
            }

            bool isIdle() const noexcept { return idle; }

            /** The moving values as a plain copy, for a loop that renders samples
                passing no checkpoint and keeps them in registers (FMVoiceRun):
                reachesCheckpoint tells beforehand whether next() would pass one,
                and where it would not, Steps::next is next() to the bit. */
            struct Steps
            {
                double position, increment, power, factor, offset, sign, checkpoint;

                bool reachesCheckpoint() const noexcept { return position + increment > checkpoint; }

                float next() noexcept
                {
                    position += increment;
                    power *= factor;
                    return static_cast<float> (offset + sign * power);
                }
            };

            Steps steps() const noexcept { return { position, increment, power, factor, offset, sign, checkpoint }; }

            /** Takes back what a Steps copy moved. */
            void follow (const Steps& s) noexcept
            {
                position = s.position;
                power = s.power;
            }

        private:
            void load() noexcept
            {
                position = envelope.position;
                increment = envelope.increment;
                power = envelope.power;
                factor = envelope.factor;
                offset = envelope.offset;
                sign = envelope.sign;
                checkpoint = envelope.checkpoint;
                idle = envelope.stage == Stage::idle;
            }

            void store() const noexcept
            {
                envelope.position = position;
                envelope.power = power;
            }

            float resynchronise() noexcept
            {
                store();
                const auto output = envelope.resynchronise();
                load();
                return output;
            }

            VoiceEnvelope& envelope;
            double position, increment, power, factor, offset, sign, checkpoint;
            bool idle;

            JUCE_DECLARE_NON_COPYABLE (Run)
        };

    private:
        friend class VoiceBatchRenderer;

        float resynchronise() noexcept;
        void enterStage (Stage newStage) noexcept;
        void scheduleCheckpoint() noexcept;

        float sampleRate = 44100.0f;
        float attackTime = 0.0f;
        float releaseTime = 0.5f;

        Stage stage = Stage::attack;
        double position = 0.0;
        double increment = 0.0;

        // The output is offset + sign * power, with power = 2^(-5 * position)
        // advanced by factor each sample.
        double power = 1.0;
        double factor = 1.0;
        double offset = 0.0;
        double sign = 1.0;

        // The position beyond which the next sample is evaluated directly.
        double checkpoint = 0.0;

        JUCE_LEAK_DETECTOR (VoiceEnvelope)
    };
}
