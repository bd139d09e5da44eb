#pragma once

#include <juce_core/juce_core.h>

/** The texts the voice knobs show as tooltips. */
namespace TooltipText
{
    /** A number as a standard output stream writes a double: general notation,
        up to six significant digits, no trailing zeros. */
    juce::String number (double value);

    juce::String percent (double value);      // 0.5 -> "50%"
    juce::String pan (double value);          // 0..1 -> -100..100
    juce::String hertz (double value);        // 150 -> "150Hz"
    juce::String milliseconds (double value); // 0.1 -> "100ms"
}
