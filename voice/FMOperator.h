#pragma once

#include "voice/WaveTables.h"

namespace ORB
{
    /** One table oscillator of the drum voice.

        The phase is a 16-bit integer accumulator (one cycle = 65536) that moves by
        frequency * 65535 / sample rate per sample, with the fraction dropped every
        sample. The table runs at 2 * ratio times the phase, so an operator sounds at
        about 2 * ratio * frequency. Its table position can be offset by the output
        of a modulation source: itself (feedback, depth 2 * 32767 * index) or another
        operator (depth 4 * 32767 * index). Tables are read with linear
        interpolation between neighbouring entries in 1/64 steps.

        The voice drives its two operators through the specialised advance functions,
        which it picks per hit; advance() follows the configured source and gives
        the same result.
    */
    class FMOperator
    {
    public:
        FMOperator() noexcept;

        /** Takes the sample rate and returns to the initial settings: phase and
            output 0, wave 0, ratio 1, modulation index 0.5. */
        void prepare (float newSampleRate) noexcept;

        /** Rewinds the phase and clears the last output. */
        void reset() noexcept
        {
            phase = 0;
            sample = 0;
            output = 0.0f;
        }

        void setModulationSource (FMOperator* newSource) noexcept { source = newSource; }
        void setModulationIndex (double newIndex) noexcept { modulationIndex = newIndex; }
        void setWave (int newWave) noexcept;
        void setRatio (int newRatio) noexcept;

        void setFrequency (float hz) noexcept
        {
            frequency = hz;
            phaseIncrement = hz * 65535.0f / sampleRate;
        }

        /** Takes over another operator's frequency; both must run at the same sample rate. */
        void setFrequencyFrom (const FMOperator& other) noexcept
        {
            frequency = other.frequency;
            phaseIncrement = other.phaseIncrement;
        }

        /** Steps the oscillator once, following its modulation source (which is
            advanced first when it is another operator), and returns the new output. */
        float advance() noexcept
        {
            if (source == nullptr)
                return advanceUnmodulated();

            if (source == this)
                return advanceWithFeedback();

            source->advance();
            return advanceModulatedBy (*source);
        }

        /** Steps without any modulation. */
        float advanceUnmodulated() noexcept
        {
            return read (nextPhasePosition());
        }

        /** Steps with self-feedback from the previous output: the table position
            moves by trunc (2 * 32767 * output * index). */
        float advanceWithFeedback() noexcept
        {
            return read (nextPhasePosition() + modulationOffset (sample, feedbackDepth));
        }

        /** Steps modulated by another operator's output of this sample, which must
            already have been advanced: the table position moves by
            trunc (4 * 32767 * its output * index). */
        float advanceModulatedBy (const FMOperator& modulator) noexcept
        {
            return read (nextPhasePosition() + modulationOffset (modulator.sample, modulatorDepth));
        }

        /** The modulation depths per unit of index: 2 x 32767 for feedback, 4 x 32767
            for another operator, over the 32768 of a sample's scale. */
        static constexpr double feedbackDepth = 2.0 * 32767.0 / 32768.0;
        static constexpr double modulatorDepth = 4.0 * 32767.0 / 32768.0;

        /** The phase after one sample: single precision, truncated. The dropped
            fraction is part of the instrument's slightly flat, grainy pitch. The
            64-bit conversion keeps any frequency well defined; the cast to 16 bits
            wraps the cycle. */
        static juce::uint16 nextPhase (juce::uint16 phase, float increment) noexcept
        {
            return static_cast<juce::uint16> (static_cast<juce::int64> (static_cast<float> (phase) + increment));
        }

        /** trunc (source sample x depth x index), given depth x index. For a single
            precision index this is exactly what modulationOffset gives: depth has 15
            significant bits and the index 24, so depth x index is exact, and sample
            x depth x index is the same exact product rounded once either way. */
        static juce::uint32 offsetFor (int sourceSample, double depthTimesIndex) noexcept
        {
            return static_cast<juce::uint32> (static_cast<int> (static_cast<double> (sourceSample) * depthTimesIndex));
        }

        /** The table read: linear interpolation between neighbouring entries in 1/64
            steps; returns output x 32768. */
        static int readTable (const juce::int16* table, juce::uint32 position) noexcept
        {
            position &= 0xffffu;
            const auto index = position >> 6;
            const auto fraction = static_cast<int> (position & 63u);
            const int left = table[index];
            const int right = table[index + 1];

            // >> on a negative difference floors, which is what the tables were tuned for.
            return left + ((fraction * (right - left)) >> 6);
        }

        float getOutput() const noexcept { return output; }
        float getFrequency() const noexcept { return frequency; }
        juce::uint16 getPhase() const noexcept { return phase; }
        int getWave() const noexcept { return wave; }
        int getRatio() const noexcept { return ratio; }
        double getModulationIndex() const noexcept { return modulationIndex; }
        const FMOperator* getModulationSource() const noexcept { return source; }

    private:
        friend class VoiceBatchRenderer;
        friend class FMVoiceRun;

        /** Moves the phase on and returns the unmodulated table position. */
        juce::uint32 nextPhasePosition() noexcept
        {
            phase = nextPhase (phase, phaseIncrement);
            return 2u * static_cast<juce::uint32> (ratio) * static_cast<juce::uint32> (phase);
        }

        /** The output is sample / 32768, so sample * (depth / 32768) is exactly
            depth * output; working from the integer keeps the float conversion
            of the output off the feedback path. */
        juce::uint32 modulationOffset (int sourceSample, double depthPerStep) const noexcept
        {
            return static_cast<juce::uint32> (static_cast<int> (static_cast<double> (sourceSample) * depthPerStep * modulationIndex));
        }

        float read (juce::uint32 position) noexcept
        {
            sample = readTable (table, position);
            output = static_cast<float> (sample) * (1.0f / 32768.0f);
            return output;
        }

        FMOperator* source = nullptr;
        const juce::int16* table = nullptr;
        double modulationIndex = 0.5;
        float sampleRate = 44100.0f;
        float frequency = 0.0f;
        float phaseIncrement = 0.0f;
        float output = 0.0f;
        int sample = 0; // output x 32768
        juce::uint16 phase = 0;
        int wave = 0;
        int ratio = 1;

        JUCE_LEAK_DETECTOR (FMOperator)
    };
}
