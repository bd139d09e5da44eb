#pragma once

#include "voice/FMVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** One hit of a voice as a sample for a sampler: the voice as its knobs program it
        (its own tuning, no step's modulation, no MIDI note), from its trigger until it
        has rung out, in stereo as the voice pans it. The window drags it out as a WAV
        file, and sabro-host render --one-shot writes it.
    */
    namespace OneShot
    {
        /** The longest hit written; the longest releases end well before. */
        constexpr double maximumSeconds = 20.0;

        /** Renders one hit of a voice whose knobs are these plain values, at a sample
            rate, through its filter and drive where their values are given. */
        juce::AudioBuffer<float> render (const FMVoice::ParameterSources&, double sampleRate,
                                         const FMVoice::CharacterSources& = {});

        /** One hit of a processor's voice (0-based) as its knobs are set now. */
        juce::AudioBuffer<float> render (ORBDrumAudioProcessor&, int voice, double sampleRate);

        /** The sample rate a one-shot from the window uses: the host's, or 48 kHz before
            the host has given one. */
        double sampleRateOf (const ORBDrumAudioProcessor&) noexcept;

        /** Writes one hit of a processor's voice as a 24-bit WAV file. */
        juce::Result write (ORBDrumAudioProcessor&, int voice, double sampleRate, const juce::File&);
    }
}
