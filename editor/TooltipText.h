#pragma once

#include "base/VoiceCharacterParameters.h"
#include "base/VoiceParameters.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** The texts the window shows as tooltips and beside the controls that move. */
    namespace TooltipText
    {
        /** A number as a standard output stream writes a double: general notation,
            up to six significant digits, no trailing zeros. */
        juce::String number (double value);

        /** A value as a person reads it, in its own unit: "43 %", "544 Hz", "120 ms",
            "C:M 2:1", "square", "glide 500 ms", "30 % left". The one way the window
            writes a voice parameter's value: in the knobs' and step bars' tooltips and
            beside a knob or bar while it moves. */
        juce::String readout (VoiceParams::Readout, double value);

        /** The same for the filter and the drive: "Off", "LP", "2.4 kHz"-style hertz as
            above, "60 %", "+3 oct". */
        juce::String readout (CharacterParams::Readout, double value);
    }
}
