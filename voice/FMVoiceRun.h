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

        The batch renderer's kernel (VoiceBatchKernel.h) follows the same rule for
        eight voices at once, to the bit. Audio thread only, like the voice.
    */
    class FMVoiceRun
    {
    public:
        /** The voice must not be finished. */
        explicit FMVoiceRun (FMVoice& v) noexcept
            : voice (v),
              amplitude (v.amplitudeEnvelope),
              modulation (v.modulationEnvelope),
              pitch (v.pitchEnvelope),
              carrierTable (v.carrier.table),
              modulatorTable (v.modulator.table),
              carrierRatio2 (2u * static_cast<juce::uint32> (v.carrier.ratio)),
              modulatorRatio2 (2u * static_cast<juce::uint32> (v.modulator.ratio)),
              feedbackDepthIndex (FMOperator::feedbackDepth * v.modulator.modulationIndex),
              frequencyStart (v.frequencyStart),
              frequencyEnd (v.frequencyEnd),
              sampleRate (v.carrier.sampleRate),
              leftGain (v.leftGain),
              rightGain (v.rightGain),
              outputGain (v.outputGain),
              parallel (v.parallel),
              hasFeedback (v.hasFeedback),
              carrierPhase (v.carrier.phase),
              modulatorPhase (v.modulator.phase),
              carrierSample (v.carrier.sample),
              modulatorSample (v.modulator.sample),
              frequency (v.carrier.frequency),
              increment (v.carrier.phaseIncrement),
              carrierIndex (v.carrier.modulationIndex),
              outputLeft (v.outputLeft),
              outputRight (v.outputRight),
              glides (v.glides)
        {
        }

        ~FMVoiceRun()
        {
            voice.carrier.phase = carrierPhase;
            voice.modulator.phase = modulatorPhase;
            voice.carrier.sample = carrierSample;
            voice.modulator.sample = modulatorSample;
            voice.carrier.output = toOutput (carrierSample);
            voice.modulator.output = toOutput (modulatorSample);
            voice.carrier.modulationIndex = carrierIndex;

            // Both operators always run at the same frequency.
            voice.carrier.frequency = voice.modulator.frequency = frequency;
            voice.carrier.phaseIncrement = voice.modulator.phaseIncrement = increment;

            voice.glides = glides;
            voice.finished = finished;
            voice.outputLeft = outputLeft;
            voice.outputRight = outputRight;
        }

        /** Renders one sample into getLeft/getRight; false once the hit has ended
            with it. */
        forcedinline bool renderSample() noexcept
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

            float s;

            if (parallel)
            {
                const auto a = amplitude.next();
                const auto b = modulation.next();
                const auto carrierOutput = isSilent (amplitude, a) ? 0.0f : toOutput (advanceCarrier (0u));
                const auto modulatorOutput = isSilent (modulation, b) ? 0.0f : toOutput (advanceModulator());
                s = b * modulatorOutput + a * carrierOutput;
                amplitudeValue = a;
                finished = a == 0.0f && b == 0.0f;
            }
            else
            {
                const auto index = modulation.next();
                float carrierOutput;

                if (isSilent (modulation, index))
                {
                    carrierOutput = toOutput (advanceCarrier (0u));
                }
                else
                {
                    carrierIndex = index;
                    const auto modulatorOutput = advanceModulator();
                    carrierOutput = toOutput (advanceCarrier (FMOperator::offsetFor (modulatorOutput, FMOperator::modulatorDepth * carrierIndex)));
                }

                const auto a = amplitude.next();
                s = a * carrierOutput;
                amplitudeValue = a;
                finished = a == 0.0f;
            }

            operatorSample = s;
            outputLeft = leftGain * s * outputGain;
            outputRight = rightGain * s * outputGain;
            return ! finished;
        }

        float getLeft() const noexcept { return outputLeft; }
        float getRight() const noexcept { return outputRight; }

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

        int advanceCarrier (juce::uint32 offset) noexcept
        {
            carrierPhase = FMOperator::nextPhase (carrierPhase, increment);
            carrierSample = FMOperator::readTable (carrierTable, carrierRatio2 * carrierPhase + offset);
            return carrierSample;
        }

        /** Without feedback the modulator skips the feedback arithmetic, which
            would only add 0. */
        int advanceModulator() noexcept
        {
            modulatorPhase = FMOperator::nextPhase (modulatorPhase, increment);
            const auto feedback = hasFeedback ? FMOperator::offsetFor (modulatorSample, feedbackDepthIndex) : 0u;
            modulatorSample = FMOperator::readTable (modulatorTable, modulatorRatio2 * modulatorPhase + feedback);
            return modulatorSample;
        }

        FMVoice& voice;
        VoiceEnvelope::Run amplitude, modulation, pitch;

        // What a hit keeps.
        const juce::int16* const carrierTable;
        const juce::int16* const modulatorTable;
        const juce::uint32 carrierRatio2, modulatorRatio2;
        const double feedbackDepthIndex; // exact: the index is a single precision knob value
        const float frequencyStart, frequencyEnd, sampleRate;
        const float leftGain, rightGain, outputGain;
        const bool parallel, hasFeedback;

        // What moves.
        juce::uint16 carrierPhase, modulatorPhase;
        int carrierSample, modulatorSample;
        float frequency, increment;
        double carrierIndex;
        float outputLeft, outputRight;
        float operatorSample = 0.0f, amplitudeValue = 0.0f;
        bool glides, finished = false;

        JUCE_DECLARE_NON_COPYABLE (FMVoiceRun)
    };
}
