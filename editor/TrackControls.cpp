#include "editor/TrackControls.h"
#include "editor/LayoutTable.h"
#include "plugin/ParameterIds.h"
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
          activeMask (p.getActiveMask (trackIndex)),
          activeLength (p.getActiveLength (trackIndex)),
          speed (speedNames()),
          dice (juce::String (trackIndex + 1))
    {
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
        }

        gates = std::make_unique<DrumTrackAttachment> (activeMask, buttons, ParameterIds::track (track + 1, Sequencer::mask.idSuffix));

        minus.setTitle (trackName + " shorter");
        plus.setTitle (trackName + " longer");
        for (auto* button : { &minus, &plus })
        {
            button->setLookAndFeel (&looks.plusMinus);

            // After the attachment has applied the new length (listeners run before
            // onClick): the dimmed steps follow at once.
            button->onClick = [this] { dimBeyondLength(); };
        }

        length = std::make_unique<LengthButtonAttachment> (activeLength, plus, minus);

        speed.setTitle (trackName + " speed");
        speed.setLookAndFeel (&looks.track);
        speed.attach (p.getValueTreeState(), ParameterIds::track (track + 1, Sequencer::speed.idSuffix));

        dice.setTitle (trackName + " randomise");
        dice.setLookAndFeel (&looks.dice);
        clear.setTitle (trackName + " clear");
        clear.setLookAndFeel (&looks.clear);

        // The clear button toggles in the gates lane; being "on" must not look different.
        for (auto* button : { &dice, &clear })
            button->setColour (juce::TextButton::buttonOnColourId, button->findColour (juce::TextButton::buttonColourId));

        randomisers[0] = std::make_unique<RandomizerAttachment> (p.getEditRandom(), activeMask, dice, "TRACK " + number + " RANDOM");
        clears[0] = std::make_unique<ClearTrackAttachment> (activeMask, clear, "TRACK " + number + " CLEAR");
    }

    TrackControls::~TrackControls()
    {
        releaseLaneAttachments();
        length.reset();
        gates.reset();
    }

    void TrackControls::releaseLaneAttachments()
    {
        for (auto& attachment : randomisers)
            attachment.reset();

        for (auto& attachment : clears)
            attachment.reset();
    }

    void TrackControls::addTo (juce::Component& parent)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            parent.addAndMakeVisible (stepButtons[(size_t) k]);
            parent.addChildComponent (stepSliders[(size_t) k]);
        }

        for (auto* component : std::initializer_list<juce::Component*> { &minus, &plus, &speed, &dice, &clear })
            parent.addAndMakeVisible (component);
    }

    juce::RangedAudioParameter& TrackControls::stepObject (int lane, int pattern, int step) const
    {
        if (lane == delayLane)
            return *processor.getStepTimeParameter (pattern, track, step);

        if (lane == skipLane)
            return *processor.getStepSkipParameter (pattern, track, step);

        return *processor.getStepModulationParameter (pattern, track, step, lane);
    }

    void TrackControls::showLane (int lane, int pattern)
    {
        const auto number = juce::String (track + 1);
        auto& random = processor.getEditRandom();

        if (! isStepLane (lane))
        {
            // The bars keep their values; they are hidden until a step lane binds them again.
            sliderView = false;

            auto& storedMask = *processor.getMaskParameter (pattern, track);
            releaseLaneAttachments();
            randomisers[0] = std::make_unique<RandomizerAttachment> (random, activeMask, storedMask, dice, "TRACK " + number + " RANDOM");
            clears[0] = std::make_unique<ClearTrackAttachment> (activeMask, storedMask, clear, "TRACK " + number + " CLEAR");
            return;
        }

        sliderView = true;

        for (int k = 0; k < numSteps; ++k)
        {
            auto& object = stepObject (lane, pattern, k);
            auto& slider = stepSliders[(size_t) k];
            slider.bind (object);

            auto& randomiser = randomisers[(size_t) k];
            randomiser.reset();
            randomiser = std::make_unique<RandomizerAttachment> (random, object, dice, "TRACK " + number + " RANDOM MOD");

            auto& clearer = clears[(size_t) k];
            clearer.reset();
            clearer = std::make_unique<ClearTrackAttachment> (object, clear, "TRACK " + number + " CLEAR MOD");

            slider.setGateOn (stepButtons[(size_t) k].getToggleState());
        }
    }

    void TrackControls::layout (const DesignSpace& space)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            const auto bounds = space.toPixels (LayoutTable::stepControl (track, k));
            auto& button = stepButtons[(size_t) k];
            auto& slider = stepSliders[(size_t) k];

            // The lane's controls take the step's place; the others shrink to
            // nothing and leave the screen reader's view as well.
            button.setBounds (sliderView ? juce::Rectangle<int>() : bounds);
            slider.setBounds (sliderView ? bounds : juce::Rectangle<int>());
            button.setVisible (! sliderView);
            slider.setVisible (sliderView);
        }

        dimBeyondLength();

        minus.setBounds (space.toPixels (LayoutTable::lengthMinusButton (track)));
        plus.setBounds (space.toPixels (LayoutTable::lengthPlusButton (track)));
        speed.setBounds (space.toPixels (LayoutTable::speedBox (track)));
        dice.setBounds (space.toPixels (LayoutTable::diceButton (track)));
        clear.setBounds (space.toPixels (LayoutTable::clearButton (track)));
    }

    void TrackControls::dimBeyondLength()
    {
        const auto trackLength = (int) activeLength.convertFrom0to1 (activeLength.getValue());

        for (int k = 0; k < numSteps; ++k)
        {
            const auto beyond = k >= trackLength;

            if (sliderView)
            {
                if (stepSliders[(size_t) k].setBeyondLength (beyond))
                    stepSliders[(size_t) k].repaint();
            }
            else if (stepButtons[(size_t) k].setBeyondLength (beyond))
            {
                stepButtons[(size_t) k].repaint();
            }
        }
    }

    void TrackControls::setPlayingStep (int step)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            stepButtons[(size_t) k].setPlaying (k == step);
            stepSliders[(size_t) k].setPlaying (k == step);
        }
    }
}
