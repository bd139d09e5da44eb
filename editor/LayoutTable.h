#pragma once

#include "base/VoiceCharacterParameters.h"
#include "base/VoiceParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ORB
{
    /** Where everything sits in the 1264 x 948 design space (see DesignSpace).

        v is a voice 0..5, t a track 0..5, k a step 0..15, p a pattern 0..15.
    */
    namespace LayoutTable
    {
        using Area = juce::Rectangle<double>;

        // The voice panels along the top.
        double voiceColumn (int v) noexcept; // left edge of voice v's panel
        Area voicePanel (int v) noexcept;
        Area voiceNumber (int v) noexcept; // painted "1".."6"
        Area voiceMenuButton (int v) noexcept;
        Area muteButton (int v) noexcept;
        Area soloButton (int v) noexcept;
        Area algorithmBox (int v) noexcept;
        Area chokeGroupBadge (int v) noexcept;  // dots down from the voice number, left of the Level knob
        Area knob (int v, VoiceParam) noexcept; // every parameter but the algorithm
        Area knobCaption (int v, VoiceParam) noexcept;

        // The panel's other page: the filter's mode box, then its knobs and the drive
        // on the grid of the voice knobs, below the box.
        Area filterModeBox (int v) noexcept;
        Area filterModeCaption (int v) noexcept;
        Area characterKnob (int v, CharacterParam) noexcept; // every one but the mode
        Area characterKnobCaption (int v, CharacterParam) noexcept;
        Area startFrequencyLabel (int v) noexcept;
        Area endFrequencyLabel (int v) noexcept;

        // The sequencer panel below them.
        Area sequencerPanel() noexcept;
        Area logo() noexcept;
        Area fillButton() noexcept; // left of the lane box, above the track numbers
        Area laneSelector() noexcept;
        Area patternButton (int p) noexcept;
        Area swingSlider() noexcept; // right of the pattern buttons
        Area kitName() noexcept;     // between the swing bar and the gear
        Area settingsButton() noexcept;
        Area undoButton() noexcept; // left of the logo
        Area redoButton() noexcept;
        double trackRowTop (int t) noexcept;
        Area trackNumber (int t) noexcept; // painted "1".."6"
        Area stepControl (int t, int k) noexcept;
        Area lengthMinusButton (int t) noexcept;
        Area lengthPlusButton (int t) noexcept;
        Area speedBox (int t) noexcept;
        Area diceButton (int t) noexcept;
        Area clearButton (int t) noexcept;
        /** The even-hits panel of a track: over the other rows' buttons right of the
            grid, below the upper three rows and above the lower three, so no step of
            the track it previews is covered. */
        Area evenHitsChooser (int t) noexcept;

        // The pattern chain's strip, along the bottom of the sequencer panel below the
        // track rows, from the fill button's left edge to the clear buttons' right edge.
        Area chainStrip() noexcept;

        // The Standalone app's transport strip, below the sequencer panel in a design
        // that is taller by the strip.
        constexpr int standaloneDesignHeight = 1000;
        Area transportPanel() noexcept;
        Area playButton() noexcept;
        Area stopButton() noexcept;
        Area positionDisplay() noexcept;
        Area tempoSlider() noexcept;
        Area clockSourceCaption() noexcept; // painted "Clock"
        Area clockSourceBox() noexcept;

        /** The dashed lines between the groups of four steps. */
        constexpr std::array<double, 3> separatorX { 265.0, 481.0, 697.0 };
        constexpr double separatorTop = 578.0;
        constexpr double separatorBottom = 892.0;
        constexpr double separatorDash = 314.0 / 97.0; // dash, gap and thickness: 97 of them fill the line

        constexpr double panelCorner = 7.0;
        constexpr double numberFontHeight = 36.0;
        constexpr double captionFontHeight = 20.0;
    }
}
