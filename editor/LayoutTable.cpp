/*
 * Gives each control and painted area its place in design units; DesignSpace turns these into
 * pixels elsewhere. Places are computed from an index: voices step 209 to the right, track rows 54
 * down, steps 54 across. The functions hold no state and check no index, so the caller must keep
 * within the ranges in the header. Several areas are tied to each other by their numbers alone, so
 * moving one means moving its partners.
 */
#include "editor/LayoutTable.h"

namespace ORB
{
    namespace LayoutTable
    {
        namespace
        {
            constexpr double knobSize = 75.0;
            constexpr double captionSize = 107.0;
            constexpr double frequencyLabelHeight = 2000.0 / 77.0;

            // Knobs come in pairs, in the order of the voice parameters: left then right,
            // one row per pair.
            int knobColumn (VoiceParam p) noexcept { return VoiceParams::index (p) % 2; }
            // Parameter index 5 gives column 5 % 2 = 1 and row 5 / 2 = 2: the right knob of the
            // third row.
            int knobRow (VoiceParam p) noexcept { return VoiceParams::index (p) / 2; }
        }

        // clang-format off: the design's areas, aligned by their columns
        double voiceColumn (int v) noexcept { return 10.0 + 209.0 * v; }
        // Panels are 199 wide on a pitch of 209, which leaves gaps of 10. Voice 5 starts at 1055
        // and ends at 1254, the right edge of the sequencer panel.
        Area voicePanel (int v) noexcept { return { voiceColumn (v), 10.0, 199.0, 498.0 }; }
        Area voiceNumber (int v) noexcept { return { voiceColumn (v) + 6.0, 22.0, 26.0, 32.0 }; }
        Area voiceMenuButton (int v) noexcept { return { voiceColumn (v), 22.0, 32.0, 32.0 }; }
        Area muteButton (int v) noexcept { return { voiceColumn (v) + 39.0, 22.0, 32.0, 32.0 }; }
        Area soloButton (int v) noexcept { return { voiceColumn (v) + 78.0, 22.0, 32.0, 32.0 }; }
        Area algorithmBox (int v) noexcept { return { voiceColumn (v) + 117.0, 22.0, 70.0, 32.0 }; }
        Area chokeGroupBadge (int v) noexcept { return { voiceColumn (v) + 5.0, 58.0, 11.0, 41.0 }; }

        Area knob (int v, VoiceParam p) noexcept
        {
            return { voiceColumn (v) + (knobColumn (p) == 0 ? 16.0 : 107.0), 61.0 + 89.0 * knobRow (p), knobSize, knobSize };
        }

        Area knobCaption (int v, VoiceParam p) noexcept
        {
            // The caption shares its knob's centre: on the left 16 + 75 / 2 = 53.5 = 107 / 2, on
            // the right 107 + 37.5 = 91 + 53.5. It reaches down into the next row, so its text
            // must be drawn at the top.
            return { voiceColumn (v) + (knobColumn (p) == 0 ? 0.0 : 91.0), 131.0 + 89.0 * knobRow (p), captionSize, captionSize };
        }

        Area filterModeBox (int v) noexcept { return { voiceColumn (v) + 16.0, 76.0, 166.0, 32.0 }; }
        Area filterModeCaption (int v) noexcept { return { voiceColumn (v), 112.0, 199.0, 30.0 }; }

        // Cutoff and resonance, then envelope and drive: the second and third rows of knobs.
        Area characterKnob (int v, CharacterParam p) noexcept
        {
            // The mode has no knob, so the grid counts from the parameter after it. Index 3 gives
            // k = 2: left column, y = 150 + 89 = 239. Index 0 would give k = -1 and land on the
            // place of k = 1.
            const auto k = CharacterParams::index (p) - 1;
            return { voiceColumn (v) + (k % 2 == 0 ? 16.0 : 107.0), 150.0 + 89.0 * (k / 2), knobSize, knobSize };
        }

