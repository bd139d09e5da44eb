/*
 * Formats parameter values as short texts with units. The readout kind picks the unit and the
 * scaling from the stored value, and the character overload passes hertz and percent to the voice
 * overload so that both read alike.
 */
#include "editor/TooltipText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace ORB
{
    namespace TooltipText
    {
        juce::String number (double value)
        {
            std::ostringstream stream;
            // The classic locale keeps the decimal point a point and adds no digit grouping,
            // whatever the program's global locale is.
            stream.imbue (std::locale::classic());
            stream << value;
            return stream.str();
        }

        namespace
        {
            /** Whole units, or one decimal below ten (or below a hundred for hertz). */
            juce::String amount (double value, double decimalsBelow)
            {
                // The limit is tested before rounding: with a limit of 10, 4.24 gives "4.2", 43.2
                // gives "43" and 9.96 gives "10.0".
                return std::abs (value) < decimalsBelow ? juce::String (value, 1) : juce::String (juce::roundToInt (value));
            }

            juce::String duration (double seconds)
            {
                // 0.0042 gives "4.2 ms", 0.5 gives "500 ms" and 1.25 gives "1.25 s".
                return seconds < 1.0 ? amount (seconds * 1000.0, 10.0) + " ms" : juce::String (seconds, 2) + " s";
            }

            constexpr const char* waveNames[] { "sine", "half sine", "rectified sine", "quarter pulses",
                                                "double sine", "double rectified sine", "square", "ramp" };
        }

        juce::String readout (VoiceParams::Readout kind, double value)
        {
            using Readout = VoiceParams::Readout;

            switch (kind)
            {
                case Readout::percent:
                    return juce::String (juce::roundToInt (value * 100.0)) + " %";

                case Readout::pan:
                {
                    // 0.5 is the middle and each end is 100 %: 0.35 gives -30, so "30 % left". A
                    // value that rounds to 0 reads "centre".
                    const auto side = juce::roundToInt ((value - 0.5) * 200.0);
                    return side == 0 ? juce::String ("centre")
                                     : juce::String (std::abs (side)) + (side < 0 ? " % left" : " % right");
                }

                case Readout::hertz:
                    return amount (value, 100.0) + " Hz";

                case Readout::ratioPair:
                {
                    const auto pair = VoiceParams::ratioPair ((float) value);
                    return "C:M " + juce::String (pair.carrier) + ":" + juce::String (pair.modulator);
                }

                // A speed of 0.75 gives 2 x 0.25 = 0.5 seconds, so "glide 500 ms".
                case Readout::glide:
                    // The pitch glides over 2 x (1 - speed) seconds; speed 0 holds the start.
                    return value <= 0.0 ? juce::String ("no glide") : "glide " + duration (2.0 * (1.0 - value));

                case Readout::wave:
                    // The limits keep the index within the eight names, whose order has to follow
                    // VoiceParams::waveIndex.
                    return waveNames[juce::jlimit (0, 7, VoiceParams::waveIndex ((float) value))];

                case Readout::milliseconds:
                    return amount (value * 1000.0, 10.0) + " ms";

                case Readout::algorithm:
                    return value < 0.5 ? "FM" : "Mix";
            }

            // Reached only by a kind that has no case above, which then shows as a bare number.
            return number (value);
        }

        juce::String readout (CharacterParams::Readout kind, double value)
        {
            using Readout = CharacterParams::Readout;

            switch (kind)
            {
                case Readout::filterMode:
                    return CharacterParams::filterModeNames[(size_t) CharacterParams::filterModeOf ((float) value)];

                case Readout::hertz:
                    return readout (VoiceParams::Readout::hertz, value);

                case Readout::percent:
                    return readout (VoiceParams::Readout::percent, value);

                case Readout::octaves:
                {
                    const auto octaves = value * (double) CharacterParams::envelopeOctaves;
                    // Only the plus needs adding, as a negative amount brings its own sign and
                    // zero has none.
                    return (octaves > 0.0 ? "+" : "") + amount (octaves, 10.0) + " oct";
                }
            }

            return number (value);
        }
    }
}
