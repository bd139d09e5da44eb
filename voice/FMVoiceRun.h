#pragma once

#include "voice/FMVoice.h"

namespace ORB
{
    /** A sounding FMVoice rendered over a run of samples: the voice's per-sample rule,
        with everything that changes from sample to sample taken out of the voice into
        this object. Made as a local of the loop that renders the run, it lives in
        registers, so the modulator's feedback from one sample to the next goes
        through no memory; the voice's operators and envelopes are written back when
        the run ends (the destructor), and an envelope's own checkpoint step runs on
        the envelope in between.

        Each sample:
        - a glide sets both operators to its pitch envelope's point between the start
          and end frequencies, or to the end once that envelope has gone idle;
        - serial algorithm: the modulation envelope is the carrier's index, the
          modulator (with its self-feedback) modulates the carrier, the amplitude
          envelope scales it; the hit ends when the amplitude reaches 0;
        - parallel algorithm: each operator unmodulated but for the modulator's
          feedback, scaled by its own envelope, the two added; the hit ends when
          both envelopes give 0;
        - an operator whose envelope has gone idle contributes exactly nothing until
          the next trigger resets it, so it is not advanced any more.

        A sample is two halves: the glide and the envelopes (stepEnvelopes), which
        never depend on the operators, then the operators (Operators::step) from what
        the envelopes gave. A group of voices (FMVoiceGroup) steps the envelopes some
        samples ahead and then the operators of all its voices together.

        The batch renderer's kernel (VoiceBatchKernel.h) follows the same rule for
        eight voices at once, to the bit. Audio thread only, like the voice.
    */
    class FMVoiceRun
    {
    public:
        /** What the envelopes give for one sample, and all the operators need of
            them: the phase increment, the amplitude and modulation envelopes' values,
            the modulator's depth into the carrier (serial algorithm: depth x the
            carrier's index, which the modulation envelope sets), which operators
            have fallen silent, and whether the hit ends with it. */
        struct EnvelopeStep
        {
            double carrierDepthIndex;
            float increment, amplitude, modulation;
            bool silentCarrier, silentModulator, finished;
        };

        /** The operators' part of a run: all that the modulator's feedback chain, the
            carrier and the outputs touch from sample to sample, and nothing of the
            envelopes. A plain value, so that a loop over the operators of several
            voices can hold each in locals without the envelopes crowding the registers. */
        struct Operators
        {
            // What a hit keeps.
            const juce::int16* carrierTable;
            const juce::int16* modulatorTable;
            juce::uint32 carrierRatio2, modulatorRatio2;
            double feedbackDepthIndex; // exact: the index is a single precision knob value
            float leftGain, rightGain, outputGain;
            bool parallel, hasFeedback;

            // What moves.
            juce::uint16 carrierPhase, modulatorPhase;
            int carrierSample, modulatorSample;
            float outputLeft, outputRight;

            /** The operators' half of a sample, from that sample's envelope step;
                returns the sample before level and pan. */
            forcedinline float step (const EnvelopeStep& e) noexcept
            {
                float s;

                if (parallel)
                {
                    const auto carrierOutput = e.silentCarrier ? 0.0f : toOutput (advanceCarrier (0u, e.increment));
                    const auto modulatorOutput = e.silentModulator ? 0.0f : toOutput (advanceModulator (e.increment));
                    s = e.modulation * modulatorOutput + e.amplitude * carrierOutput;
                }
                else if (e.silentModulator)
                {
                    s = e.amplitude * toOutput (advanceCarrier (0u, e.increment));
                }
                else
                {
                    const auto modulatorOutput = advanceModulator (e.increment);
                    const auto offset = FMOperator::offsetFor (modulatorOutput, e.carrierDepthIndex);
                    s = e.amplitude * toOutput (advanceCarrier (offset, e.increment));
                }

                outputLeft = leftGain * s * outputGain;
                outputRight = rightGain * s * outputGain;
                return s;
            }

            int advanceCarrier (juce::uint32 offset, float increment) noexcept
            {
                carrierPhase = FMOperator::nextPhase (carrierPhase, increment);
                carrierSample = FMOperator::readTable (carrierTable, carrierRatio2 * carrierPhase + offset);
                return carrierSample;
            }

            /** Without feedback the modulator skips the feedback arithmetic, which
                would only add 0. */
            int advanceModulator (float increment) noexcept
            {
                modulatorPhase = FMOperator::nextPhase (modulatorPhase, increment);
                const auto feedback = hasFeedback ? FMOperator::offsetFor (modulatorSample, feedbackDepthIndex) : 0u;
                modulatorSample = FMOperator::readTable (modulatorTable, modulatorRatio2 * modulatorPhase + feedback);
                return modulatorSample;
            }
        };

