#pragma once

#include <array>
#include <cstddef>

namespace ORB
{
    /** The shape of the sequencer and the settings of its tracks, declared once: the
        host parameters, the pattern bank, the TrackSequencer and the window read them here.
    */
    namespace Sequencer
    {
        // The kit's size: track n drives voice n, so this is the number of voices too,
        // and every count of tracks or voices in the project is this one.
        constexpr int numTracks = 6;
        constexpr int numSteps = 16;
        constexpr int numPatterns = 16;

        /** A whole-number setting of a track: its identifier suffix ("ACTIVE TRACK 1" +
            suffix), the suffix of its display name ("Track 1" + suffix) and its range. */
        struct TrackSetting
        {
            const char* idSuffix;
            const char* displaySuffix;
            int minimum, maximum, defaultValue;

            constexpr int clamp (int value) const noexcept
            {
                return value < minimum ? minimum : (value > maximum ? maximum : value);
            }
        };

        // clang-format off: a table, aligned by its columns
        constexpr TrackSetting mask { " MASK", "", 0, (1 << numSteps) - 1, 0 }; // bit k set: step k + 1 plays
        constexpr TrackSetting length { " LENGTH", " Length", 1, numSteps, 8 };
        constexpr TrackSetting speed { " SPEED", " Speed", 1, 10, 7 }; // an index into the rates below
        // clang-format on

        /** A pattern's swing: how late every second step of a track starts, from 0.5
            (straight) to 0.75; (swing - 0.5) x 2 of a step. */
        struct Swing
        {
            float minimum, maximum, defaultValue;
        };

        constexpr Swing swing { 0.5f, 0.75f, 0.5f };

        /** A voice's on/off switch and solo ("VOICE1" + suffix, "Voice 1" + suffix). */
        struct Switch
        {
            const char* idSuffix;
            const char* displaySuffix;
            bool defaultValue;
        };

        // clang-format off: a table, aligned by its columns
        constexpr Switch toggle { " TOGGLE", " Toggle", true };
        constexpr Switch solo { " SOLO", " Solo", false };
        // clang-format on

        /** Steps per whole note for each speed 1..10, and the names the window gives them
            (steps per quarter note; "x4" is one step per sixteenth). */
        constexpr std::array<float, 10> stepsPerWholeNote { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f };
        constexpr std::array<const char*, 10> speedNames { "/2", "/1.5", "x1", "x1.5", "x2", "x3", "x4", "x6", "x8", "x12" };
        static_assert (stepsPerWholeNote.size() == (std::size_t) speed.maximum && speedNames.size() == (std::size_t) speed.maximum);
    }
}
