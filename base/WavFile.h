#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB
{
    /** WAV files as the instrument writes them: 24-bit PCM, every channel of a buffer. */
    namespace WavFile
    {
        constexpr int bitsPerSample = 24;

        /** Writes the buffer, replacing any existing file; a failed write leaves no half
            file behind. */
        juce::Result write (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);
    }
}
