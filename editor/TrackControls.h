#pragma once

#include "editor/ClearTrackAttachment.h"
#include "editor/ConditionButton.h"
#include "editor/DesignSpace.h"
#include "editor/DrumTrackAttachment.h"
#include "editor/DrumTrackButton.h"
#include "editor/EvenHitsChooser.h"
#include "editor/LengthButtonAttachment.h"
#include "editor/ModulationSlider.h"
#include "editor/ParameterComboBox.h"
#include "editor/PopupButton.h"
#include "editor/RandomizerAttachment.h"

#include <array>
#include <memory>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The controls of one track row of the sequencer panel: 16 step buttons for the
        gates lane, 16 condition buttons for the conditions lane, 16 step bars for the
        other lanes, the length buttons, the speed box, the dice and the clear button,
        with everything that binds them.

        The dice's menu (a right click) throws it as a click does, or opens the track's
        "Even hits..." panel: while a choice is made there the grid shows the track's
        gates as they would become (in the bar and condition lanes too, as the gates
        they mark), OK lays them on the bound pattern's track as one undoable step and
        Cancel shows the gates as they are again.

        The gates lane shows the step buttons, the conditions lane a button per step
        with its condition, every other lane (see Lane) a bar per step. The dice
        throws nothing in the repeats and conditions lanes, so it is greyed there.
        The step bars, dice and clear buttons act on the values of the pattern the
        lane was bound for, so the window binds the lane again whenever the
        selected pattern changes. Every edit goes through the processor's edits.
    */
    class TrackControls
    {
    public:
        static constexpr int numSteps = Sequencer::numSteps;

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
        void showLane (Lane, int pattern);

        /** Places the row and shows the buttons or the bars of its lane, dimming the
            steps beyond the track's length. */
        void layout (const DesignSpace&);

        /** Marks one step (-1: none) as the one playing. */
        void setPlayingStep (int step);

        bool showsBars() const noexcept { return view == View::bars; }
        bool showsConditions() const noexcept { return view == View::conditions; }
        DrumTrackButton& getStepButton (int step) noexcept { return stepButtons[(size_t) step]; }
        ModulationSlider& getStepSlider (int step) noexcept { return stepSliders[(size_t) step]; }
        ConditionButton& getConditionButton (int step) noexcept { return conditionButtons[(size_t) step]; }
        juce::TextButton& getMinusButton() noexcept { return minus; }
        juce::TextButton& getPlusButton() noexcept { return plus; }
        ParameterComboBox& getSpeedBox() noexcept { return speed; }
        PopupButton& getDiceButton() noexcept { return dice; }
        EvenHitsChooser& getEvenHitsChooser() noexcept { return evenHits; }

        /** The dice menu's item that opens the even-hits panel. */
        static juce::String evenHitsItemText();

        /** Opens the even-hits panel, starting from the last choice made in it. */
        void openEvenHits();
        juce::TextButton& getClearButton() noexcept { return clear; }

    private:
        void dimBeyondLength();
        void showGatesOnBars (int mask);
        juce::PopupMenu createDiceMenu();
        /** While the even-hits panel shows: its result on the grid, from the track as
            it is now (a mask that changes meanwhile is previewed afresh). */
        void showEvenHitsPreview();
        void endEvenHitsPreview();
        /** The dice's and the clear button's tooltips say what they do in the lane. */
        void showButtonTooltips (Lane);
        /** What a step of a bar lane plays, as a person reads it ("548 Hz", "3 hits"). */
        juce::String stepValueText (Lane, int step) const;

        const int track;
        ORBDrumAudioProcessor& processor;
        EditOperations& edits;
        juce::RangedAudioParameter& activeLength;

        std::array<DrumTrackButton, numSteps> stepButtons;
        std::array<ModulationSlider, numSteps> stepSliders;
        std::array<ConditionButton, numSteps> conditionButtons;
        juce::TextButton minus { "-" }, plus { "+" };
        ParameterComboBox speed;
        PopupButton dice;
        juce::TextButton clear { "C" };
        EvenHitsChooser evenHits;
        enum class View
        {
            gates,
            bars,
            conditions
        };

        View view = View::gates;

        // What the dice and the even-hits panel act on: the lane and pattern last bound.
        Lane boundLane = Lane::gates;
        int boundPattern = 0;

        // The panel's choice: shown on the grid while previewing, offered again when
        // it next opens (-1 hits: none made yet).
        bool previewing = false;
        int chosenHits = -1, chosenRotation = 0;

        // After the controls: the bindings go before the buttons they listen to.
        std::unique_ptr<DrumTrackAttachment> gates;
        std::unique_ptr<LengthButtonAttachment> length;
        std::unique_ptr<RandomizerAttachment> randomiser;
        std::unique_ptr<ClearTrackAttachment> clearer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackControls)
    };
}