        /** The voice must not be finished. */
        explicit FMVoiceRun (FMVoice& v) noexcept
            : voice (v),
              amplitude (v.amplitudeEnvelope),
              modulation (v.modulationEnvelope),
              pitch (v.pitchEnvelope),
              operators { v.carrier.table,
                          v.modulator.table,
                          2u * static_cast<juce::uint32> (v.carrier.ratio),
                          2u * static_cast<juce::uint32> (v.modulator.ratio),
                          FMOperator::feedbackDepth * v.modulator.modulationIndex,
                          v.leftGain,
                          v.rightGain,
                          v.outputGain,
                          v.parallel,
                          v.hasFeedback,
                          v.carrier.phase,
                          v.modulator.phase,
                          v.carrier.sample,
                          v.modulator.sample,
                          v.outputLeft,
                          v.outputRight },
              frequencyStart (v.frequencyStart),
              frequencyEnd (v.frequencyEnd),
              sampleRate (v.carrier.sampleRate),
              frequency (v.carrier.frequency),
              increment (v.carrier.phaseIncrement),
              carrierIndex (v.carrier.modulationIndex),
              glides (v.glides)
        {
        }

        ~FMVoiceRun()
        {
            voice.carrier.phase = operators.carrierPhase;
            voice.modulator.phase = operators.modulatorPhase;
            voice.carrier.sample = operators.carrierSample;
            voice.modulator.sample = operators.modulatorSample;
            voice.carrier.output = toOutput (operators.carrierSample);
            voice.modulator.output = toOutput (operators.modulatorSample);
            voice.carrier.modulationIndex = carrierIndex;

            // Both operators always run at the same frequency.
            voice.carrier.frequency = voice.modulator.frequency = frequency;
            voice.carrier.phaseIncrement = voice.modulator.phaseIncrement = increment;

            voice.glides = glides;
            voice.finished = finished;
            voice.outputLeft = operators.outputLeft;
            voice.outputRight = operators.outputRight;
        }

        /** Renders one sample into getLeft/getRight; false once the hit has ended
            with it. */
        forcedinline bool renderSample() noexcept
        {
            const auto step = stepEnvelopes();
            operatorSample = operators.step (step);
            amplitudeValue = step.amplitude;
            return ! step.finished;
        }

        /** The first half of a sample: the glide and the envelopes. A caller may step
            them some samples ahead and give the steps, in order, to the operators
            (getOperators) afterwards; the hit has ended with the step marked finished. */
        forcedinline EnvelopeStep stepEnvelopes() noexcept
        {
            if (glides)
            {
                if (pitch.isIdle())
                {
                    // The glide has ended: 0 x (start - end) + end for the rest of the hit.
                    setFrequency (frequencyEnd);
                    glides = false;
                }
                else
                {
                    const auto p = pitch.next();
                    setFrequency (p * (frequencyStart - frequencyEnd) + frequencyEnd);
                }
            }

            EnvelopeStep step;
            step.carrierDepthIndex = 0.0;
            step.increment = increment;

            if (operators.parallel)
            {
                step.amplitude = amplitude.next();
                step.modulation = modulation.next();
                step.silentCarrier = isSilent (amplitude, step.amplitude);
                step.silentModulator = isSilent (modulation, step.modulation);
                step.finished = step.amplitude == 0.0f && step.modulation == 0.0f;
            }
            else
            {
                step.modulation = modulation.next();
                step.silentModulator = isSilent (modulation, step.modulation);

                // The modulation envelope, while it sounds, is the carrier's index.
                if (! step.silentModulator)
                {
                    carrierIndex = step.modulation;
                    step.carrierDepthIndex = FMOperator::modulatorDepth * carrierIndex;
                }

                step.amplitude = amplitude.next();
                step.silentCarrier = false;
                step.finished = step.amplitude == 0.0f;
            }

            finished = step.finished;
            return step;
        }

        Operators& getOperators() noexcept { return operators; }

        float getLeft() const noexcept { return operators.outputLeft; }
        float getRight() const noexcept { return operators.outputRight; }

        /** The last sample before level and pan, and the amplitude envelope's value
            for it: what the voice's drive and filter work on. */
        float getOperatorSample() const noexcept { return operatorSample; }
        float getAmplitude() const noexcept { return amplitudeValue; }

    private:
        static float toOutput (int sample) noexcept { return static_cast<float> (sample) * (1.0f / 32768.0f); }

        /** True once an envelope has gone idle: it gives 0 until the next trigger. */
        static bool isSilent (const VoiceEnvelope::Run& envelope, float output) noexcept
        {
            return output == 0.0f && envelope.isIdle();
        }

        void setFrequency (float hz) noexcept
        {
            frequency = hz;
            increment = hz * 65535.0f / sampleRate;
        }

        FMVoice& voice;
        VoiceEnvelope::Run amplitude, modulation, pitch;
        Operators operators;

        const float frequencyStart, frequencyEnd, sampleRate;
        float frequency, increment;
        double carrierIndex;
        float operatorSample = 0.0f, amplitudeValue = 0.0f;
        bool glides, finished = false;

        JUCE_DECLARE_NON_COPYABLE (FMVoiceRun)
    };
}
