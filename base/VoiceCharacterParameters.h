#pragma once

#include "base/VoiceParameters.h"

#include <array>
#include <cstddef>

namespace ORB
{
    /** The parameters that shape a voice after its two operators: its filter and
        its drive. Unlike the eleven VoiceParams, a step does not modulate them, so
        they have no lane and no step property; they are host parameters that come
        after all the others.
    */
    enum class CharacterParam
    {
        filterMode,
        cutoff,
        resonance,
        envelopeAmount,
        drive
    };

    namespace CharacterParams
    {
        constexpr int count = 5;

        constexpr int index (CharacterParam p) noexcept { return static_cast<int> (p); }

        /** What the filter lets through; Off leaves the voice as it was. */
        enum class FilterMode
        {
            off,
            lowPass,
            bandPass,
            highPass
        };

        constexpr int numFilterModes = 4;

        /** The mode a Filter Mode value selects (its value is the mode's index). */
        constexpr FilterMode filterModeOf (float value) noexcept
        {
            return value >= 2.5f   ? FilterMode::highPass
                   : value >= 1.5f ? FilterMode::bandPass
                   : value >= 0.5f ? FilterMode::lowPass
                                   : FilterMode::off;
        }

        /** How the window writes a value for a person to read. */
        enum class Readout
        {
            filterMode,
            hertz,
            percent,
            octaves
        };

        struct Info
        {
            CharacterParam parameter;
            const char* name;          // "Cutoff": the knob's caption
            const char* idSuffix;      // " FILTER CUTOFF": the host parameter "VOICE1 FILTER CUTOFF"
            const char* displaySuffix; // " Filter Cutoff": the host's name "Voice 1 Filter Cutoff"
            VoiceParams::Range range;
            float defaultValue;
            Readout readout;
        };

        /** The octaves the cutoff moves at an envelope amount of 1 (or -1) while the
            voice's amplitude envelope is at its peak. */
        constexpr float envelopeOctaves = 6.0f;

        namespace Ranges
        {
            // clang-format off: a table, aligned by its columns
            constexpr VoiceParams::Range filterMode { 0.0f, (float) (numFilterModes - 1), 1.0f, 0.0f, true };
            constexpr VoiceParams::Range cutoff { 20.0f, 20000.0f, 0.0f, 2.71828182845904523536f }; // e: a plain exponential sweep
            constexpr VoiceParams::Range unipolar { 0.0f, 1.0f, 0.01f };
            constexpr VoiceParams::Range bipolar { -1.0f, 1.0f, 0.01f };
            // clang-format on
        }

        /** In CharacterParam order, which is also their order among the host's. */
        // clang-format off: a table, aligned by its columns
        constexpr std::array<Info, count> table { {
            { CharacterParam::filterMode, "Filter", " FILTER MODE", " Filter Mode", Ranges::filterMode, 0.0f, Readout::filterMode },
            { CharacterParam::cutoff, "Cutoff", " FILTER CUTOFF", " Filter Cutoff", Ranges::cutoff, 2000.0f, Readout::hertz },
            { CharacterParam::resonance, "Resonance", " FILTER RESONANCE", " Filter Resonance", Ranges::unipolar, 0.0f, Readout::percent },
            { CharacterParam::envelopeAmount, "Envelope", " FILTER ENVELOPE", " Filter Envelope", Ranges::bipolar, 0.0f, Readout::octaves },
            { CharacterParam::drive, "Drive", " DRIVE", " Drive", Ranges::unipolar, 0.0f, Readout::percent },
        } };
        // clang-format on

        constexpr const Info& info (CharacterParam p) noexcept { return table[(std::size_t) index (p)]; }

        /** The names of the filter modes, in FilterMode order. */
        constexpr std::array<const char*, numFilterModes> filterModeNames { "Off", "LP", "BP", "HP" };
    }
}
