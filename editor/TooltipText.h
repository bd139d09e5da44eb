#pragma once

#include "base/VoiceParameters.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** The texts the window shows as tooltips. */
    namespace TooltipText
    {
        /** A number as a standard output stream writes a double: general notation,
            up to six significant digits, no trailing zeros. */
        juce::String number (double value);

        // The voice knobs' texts.
        juce::String percent (double value);      // 0.5 -> "50%"
        juce::String pan (double value);          // 0..1 -> -100..100
        juce::String hertz (double value);        // 150 -> "150Hz"
        juce::String milliseconds (double value); // 0.1 -> "100ms"

        /** A value as a person reads it, in its own unit: "43 %", "544 Hz", "120 ms",
            "C:M 2:1", "square", "glide 500 ms", "30 % left". */
        juce::String readout (VoiceParams::Readout, double value);
    }
}
