/*
 * Sets an operator's starting state and keeps its wave and ratio within range.
 */
#include "voice/FMOperator.h"

namespace ORB
{
    FMOperator::FMOperator() noexcept
        : table (WaveTables::get (0).data())
    {
    }

    void FMOperator::prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        setWave (0);
        setRatio (1);
        setModulationIndex (0.5);
        // Same frequency, but its phase increment is recomputed, so the new sample rate must
        // already be stored.
        setFrequency (frequency);
    }

    void FMOperator::setWave (int newWave) noexcept
    {
        wave = juce::jlimit (0, WaveTables::numWaves - 1, newWave);
        table = WaveTables::get (wave).data();
    }

    void FMOperator::setRatio (int newRatio) noexcept
    {
        // Ratio 0 would cancel the phase in the table position, so 0 becomes 1; 12 becomes 10.
        ratio = juce::jlimit (1, 10, newRatio);
    }
}
