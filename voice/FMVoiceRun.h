#pragma once

#include "voice/FMVoice.h"

// The loops for each shape of hit stay functions of their own, each with its
// own registers, and a checkpoint's sample stays out of them.
#if defined(_MSC_VER)
 #define SABRO_NOINLINE __declspec(noinline)
#else
 #define SABRO_NOINLINE __attribute__ ((noinline))
#endif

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
              feedbackIndex (v.hasFeedback ? feedbackDepthIndex : 0.0),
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

        /** Renders samples i.. numSamples - 1 into left[i x stride] and right[i x
            stride], as renderSample would one by one, and stops after the sample
            with which the hit ends; returns the sample after the last one rendered.

            Between the envelopes' checkpoints the shape of the hit stays the same
            (which algorithm, whether it glides, which envelopes sound), so it
            renders in a loop made for its shape, free of the per-sample choices;
            a sample that passes a checkpoint goes through renderSample, and the
            loop is left where the shape changes with it. */
        int renderFrom (int i, int numSamples, float* left, float* right, int stride) noexcept
        {
            Output out { left + i * stride, right + i * stride, stride };

            while (i < numSamples && ! finished)
            {
                shape = currentShape();

                if (shape == noShape)
                {
                    renderSample();
                    out.write (outputLeft, outputRight);
                    ++i;
                }
                else
                {
                    i = renderStretch (i, numSamples, out);
                }
            }

            return i;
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

        /** The shapes a hit takes between checkpoints, as bits: which algorithm,
            whether it glides, which envelopes sound. */
        enum ShapeBits
        {
            parallelBit = 1,
            glidingBit = 2,
            modulationBit = 4,
            amplitudeBit = 8
        };

        static constexpr int noShape = -1;

        static constexpr int serialShapes[] = { modulationBit | amplitudeBit, glidingBit | modulationBit | amplitudeBit,
                                                amplitudeBit, glidingBit | amplitudeBit };
        static constexpr int parallelShapes[] = { parallelBit | modulationBit | amplitudeBit,
                                                  parallelBit | glidingBit | modulationBit | amplitudeBit,
                                                  parallelBit | amplitudeBit, parallelBit | glidingBit | amplitudeBit,
                                                  parallelBit | modulationBit, parallelBit | glidingBit | modulationBit };

        /** The hit's shape now; noShape where no loop is made for it: a glide whose
            envelope has just gone idle (renderSample ends it with the next sample),
            a serial hit whose amplitude has gone idle or a parallel one whose
            envelopes both have (either ends with its next sample). */
        int currentShape() const noexcept
        {
            if (glides && pitch.isIdle())
                return noShape;

            const int now = (parallel ? parallelBit : 0) | (glides ? glidingBit : 0)
                            | (modulation.isIdle() ? 0 : modulationBit) | (amplitude.isIdle() ? 0 : amplitudeBit);

            if ((now & (modulationBit | amplitudeBit)) == 0 || (! parallel && (now & amplitudeBit) == 0))
                return noShape;

            return now;
        }

        /** What moves from sample to sample, taken out of the run for a loop that
            keeps it in registers. */
        struct Moving
        {
            VoiceEnvelope::Run::Steps a, b, p;
            juce::uint16 carrierPhase, modulatorPhase;
            int carrierSample, modulatorSample;
            float frequency, increment;
            double carrierIndex;
            float outputLeft, outputRight;
        };

        Moving takeMoving() const noexcept
        {
            return { amplitude.steps(), modulation.steps(), pitch.steps(), carrierPhase, modulatorPhase, carrierSample,
                     modulatorSample, frequency, increment, carrierIndex, outputLeft, outputRight };
        }

        void giveMoving (const Moving& m, bool ended) noexcept
        {
            amplitude.follow (m.a);
            modulation.follow (m.b);
            pitch.follow (m.p);
            carrierPhase = m.carrierPhase;
            modulatorPhase = m.modulatorPhase;
            carrierSample = m.carrierSample;
            modulatorSample = m.modulatorSample;
            frequency = m.frequency;
            increment = m.increment;
            carrierIndex = m.carrierIndex;
            outputLeft = m.outputLeft;
            outputRight = m.outputRight;
            finished = ended;
        }

        forcedinline void advanceModulator (Moving& m) const noexcept
        {
            advanceOperator (m.modulatorPhase, m.modulatorSample, m.increment, modulatorTable, modulatorRatio2,
                             FMOperator::offsetFor (m.modulatorSample, feedbackIndex));
        }

        forcedinline void advanceCarrier (Moving& m, juce::uint32 offset) const noexcept
        {
            advanceOperator (m.carrierPhase, m.carrierSample, m.increment, carrierTable, carrierRatio2, offset);
        }

        /** True if the next sample of a hit of this shape passes a checkpoint. */
        template <int loopShape>
        static bool reachesCheckpoint (const Moving& m) noexcept
        {
            return ((loopShape & glidingBit) != 0 && m.p.reachesCheckpoint()) || ((loopShape & modulationBit) != 0 && m.b.reachesCheckpoint())
                   || ((loopShape & amplitudeBit) != 0 && m.a.reachesCheckpoint());
        }

        /** renderSample for a hit of this shape, on a sample that passes no
            checkpoint; true once the hit has ended with it. An envelope that does
            not sound gives exactly 0 and moves nothing, so it is not stepped. */
        template <int loopShape>
        forcedinline bool renderPlainSample (Moving& m) const noexcept
        {
            constexpr bool isParallel = (loopShape & parallelBit) != 0;
            constexpr bool modulationSounds = (loopShape & modulationBit) != 0;
            constexpr bool amplitudeSounds = (loopShape & amplitudeBit) != 0;

            if constexpr ((loopShape & glidingBit) != 0)
            {
                m.frequency = m.p.next() * (frequencyStart - frequencyEnd) + frequencyEnd;
                m.increment = m.frequency * 65535.0f / sampleRate;
            }

            float s;
            bool ended;

            if constexpr (isParallel)
            {
                const auto a = amplitudeSounds ? m.a.next() : 0.0f;
                const auto b = modulationSounds ? m.b.next() : 0.0f;
                float carrierOutput = 0.0f, modulatorOutput = 0.0f;

                if constexpr (amplitudeSounds)
                {
                    advanceCarrier (m, 0u);
                    carrierOutput = toOutput (m.carrierSample);
                }

                if constexpr (modulationSounds)
                {
                    advanceModulator (m);
                    modulatorOutput = toOutput (m.modulatorSample);
                }

                s = b * modulatorOutput + a * carrierOutput;
                ended = a == 0.0f && b == 0.0f;
            }
            else
            {
                if constexpr (modulationSounds)
                {
                    m.carrierIndex = m.b.next();
                    advanceModulator (m);
                    advanceCarrier (m, FMOperator::offsetFor (m.modulatorSample, FMOperator::modulatorDepth * m.carrierIndex));
                }
                else
                {
                    advanceCarrier (m, 0u);
                }

                const auto a = m.a.next();
                s = a * toOutput (m.carrierSample);
                ended = a == 0.0f;
            }

            m.outputLeft = leftGain * s * outputGain;
            m.outputRight = rightGain * s * outputGain;
            return ended;
        }

        /** Where a loop writes its samples, one frame after the other. */
        struct Output
        {
            float* left;
            float* right;
            int stride;

            void write (float l, float r) noexcept
            {
                *left = l;
                *right = r;
                left += stride;
                right += stride;
            }
        };

        /** The sample that passes a checkpoint, through renderSample, in a loop
            for a shape (what moves given back to the run before, taken again
            after); updates the shape. Kept out of the loop, which it leaves cold. */
        SABRO_NOINLINE void renderCheckpointSample() noexcept
        {
            renderSample();

            if (! finished)
                shape = currentShape();
        }

        /** One sample in the loop for a shape: plain, or through renderSample where it
            passes a checkpoint; false once the loop must be left after it (the hit
            ended, in ended, or took another shape). */
        template <int loopShape>
        forcedinline bool renderInLoop (Moving& m, bool& ended) noexcept
        {
            if (reachesCheckpoint<loopShape> (m))
            {
                giveMoving (m, false);
                renderCheckpointSample();
                m = takeMoving();
                ended = finished;
                return ! ended && shape == loopShape;
            }

            ended = renderPlainSample<loopShape> (m);
            return ! ended;
        }

        /** Renders from sample i in the loop for the run's shape until the hit ends
            or takes another shape; returns the first sample not rendered. */
        int renderStretch (int i, int numSamples, Output& out) noexcept
        {
            switch (shape)
            {
                case serialShapes[0]: return renderShape<serialShapes[0]> (i, numSamples, out);
                case serialShapes[1]: return renderShape<serialShapes[1]> (i, numSamples, out);
                case serialShapes[2]: return renderShape<serialShapes[2]> (i, numSamples, out);
                case serialShapes[3]: return renderShape<serialShapes[3]> (i, numSamples, out);
                case parallelShapes[0]: return renderShape<parallelShapes[0]> (i, numSamples, out);
                case parallelShapes[1]: return renderShape<parallelShapes[1]> (i, numSamples, out);
                case parallelShapes[2]: return renderShape<parallelShapes[2]> (i, numSamples, out);
                case parallelShapes[3]: return renderShape<parallelShapes[3]> (i, numSamples, out);
                case parallelShapes[4]: return renderShape<parallelShapes[4]> (i, numSamples, out);
                case parallelShapes[5]: return renderShape<parallelShapes[5]> (i, numSamples, out);
                default: return i;
            }
        }

        template <int loopShape>
        SABRO_NOINLINE int renderShape (int i, const int numSamples, Output& out) noexcept
        {
            auto m = takeMoving();
            auto o = out;
            bool goesOn = true, ended = false;

            for (; i < numSamples && goesOn; ++i)
            {
                goesOn = renderInLoop<loopShape> (m, ended);
                o.write (m.outputLeft, m.outputRight);
            }

            giveMoving (m, ended);
            out = o;
            return i;
        }

        void setFrequency (float hz) noexcept
        {
            frequency = hz;
            increment = hz * 65535.0f / sampleRate;
        }

        /** One operator's sample: its phase moved on, its table read at 2 x ratio x
            the phase, moved by offset. */
        static forcedinline int advanceOperator (juce::uint16& phase, int& sample, float phaseIncrement, const juce::int16* table,
                                                 juce::uint32 ratio2, juce::uint32 offset) noexcept
        {
            phase = FMOperator::nextPhase (phase, phaseIncrement);
            sample = FMOperator::readTable (table, ratio2 * phase + offset);
            return sample;
        }

        int advanceCarrier (juce::uint32 offset) noexcept
        {
            return advanceOperator (carrierPhase, carrierSample, increment, carrierTable, carrierRatio2, offset);
        }

        /** Without feedback the modulator skips the feedback arithmetic, which
            would only add 0. */
        int advanceModulator() noexcept
        {
            const auto feedback = hasFeedback ? FMOperator::offsetFor (modulatorSample, feedbackDepthIndex) : 0u;
            return advanceOperator (modulatorPhase, modulatorSample, increment, modulatorTable, modulatorRatio2, feedback);
        }

        FMVoice& voice;
        VoiceEnvelope::Run amplitude, modulation, pitch;

        // What a hit keeps.
        const juce::int16* const carrierTable;
        const juce::int16* const modulatorTable;
        const juce::uint32 carrierRatio2, modulatorRatio2;
        const double feedbackDepthIndex; // exact: the index is a single precision knob value
        const double feedbackIndex;      // the same, or 0 without feedback: an index of 0 adds exactly nothing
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
        int shape = noShape; // while a loop for a shape renders

        JUCE_DECLARE_NON_COPYABLE (FMVoiceRun)
    };
}
