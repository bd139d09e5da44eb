#pragma once

#include "editor/ClearTrackAttachment.h"
#include "editor/DesignSpace.h"
#include "editor/DrumTrackAttachment.h"
#include "editor/DrumTrackButton.h"
#include "editor/LengthButtonAttachment.h"
#include "editor/ModulationSlider.h"
#include "editor/ParameterComboBox.h"
#include "editor/RandomizerAttachment.h"

#include <array>
#include <memory>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The controls of one track row of the sequencer panel: 16 step buttons for the
        gates lane, 16 step bars for the other lanes, the length buttons, the speed
        box, the dice and the clear button, with everything that binds them.

        A lane is a number (see Lane): -3 the gates, -2 the step delays, -1 the skip
        probabilities, 0..9 the modulation of the voice parameter of that index.
        The step bars, dice and clear buttons act on the values of the pattern the
        lane was bound for, so the window binds the lane again whenever the
        selected pattern changes. Every edit goes through the processor's edits.
    */
    class TrackControls
    {
    public:
        static constexpr int numSteps = Sequencer::numSteps;
        static constexpr int gatesLane = Lane::gates;
        static constexpr int delayLane = Lane::delay;
        static constexpr int skipLane = Lane::skip;
        static constexpr int numModulationLanes = Lane::numModulationLanes;

        /** The looks of the row's controls; they must outlive the row. */
        struct Looks
        {
            juce::LookAndFeel& track;
            juce::LookAndFeel& dice;
            juce::LookAndFeel& clear;
            juce::LookAndFeel& plusMinus;
        };

        /** track is 0-based. Starts in the gates lane, the dice and clear buttons
            acting on the live mask alone until the first lane is bound. */
        TrackControls (int track, ORBDrumAudioProcessor&, const Looks&);
        ~TrackControls();

        /** Adds everything to the window; the step bars start hidden. */
        void addTo (juce::Component& parent);

        /** Binds the row to a lane of a pattern (0..15). The window lays the row out
            afterwards, which shows the buttons or the bars. */
        void showLane (int lane, int pattern);

        /** Places the row and shows the buttons or the bars of its lane, dimming the
            steps beyond the track's length. */
        void layout (const DesignSpace&);

        /** Marks one step (-1: none) as the one playing. */
        void setPlayingStep (int step);

        static bool isStepLane (int lane) noexcept  { return Lane::isStepLane (lane); }

        bool showsBars() const noexcept                         { return sliderView; }
        DrumTrackButton& getStepButton (int step) noexcept      { return stepButtons[(size_t) step]; }
        ModulationSlider& getStepSlider (int step) noexcept     { return stepSliders[(size_t) step]; }
        juce::TextButton& getMinusButton() noexcept             { return minus; }
        juce::TextButton& getPlusButton() noexcept              { return plus; }
        juce::ComboBox& getSpeedBox() noexcept                  { return speed; }
        juce::TextButton& getDiceButton() noexcept              { return dice; }
        juce::TextButton& getClearButton() noexcept             { return clear; }

    private:
        void dimBeyondLength();
        void showGatesOnBars (int mask);
        juce::String barTooltip (int lane, int step) const;

        const int track;
        ORBDrumAudioProcessor& processor;
        EditOperations& edits;
        juce::RangedAudioParameter& activeLength;

        std::array<DrumTrackButton, numSteps> stepButtons;
        std::array<ModulationSlider, numSteps> stepSliders;
        juce::TextButton minus { "-" }, plus { "+" };
        ParameterComboBox speed;
        juce::TextButton dice, clear { "C" };
        bool sliderView = false;

        // After the controls: the bindings go before the buttons they listen to.
        std::unique_ptr<DrumTrackAttachment> gates;
        std::unique_ptr<LengthButtonAttachment> length;
        std::unique_ptr<RandomizerAttachment> randomiser;
        std::unique_ptr<ClearTrackAttachment> clearer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackControls)
    };
}
