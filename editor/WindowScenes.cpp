/*
 * Puts the window into a state by calling its own widgets; no scene keeps anything between calls.
 * Voice and track numbers index the window's arrays unchecked, so callers must pass them in range.
 * Menus and learnt controllers are found by component title instead, and an unknown title returns
 * false with nothing changed. Learning also plays one short block through the processor.
 */
#include "editor/WindowScenes.h"
#include "editor/PluginEditor.h"
#include "base/ParameterIds.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    void WindowScenes::showLane (ORBDrumAudioProcessorEditor& window, Lane lane)
    {
        // A synchronous notification runs the listeners before this call returns; an asynchronous
        // one would leave the grid on the old lane until the message loop runs.
        window.laneSelector.selectLane (lane, juce::sendNotificationSync);
    }

    void WindowScenes::showPresetBrowser (ORBDrumAudioProcessorEditor& window, BrowserTab tab)
    {
        window.presetManager.show();

        // The click is posted to the message loop, so the user tab appears only once that loop
        // runs. The factory tab gets no click and relies on what show() opens.
        if (tab == BrowserTab::user)
            window.presetManager.getUserButton().triggerClick();
    }

    void WindowScenes::showFilterPage (ORBDrumAudioProcessorEditor& window, int voice)
    {
        window.voices[(size_t) voice]->showCharacter (true);
    }

    void WindowScenes::showFillSwitch (ORBDrumAudioProcessorEditor& window)
    {
        window.fillButton.refresh();
    }

    void WindowScenes::showKnobReadout (ORBDrumAudioProcessorEditor& window, int voice, VoiceParam parameter)
    {
        auto& knob = window.voices[(size_t) voice]->getKnob (parameter);
        window.valueBubble.show (knob, knob.valueText());
    }

    void WindowScenes::showEvenHits (ORBDrumAudioProcessorEditor& window, int track, int hits, int rotation)
    {
        auto& row = *window.tracks[(size_t) track];
        row.openEvenHits();

        auto& chooser = row.getEvenHitsChooser();
        chooser.getHitsSlider().setValue ((double) hits, juce::sendNotificationSync);
        chooser.getRotationSlider().setValue ((double) rotation, juce::sendNotificationSync);
    }

    namespace
    {
        // Searches depth first: a child is tested before its own children, and its whole subtree
        // before its next sibling, so the first match in that order wins. The parent itself is not
        // tested, and hidden components count too.
        juce::Component* findByTitle (juce::Component& parent, const juce::String& title)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getTitle() == title)
                    return child;

                if (auto* found = findByTitle (*child, title))
                    return found;
            }

            return nullptr;
        }
    }

    bool WindowScenes::learnController (ORBDrumAudioProcessorEditor& window, const juce::String& title, int channel, int number)
    {
        // Stays negative until a title matches. The search runs on after a match, so the last one
        // wins.
        auto control = -1;
        juce::RangedAudioParameter* shown = nullptr;

        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            for (int k = 0; k < VoiceParams::numKnobs; ++k)
            {
                const auto p = static_cast<VoiceParam> (k);
                if (window.voices[(size_t) v]->getKnob (p).getTitle() == title)
                {
                    control = MidiLearn::knobControl (v, p);
                    // Parameter ids count voices from 1, panels from 0: v = 0 asks for voice 1.
                    shown = window.drumProcessor.getValueTreeState().getParameter (ParameterIds::voice (v + 1, p));
                }
            }

            for (int k = 0; k < CharacterParams::count; ++k)
            {
                const auto p = static_cast<CharacterParam> (k);
                if (window.voices[(size_t) v]->getCharacterControl (p).getTitle() == title)
                {
                    control = MidiLearn::characterControl (v, p);
                    shown = window.drumProcessor.getValueTreeState().getParameter (ParameterIds::voice (v + 1, p));
                }
            }

            if (window.tracks[(size_t) v]->getSpeedBox().getTitle() == title)
            {
                control = MidiLearn::speedControl (v);
                shown = &window.drumProcessor.getPatternModel().liveParameter (v, ModelValue::TrackValue::speed);
            }
        }

        if (window.swingSlider.getTitle() == title)
        {
            control = MidiLearn::swingControl;
            shown = window.swingSlider.getBoundObject();
        }

        if (control < 0)
            return false;

        // The controller's message carries the control's own value, so it stays put.
        auto& learn = window.drumProcessor.getMidiLearn();
        // Learning starts before the block runs, so that the block's message finds the control
        // waiting.
        learn.learn (control);
        juce::AudioBuffer<float> buffer (window.drumProcessor.getTotalNumOutputChannels(), 16);
        juce::MidiBuffer midi;
        // The 0..1 value becomes one of 128 steps: 0.25 gives 31.75, sent as 32. Without a
        // parameter, 0 is sent.
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, juce::roundToInt ((shown != nullptr ? shown->getValue() : 0.0f) * 127.0f)), 0);
        window.drumProcessor.processBlock (buffer, midi);
        learn.followAudioThread();
        return true;
    }

    bool WindowScenes::openMenu (ORBDrumAudioProcessorEditor& window, const juce::String& title)
    {
        if (window.settingsButton.getTitle() == title)
        {
            window.settingsButton.showMenu();
            return true;
        }

        auto* control = findByTitle (window, title);
        if (control == nullptr)
            return false;

        const auto centre = control->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // Press and release share one time and place, as a single click with no drag.
        const juce::MouseEvent press { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::rightButtonModifier,
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                       juce::MouseInputSource::defaultTiltY, control, control, now, centre, now, 1, false };
        // The handlers are called directly, with no hit test, so a covered control answers too.
        // The true below says the control was found, not that a menu opened.
        control->mouseDown (press);
        control->mouseUp (press.withNewPosition (centre));
        return true;
    }
}
