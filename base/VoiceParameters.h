#pragma once

#include <array>
#include <cstddef>

namespace ORB
{
    /** The eleven voice parameters that a step can modulate, in their fixed order.

        The order is shared by the voice's parameter sources, a step's modulation
        amounts, the saved step properties and the step grid's lanes.
    */
    enum class VoiceParam
    {
        level,
        pan,
        frequencyStart,
        frequencyEnd,
        ratio,
        speed,
        wave,
        feedback,
        release1,
        release2,
        algorithm
    };

    /** Everything about the eleven parameters, declared once: the host parameters,
        the voice, the pattern bank, the saved state and the window all read it here.
    */
    namespace VoiceParams
    {
        constexpr int count = 11;

        constexpr int index (VoiceParam p) noexcept { return static_cast<int> (p); }

        /** The range a knob covers. A curve base above 0 makes the knob logarithmic:
            value = base ^ (ln start + n * (ln end - ln start)) for the knob position n. */
        struct Range
        {
            float start, end;
            float interval = 0.0f;
            float curveBase = 0.0f;
            bool isInteger = false;
        };

        /** How a step's amount m (0..1) moves the knob's value for one hit. */
        enum class StepRule
        {
            towardsOne,           // value + m * (1 - value)
            towardsTopFrequency   // logarithmically from the value towards topFrequency
        };

        /** How the window writes a value for a person to read. */
        enum class Readout { percent, pan, hertz, ratioPair, glide, wave, milliseconds, algorithm };

        struct Info
        {
            VoiceParam parameter;
            const char* name;           // "Level": a saved step's property, the lane's name, the knob's caption
            const char* idSuffix;       // " LEVEL": the host parameter "VOICE1 LEVEL"
            const char* displaySuffix;  // " Level": the host's name "Voice 1 Level"
            Range range;
            float defaultValue;
            StepRule stepRule;
            Readout readout;
        };

        /** The frequency a step's full amount leads to. */
        constexpr double topFrequency = 3000.0;

        namespace Ranges
        {
            constexpr Range linear     { 0.0f, 1.0f, 0.01f };
            constexpr Range frequency  { 20.0f, 3001.0f, 0.0f, 2.71828182845904523536f };  // e: a plain exponential sweep
            constexpr Range release    { 0.0002f, 1.0f, 0.0f, 1.7f };
            constexpr Range onOff      { 0.0f, 1.0f, 1.0f, 0.0f, true };
        }

        /** In VoiceParam order. */
        constexpr std::array<Info, count> table {{
            { VoiceParam::level,          "Level",           " LEVEL",           " Level",           Ranges::linear,    0.5f,   StepRule::towardsOne,          Readout::percent },
            { VoiceParam::pan,            "Pan",             " PAN",             " Pan",             Ranges::linear,    0.5f,   StepRule::towardsOne,          Readout::pan },
            { VoiceParam::frequencyStart, "Frequency Start", " FREQUENCY START", " Start Frequency", Ranges::frequency, 150.0f, StepRule::towardsTopFrequency, Readout::hertz },
            { VoiceParam::frequencyEnd,   "Frequency End",   " FREQUENCY END",   " End Frequency",   Ranges::frequency, 150.0f, StepRule::towardsTopFrequency, Readout::hertz },
            { VoiceParam::ratio,          "Ratio",           " RATIO",           " Ratio",           Ranges::linear,    0.0f,   StepRule::towardsOne,          Readout::ratioPair },
            { VoiceParam::speed,          "Speed",           " SPEED",           " Speed",           Ranges::linear,    0.0f,   StepRule::towardsOne,          Readout::glide },
            { VoiceParam::wave,           "Wave",            " WAVE",            " Wave",            Ranges::linear,    0.0f,   StepRule::towardsOne,          Readout::wave },
            { VoiceParam::feedback,       "Feedback",        " FEEDBACK",        " Feedback",        Ranges::linear,    0.0f,   StepRule::towardsOne,          Readout::percent },
            { VoiceParam::release1,       "Release 1",       " RELEASE1",        " Release 1",       Ranges::release,   0.1f,   StepRule::towardsOne,          Readout::milliseconds },
            { VoiceParam::release2,       "Release 2",       " RELEASE2",        " Release 2",       Ranges::release,   0.1f,   StepRule::towardsOne,          Readout::milliseconds },
            { VoiceParam::algorithm,      "Algorithm",       " ALGO",            " Algorithm",       Ranges::onOff,     0.0f,   StepRule::towardsOne,          Readout::algorithm },
        }};

        constexpr const Info& info (VoiceParam p) noexcept  { return table[(std::size_t) index (p)]; }

        /** The order a voice's parameters have among the host's (after the voice's
            on/off switch and solo), which is also the order of the voice clipboard. */
        constexpr std::array<VoiceParam, count> hostOrder {
            VoiceParam::level, VoiceParam::pan, VoiceParam::frequencyStart, VoiceParam::frequencyEnd,
            VoiceParam::ratio, VoiceParam::wave, VoiceParam::feedback, VoiceParam::release1,
            VoiceParam::release2, VoiceParam::speed, VoiceParam::algorithm
        };

        /** The parameters a knob turns and a lane of the step grid edits: all but the algorithm. */
        constexpr int numKnobs = count - 1;

        /** The value one hit plays for a knob value and a step's amount, computed in
            double precision (frequencies as the knob shows them). */
        double modulated (VoiceParam, float knobValue, float amount) noexcept;

        /** The (modulator, carrier) ratios that a Ratio value selects: the modulator
            steps every ninth of the range, the carrier every ninetieth, wrapping 9 -> 1. */
        struct RatioPair { int modulator, carrier; };
        RatioPair ratioPair (float ratio) noexcept;

        /** The wave table a Wave value selects, 0..7. */
        int waveIndex (float wave) noexcept;
    }
}
