#pragma once

#include <array>

/** The eleven voice parameters that a step can modulate, in their fixed order.

    The order is shared by the voice's parameter sources, a step's modulation
    amounts, the saved step properties and the editor's lanes.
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

namespace VoiceParams
{
    constexpr int count = 11;

    /** Display names; also the property names of a saved step. */
    constexpr std::array<const char*, count> names { "Level", "Pan", "Frequency Start", "Frequency End",
                                                     "Ratio", "Speed", "Wave", "Feedback",
                                                     "Release 1", "Release 2", "Algorithm" };

    /** Suffixes of the matching host parameter identifiers ("VOICE1" + suffix). */
    constexpr std::array<const char*, count> idSuffixes { " LEVEL", " PAN", " FREQUENCY START", " FREQUENCY END",
                                                          " RATIO", " SPEED", " WAVE", " FEEDBACK",
                                                          " RELEASE1", " RELEASE2", " ALGO" };

    constexpr int index (VoiceParam p) noexcept { return static_cast<int> (p); }
}
