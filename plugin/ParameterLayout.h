#pragma once

#include "base/VoiceParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** The host parameters of the plug-in: one table, built once by the processor. */
    namespace ParameterLayout
    {
        /** A range whose normalised scale maps exponentially onto [start, end]:
            value = base ^ (ln start + n * (ln end - ln start)), clamped to the range.

            With base e this is the plain exponential sweep start * (end / start)^n.
            With another base the normalised scale covers only part of the declared
            range; plain values below it normalise to less than 0 and the framework
            limits them to the lowest value the curve reaches.
        */
        juce::NormalisableRange<float> logarithmicRange (float start, float end, float base);

        /** The range of a voice knob: linear, or logarithmic when it has a curve base. */
        juce::NormalisableRange<float> knobRange (const VoiceParams::Range&);

        /** Frequency knobs: 20..3001 Hz over base e. */
        juce::NormalisableRange<float> frequencyRange();

        /** Release knobs: 0.0002..1 over base 1.7 (so the usable scale is 0.010894869..1). */
        juce::NormalisableRange<float> releaseRange();

        /** The parameters that came first, which keep their identifiers, order and ranges. */
        constexpr int numOriginalParameters = 97;

        /** All parameters in host order: "PATTERN", then sixteen per voice and track
            (97 in all), then the five filter and drive parameters of each voice. */
        juce::AudioProcessorValueTreeState::ParameterLayout create();
    }
}