        Area characterKnobCaption (int v, CharacterParam p) noexcept
        {
            const auto k = CharacterParams::index (p) - 1;
            return { voiceColumn (v) + (k % 2 == 0 ? 0.0 : 91.0), 220.0 + 89.0 * (k / 2), captionSize, captionSize };
        }

        // At 220 = 131 + 89 the labels take the caption places of the second knob row.
        Area startFrequencyLabel (int v) noexcept { return { voiceColumn (v), 220.0, captionSize, frequencyLabelHeight }; }
        Area endFrequencyLabel (int v) noexcept { return { voiceColumn (v) + 91.0, 220.0, captionSize, frequencyLabelHeight }; }

        Area sequencerPanel() noexcept { return { 10.0, 518.0, 1244.0, 420.0 }; }
        Area logo() noexcept { return { 1187.0, 518.0, 60.0, 60.0 }; }
        Area fillButton() noexcept { return { 12.0, 532.0, 38.0, 32.0 }; }
        Area laneSelector() noexcept { return { 54.0, 532.0, 192.0, 32.0 }; }
        Area patternButton (int p) noexcept { return { 256.0 + 34.0 * p, 531.0, 29.0, 33.0 }; }
        Area swingSlider() noexcept { return { 805.0, 532.0, 100.0, 32.0 }; }
        Area kitName() noexcept { return { 913.0, 532.0, 145.0, 32.0 }; }
        Area settingsButton() noexcept { return { 1066.0, 531.0, 33.0, 33.0 }; }
        Area undoButton() noexcept { return { 1107.0, 531.0, 33.0, 33.0 }; }
        Area redoButton() noexcept { return { 1147.0, 531.0, 33.0, 33.0 }; }
        double trackRowTop (int t) noexcept { return 578.0 + 54.0 * t; }
        Area trackNumber (int t) noexcept { return { 10.0, trackRowTop (t), 44.0, 44.0 }; }
        // Steps are 44 wide with gaps of 10. Step 3 ends at 260 and step 4 starts at 270, so the
        // separator at 265 runs midway; the last row ends at 848 + 44 = 892, where the separators
        // end.
        Area stepControl (int t, int k) noexcept { return { 54.0 * (k + 1), trackRowTop (t), 44.0, 44.0 }; }
        Area lengthMinusButton (int t) noexcept { return { 922.0, trackRowTop (t) + 5.0, 33.0, 33.0 }; }
        Area lengthPlusButton (int t) noexcept { return { 962.0, trackRowTop (t) + 5.0, 33.0, 33.0 }; }
        Area speedBox (int t) noexcept { return { 1002.0, trackRowTop (t) + 6.0, 160.0, 32.0 }; }
        Area diceButton (int t) noexcept { return { 1169.0, trackRowTop (t) + 5.0, 33.0, 33.0 }; }
        Area clearButton (int t) noexcept { return { 1209.0, trackRowTop (t) + 5.0, 33.0, 33.0 }; }
        // Either way 4 units stay free beside the track's own row: for track 2 the panel starts at
        // 686 + 48 = 734, below the row's end at 730; for track 3 it ends at 564 + 172 = 736,
        // above the row's start at 740.
        Area evenHitsChooser (int t) noexcept { return { 922.0, t < 3 ? trackRowTop (t) + 48.0 : trackRowTop (t) - 176.0, 330.0, 172.0 }; }

        Area chainStrip() noexcept { return { 12.0, 898.0, 1230.0, 34.0 }; }

        Area transportPanel() noexcept { return { 10.0, 948.0, 1244.0, 42.0 }; }
        Area playButton() noexcept { return { 22.0, 953.0, 32.0, 32.0 }; }
        Area stopButton() noexcept { return { 60.0, 953.0, 32.0, 32.0 }; }
        Area positionDisplay() noexcept { return { 106.0, 954.0, 96.0, 30.0 }; }
        Area tempoSlider() noexcept { return { 216.0, 954.0, 160.0, 30.0 }; }
        Area clockSourceCaption() noexcept { return { 396.0, 953.0, 64.0, 32.0 }; }
        Area clockSourceBox() noexcept { return { 460.0, 954.0, 170.0, 30.0 }; }
        // clang-format on
    }
}
