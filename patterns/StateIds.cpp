/*
 * Builds the numbered and per-voice names of the saved tree once, on first use, and hands out
 * references to them. Later lookups are plain array accesses that create no strings.
 */
#include "patterns/StateIds.h"
#include "patterns/PatternBank.h"

namespace ORB
{
    namespace StateIds
    {
        namespace
        {
            template <int count>
            struct NumberedIds
            {
                explicit NumberedIds (const char* prefix)
                {
                    for (int i = 0; i < count; ++i)
                        ids[(size_t) i] = juce::Identifier (prefix + juce::String (i + 1));
                }

                // Number 1 is element 0. The number is not checked, so callers must stay within
                // 1..count.
                const juce::Identifier& operator[] (int number) const noexcept { return ids[(size_t) (number - 1)]; }

                std::array<juce::Identifier, (size_t) count> ids;
            };
        }

        const juce::Identifier& pattern (int number)
        {
            // A local static is initialised once even when threads race to the first call, and the
            // returned reference stays valid until the program shuts down.
            static const NumberedIds<PatternBank::numPatterns> ids ("pattern");
            return ids[number];
        }

        const juce::Identifier& track (int number)
        {
            static const NumberedIds<PatternBank::numTracks> ids ("track");
            return ids[number];
        }

        const juce::Identifier& step (int number)
        {
            static const NumberedIds<PatternBank::numSteps> ids ("step");
            return ids[number];
        }

        const juce::Identifier& mask (int number)
        {
            static const NumberedIds<PatternBank::numTracks> ids ("mask");
            return ids[number];
        }

        const juce::Identifier& voiceParam (int index)
        {
            // These names come from the VoiceParams table and serve as property names in saved
            // states: after a rename there, values saved under the old name would read as 0.
            static const auto ids = []
            {
                std::array<juce::Identifier, VoiceParams::count> result;
                for (int k = 0; k < VoiceParams::count; ++k)
                    result[(size_t) k] = juce::Identifier (VoiceParams::table[(size_t) k].name);
                return result;
            }();
            return ids[(size_t) index];
        }
    }
}
