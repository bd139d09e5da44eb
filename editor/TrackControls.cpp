/*
 * Builds and runs the controls of one track: three sets of sixteen step controls, of which the
 * current view shows one, and the buttons beside them. The window calls addTo once, then showLane
 * to bind a lane and pattern, then layout, which is what puts the new view on screen. Edits go
 * through EditOperations, and mask changes come back through the gates attachment. While an
 * even-hits choice is being previewed, its mask is drawn over the stored one until the choice is
 * applied or cancelled.
 */
#include "editor/TrackControls.h"
#include "editor/LayoutTable.h"
#include "editor/TooltipText.h"
#include "base/ParameterIds.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    namespace
    {
        /** Speeds 1..10 in item order (item index = speed - 1). */
        juce::StringArray speedNames()
        {
            return { Sequencer::speedNames.data(), (int) Sequencer::speedNames.size() };
        }
    }

    TrackControls::TrackControls (int trackIndex, ORBDrumAudioProcessor& p, const Looks& looks)
        : track (trackIndex),
          processor (p),
          edits (p.getEdits()),
          activeLength (p.getPatternModel().liveParameter (trackIndex, ModelValue::TrackValue::length)),
          speed (speedNames()),
          dice (juce::String (trackIndex + 1))
    {
        // track counts from 0, while titles, component names and parameter identifiers count from
        // 1.
        const auto number = juce::String (track + 1);
        const auto trackName = "Track " + number;

        std::vector<juce::Button*> buttons;
        for (int k = 0; k < numSteps; ++k)
        {
            const auto stepName = trackName + " step " + juce::String (k + 1);

            auto& button = stepButtons[(size_t) k];
            button.setTitle (stepName);
            button.setLookAndFeel (&looks.track);
            buttons.push_back (&button);

            auto& slider = stepSliders[(size_t) k];
            slider.setTitle (stepName + " value");
            slider.setLookAndFeel (&looks.track);

            auto& condition = conditionButtons[(size_t) k];
            condition.setTitle (stepName + " condition");
            condition.setStepNumber (k);
        }

        gates = std::make_unique<DrumTrackAttachment> (edits, track, buttons, ParameterIds::track (track + 1, Sequencer::mask.idSuffix));

        // The bars show which steps sound, whatever changed the mask; a preview is
        // made afresh from the new mask.
        gates->onMaskChanged = [this] (int mask) {
            // The stored mask goes first and the preview second, so a running preview stays on
            // top; with no preview the second call does nothing.
            showGatesOnBars (mask);
            showEvenHitsPreview();
        };

        minus.setTitle (trackName + " shorter");
        plus.setTitle (trackName + " longer");
        minus.setTooltip (trackName + ": one step shorter (1 step at the least)");
        plus.setTooltip (trackName + ": one step longer (16 steps at the most)");
        for (auto* button : { &minus, &plus })
        {
            button->setLookAndFeel (&looks.plusMinus);

            // After the attachment has applied the new length (listeners run before
            // onClick): the dimmed steps follow at once.
            button->onClick = [this] { dimBeyondLength(); };
        }

        length = std::make_unique<LengthButtonAttachment> (edits, track, plus, minus);

        speed.setTitle (trackName + " speed");
        speed.setLookAndFeel (&looks.track);
        speed.attach (edits, ModelValue::liveTrackSetting (track, ModelValue::TrackValue::speed));

        dice.setTitle (trackName + " randomise");
        dice.setLookAndFeel (&looks.dice);
        // The callback replaces the whole menu instead of adding to it, so items put in dice.menu
        // would not show.
        dice.extendMenu = [this] (juce::PopupMenu& menu) { menu = createDiceMenu(); };

        evenHits.setLookAndFeel (&looks.track);
        evenHits.onChange = [this] (int hits, int rotation) {
            // The choice is kept after a cancel or an apply, so the chooser opens with it the next
            // time. A negative chosenHits means that nothing has been chosen yet.
            chosenHits = hits;
            chosenRotation = rotation;
            previewing = true;
            showEvenHitsPreview();
        };
        evenHits.onCancel = [this] { endEvenHitsPreview(); };
        evenHits.onApply = [this] (int hits, int rotation) {
            // The preview ends before the edit. Otherwise the mask change caused by the edit would
            // come back through onMaskChanged and start drawing a preview again from the new mask.
            endEvenHitsPreview();
            edits.setEvenHits (boundPattern, track, hits, rotation);
        };
        clear.setTitle (trackName + " clear");
        clear.setLookAndFeel (&looks.clear);

        showButtonTooltips (Lane::gates);

        // The clear button toggles in the gates lane; being "on" must not look different.
        for (auto* button : std::initializer_list<juce::TextButton*> { &dice, &clear })
            button->setColour (juce::TextButton::buttonOnColourId, button->findColour (juce::TextButton::buttonColourId));

        // Until the window binds the first lane: the live pattern's gates.
        const auto pattern = edits.getModel().getLivePattern();
        // Must name the same pattern as the two attachments below, because the dice menu and the
        // even-hits edit use boundPattern while the buttons use the attachments.
        boundPattern = pattern;
        randomiser = std::make_unique<RandomizerAttachment> (edits, pattern, track, Lane::gates, dice, "TRACK " + number + " RANDOM");
        clearer = std::make_unique<ClearTrackAttachment> (edits, pattern, track, Lane::gates, clear, "TRACK " + number + " CLEAR");
    }

    TrackControls::~TrackControls()
    {
        // The chooser closes while gates still exists, because its callbacks reach gates through
        // endEvenHitsPreview. The attachments then go before the controls they were given.
        evenHits.close();
        evenHits.setLookAndFeel (nullptr);
        clearer.reset();
        randomiser.reset();
        length.reset();
        gates.reset();
    }

    void TrackControls::addTo (juce::Component& parent)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            // The step buttons start visible and the other two sets hidden, matching the gates
            // lane that the constructor binds.
            parent.addAndMakeVisible (stepButtons[(size_t) k]);
            parent.addChildComponent (stepSliders[(size_t) k]);
            parent.addChildComponent (conditionButtons[(size_t) k]);
        }

        for (auto* component : std::initializer_list<juce::Component*> { &minus, &plus, &speed, &dice, &clear })
            parent.addAndMakeVisible (component);

        // Added last, so that the chooser lies in front of the track's other controls when it
        // opens.
        parent.addChildComponent (evenHits);
    }

    juce::String TrackControls::evenHitsItemText()
    {
        // The escapes are the UTF-8 bytes of an ellipsis. CharPointer_UTF8 is needed because a
        // juce::String made from a plain char literal expects ASCII.
        return juce::String (juce::CharPointer_UTF8 ("Even hits\xe2\x80\xa6"));
    }

    juce::PopupMenu TrackControls::createDiceMenu()
    {
        juce::PopupMenu menu;
        const auto throwText = boundLane == Lane::gates ? juce::String ("Random gates") : "Random \"" + juce::String (Lanes::boxName (boundLane)) + "\" values";
        // The text belongs to the lane bound when the menu was built, but the action reads
        // boundPattern and boundLane when the item is chosen. In a lane that cannot be randomised
        // the item is shown disabled.
        menu.addItem (throwText, Lanes::canRandomise (boundLane), false, [this] { edits.randomise (boundPattern, track, boundLane); });
        menu.addItem (evenHitsItemText(), [this] { openEvenHits(); });
        return menu;
    }

    // The suggested number of hits is three eighths of the length, rounded: length 5 gives (15 +
    // 4) / 8 = 2. Length 1 gives 7 / 8 = 0, which is raised to 1.
    void TrackControls::openEvenHits()
    {
        const auto trackLength = (int) activeLength.convertFrom0to1 (activeLength.getValue());

        // Before any choice, one that suits the length: 3 of 8, 6 of 16, 2 of 4.
        const auto hits = chosenHits >= 0 ? chosenHits : juce::jmax (1, (3 * trackLength + 4) / 8);
        evenHits.open ("Track " + juce::String (track + 1), trackLength, hits, chosenRotation);
    }

    void TrackControls::showEvenHitsPreview()
    {
        if (! previewing)
            return;

        // Works out the mask without storing it, so a preview changes only what is drawn. It is
        // computed anew on each call, as the bound pattern may have changed since the last one.
        const auto mask = edits.evenHitsMask (boundPattern, track, chosenHits, chosenRotation);
        gates->showMask (mask);
        showGatesOnBars (mask);
    }

    void TrackControls::endEvenHitsPreview()
    {
        // Cleared first, so that nothing called from here draws the preview again; then the
        // attachment's own mask replaces the previewed one on buttons and bars.
        previewing = false;
        gates->showMask (gates->getMask());
        showGatesOnBars (gates->getMask());
    }

    // Rebinds the track to a lane of a pattern. It sets view but neither moves nor shows the step
    // controls, so a layout call has to follow when the view changes.
    void TrackControls::showLane (Lane lane, int pattern)
    {
        const auto number = juce::String (track + 1);
        const auto suffix = Lanes::isStepLane (lane) ? " MOD" : "";

        boundLane = lane;
        boundPattern = pattern;
        // The old attachments go before the new ones are made, so the dice and clear buttons never
        // serve two lanes at once.
        clearer.reset();
        randomiser.reset();
        randomiser = std::make_unique<RandomizerAttachment> (edits, pattern, track, lane, dice, "TRACK " + number + " RANDOM" + suffix);
        clearer = std::make_unique<ClearTrackAttachment> (edits, pattern, track, lane, clear, "TRACK " + number + " CLEAR" + suffix);

        // Rolls and conditions are placed by hand; the dice has nothing to throw there.
        dice.setEnabled (Lanes::canRandomise (lane));
        showButtonTooltips (lane);

        // The bars and condition buttons keep their values in the gates lane; they are
        // hidden until a step lane binds them again.
        view = lane == Lane::condition ? View::conditions : (Lanes::isBarLane (lane) ? View::bars : View::gates);
        // The bars and condition buttons are out of sight here, so binding them can wait. A
        // running preview is still redrawn, now for the new pattern.
        if (view == View::gates)
        {
            showEvenHitsPreview();
            return;
        }

        for (int k = 0; k < numSteps; ++k)
        {
            const auto value = ModelValue::stepValue (pattern, track, k, Lanes::fieldOf (lane));

            if (view == View::conditions)
            {
                conditionButtons[(size_t) k].bind (edits, value);
                continue;
            }

            auto& slider = stepSliders[(size_t) k];
            slider.bind (edits, value);
            // The lane is captured by value, so the text stays right for the value bound just
            // above; each new binding of a bar lane replaces both callbacks.
            slider.valueText = [this, lane, k] { return stepValueText (lane, k); };
            slider.tooltipText = [this, lane, k] { return "Step " + juce::String (k + 1) + ": " + stepValueText (lane, k); };
        }

        // The live mask, which a pattern switch sets before the buttons hear of it.
        const auto& mask = edits.getModel().liveParameter (track, ModelValue::TrackValue::mask);
        // The parameter holds a value from 0 to 1, which is converted back to the mask. Rounding
        // matters: a mask of 5 arriving as 4.9999 would be cut to 4 and lose its first step.
        showGatesOnBars (juce::roundToInt (mask.convertFrom0to1 (mask.getValue())));
        showEvenHitsPreview();
    }

    void TrackControls::showButtonTooltips (Lane lane)
    {
        const auto trackName = "Track " + juce::String (track + 1);
        const auto laneName = juce::String (Lanes::boxName (lane));
        const auto cleared = lane == Lane::gates       ? juce::String ("switches every gate off")
                             : lane == Lane::repeats   ? juce::String ("sets every step to one hit")
                             : lane == Lane::condition ? juce::String ("sets every step to \"Always\"")
                                                       : juce::String ("sets every step's value to 0");

        // canRandomise is tested first, so that a lane set by hand does not promise random values.
        dice.setTooltip (! Lanes::canRandomise (lane) ? trackName + ": the dice throws nothing in the \"" + laneName + "\" lane, whose steps are set by hand"
                         : lane == Lane::gates        ? trackName + ": random gates for all 16 steps; right-click for even hits"
                                                      : trackName + ": random \"" + laneName + "\" values for all 16 steps; right-click for even hits");
        clear.setTooltip (trackName + ": clear, " + cleared);
    }

    // Bit k stands for step k + 1: a mask of 5, binary 101, lights steps 1 and 3. Hidden controls
    // are updated too, so they are right when their lane is shown.
    void TrackControls::showGatesOnBars (int mask)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            stepSliders[(size_t) k].setGateOn (((mask >> k) & 1) != 0);
            conditionButtons[(size_t) k].setGateOn (((mask >> k) & 1) != 0);
        }
    }

    juce::String TrackControls::stepValueText (Lane lane, int step) const
    {
        // Reads the slider and not the model, so the text follows the bar as it moves.
        const auto amount = (float) stepSliders[(size_t) step].getValue();

        if (lane == Lane::repeats)
        {
            const auto hits = juce::roundToInt (amount);
            return juce::String (hits) + (hits == 1 ? " hit" : " hits");
        }

        if (! Lanes::isModulation (lane))
            return TooltipText::readout (VoiceParams::Readout::percent, amount);

        // What the step plays: the voice's knob moved by the step's amount.
        const auto parameter = Lanes::parameterOf (lane);
        // The raw value is in the parameter's own range and is null for an unknown identifier; the
        // step's amount is then applied to 0.
        const auto* knob = processor.getValueTreeState().getRawParameterValue (ParameterIds::voice (track + 1, parameter));
        // The result is written in the unit of the knob, so a step reads as the value it plays and
        // not as an offset.
        const auto played = VoiceParams::modulated (parameter, knob != nullptr ? knob->load() : 0.0f, amount);
        return TooltipText::readout (VoiceParams::info (parameter).readout, played);
    }

    void TrackControls::layout (const DesignSpace& space)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            const auto bounds = space.toPixels (LayoutTable::stepControl (track, k));

            // The lane's controls take the step's place; the others shrink to
            // nothing and leave the screen reader's view as well.
            const auto place = [&bounds] (juce::Component& control, bool shown) {
                control.setBounds (shown ? bounds : juce::Rectangle<int>());
                control.setVisible (shown);
            };

            place (stepButtons[(size_t) k], view == View::gates);
            place (stepSliders[(size_t) k], view == View::bars);
            place (conditionButtons[(size_t) k], view == View::conditions);
        }

        // Runs after the places are set because it updates only the controls of the current view;
        // those just brought into view may carry the dimming of an earlier length.
        dimBeyondLength();

        minus.setBounds (space.toPixels (LayoutTable::lengthMinusButton (track)));
        plus.setBounds (space.toPixels (LayoutTable::lengthPlusButton (track)));
        speed.setBounds (space.toPixels (LayoutTable::speedBox (track)));
        dice.setBounds (space.toPixels (LayoutTable::diceButton (track)));
        evenHits.setBounds (space.toPixels (LayoutTable::evenHitsChooser (track)));
        clear.setBounds (space.toPixels (LayoutTable::clearButton (track)));
    }

    // With a length of 12, indices 12 to 15 are dimmed, which are steps 13 to 16. The setters'
    // results decide on the repaint, so calling this again without a change draws nothing.
    void TrackControls::dimBeyondLength()
    {
        const auto trackLength = (int) activeLength.convertFrom0to1 (activeLength.getValue());

        for (int k = 0; k < numSteps; ++k)
        {
            const auto beyond = k >= trackLength;

            if (view == View::bars)
            {
                if (stepSliders[(size_t) k].setBeyondLength (beyond))
                    stepSliders[(size_t) k].repaint();
            }
            else if (view == View::conditions)
            {
                if (conditionButtons[(size_t) k].setBeyondLength (beyond))
                    conditionButtons[(size_t) k].repaint();
            }
            else if (stepButtons[(size_t) k].setBeyondLength (beyond))
            {
                stepButtons[(size_t) k].repaint();
            }
        }
    }

    // A step outside 0 to 15, such as -1, matches no control and so removes the outline. All three
    // sets are updated whatever the view, so a change of lane shows the playing step at once.
    void TrackControls::setPlayingStep (int step)
    {
        // Only the step losing the outline and the one gaining it are drawn again.
        for (int k = 0; k < numSteps; ++k)
        {
            if (stepButtons[(size_t) k].setPlaying (k == step))
                stepButtons[(size_t) k].repaint();

            if (stepSliders[(size_t) k].setPlaying (k == step))
                stepSliders[(size_t) k].repaint();

            if (conditionButtons[(size_t) k].setPlaying (k == step))
                conditionButtons[(size_t) k].repaint();
        }
    }
}
