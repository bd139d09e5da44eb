/*
 * Links MIDI controllers to controls by packing channel and number into one integer key and
 * keeping one atomic key per control. For a message, controllerMoved finds the target and sets its
 * value at once; if a control waits to learn, it also records the pair in a single atomic. A 20 ms
 * timer turns that record into a mapping and passes the set values on. Learning, forgetting,
 * saving and restoring take turns under a lock that controllerMoved does not take, so the order of
 * their atomic stores matters.
 */
#include "patterns/MidiLearn.h"
#include "base/HandOverPoints.h"
#include "base/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        const juce::Identifier learnNode { "midiLearn" };
        const juce::Identifier controllerNode { "controller" };
        const juce::Identifier controlProperty { "control" };
        const juce::Identifier channelProperty { "channel" };
        const juce::Identifier numberProperty { "number" };
        constexpr const char* swingIdentifier = "swing";

        /** A whole number of a node's property within a range, if it is one. */
        std::optional<int> wholeNumber (const juce::ValueTree& node, const juce::Identifier& name, int lowest, int highest)
        {
            // A missing property reads as a void var and fails here, as does a number stored as
            // text.
            const auto& stored = node[name];
            if (! (stored.isInt() || stored.isInt64() || stored.isDouble()))
                return std::nullopt;

            // Checked as a double before the cast, so a huge value cannot overflow the int. 7.0
            // passes and 7.5 does not; NaN fails too, being unequal to its own floor.
            const auto number = (double) stored;
            if (number < lowest || number > highest || number != std::floor (number))
                return std::nullopt;

            return (int) number;
        }
    }

    juce::String MidiLearn::Controller::describe() const
    {
        return "CC " + juce::String (number) + " ch " + juce::String (channel);
    }

    MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& state, PatternModel& patternModel)
        : model (patternModel)
    {
        // Zero would be a real key (channel 1, controller 0), so an empty mapping needs its own
        // value.
        for (auto& mapping : mappings)
            mapping.store (none);

        for (int v = 0; v < Sequencer::numTracks; ++v)
            for (int k = 0; k < VoiceParams::numKnobs; ++k)
                parameters[(size_t) knobControl (v, static_cast<VoiceParam> (k))] = state.getParameter (ParameterIds::voice (v + 1, static_cast<VoiceParam> (k)));

        for (int t = 0; t < Sequencer::numTracks; ++t)
            parameters[(size_t) speedControl (t)] = &model.liveParameter (t, ModelValue::TrackValue::speed);

        for (int v = 0; v < Sequencer::numTracks; ++v)
            for (int k = 0; k < CharacterParams::count; ++k)
                parameters[(size_t) characterControl (v, static_cast<CharacterParam> (k))] = state.getParameter (ParameterIds::voice (v + 1, static_cast<CharacterParam> (k)));

        // The swing has no single parameter: its entry in parameters stays null and must not be
        // dereferenced. It gets one slot per pattern instead.
        for (int c = 0; c < numControls; ++c)
            if (c != swingControl)
                slots[(size_t) c] = audioThreadChanges.add (*parameters[(size_t) c]);

        for (int p = 0; p < Sequencer::numPatterns; ++p)
            swingSlots[(size_t) p] = audioThreadChanges.add (model.getBank().swing (p));

        // Started last, so the callback finds every slot registered.
        startTimer (20);
    }

    MidiLearn::~MidiLearn()
    {
        // The callback uses members that are destroyed before the Timer base, so it has to end
        // here.
        stopTimer();
    }

    //==============================================================================
    void MidiLearn::learn (int control)
    {
        const juce::ScopedLock scope (lock);

        // What was heard for the control waiting before is not this one's.
        heard.store (none);
        // Armed after the clearing, or a controller recorded at once would be wiped. A late record
        // for the earlier control is dropped by followAudioThread, as its control no longer
        // matches.
        armed.store (control);
        HandOverPoints::reached ("midi learn: waiting");
    }

    void MidiLearn::stopLearning (int control)
    {
        const juce::ScopedLock scope (lock);

        // A control that is not waiting must not end another's wait.
        if (armed.load() != control)
            return;

        armed.store (none);
        HandOverPoints::reached ("midi learn: stopped waiting");
        heard.store (none);
    }

    void MidiLearn::forget (int control)
    {
        const juce::ScopedLock scope (lock);
        // Takes the lock again on the same thread, which juce::CriticalSection allows. Without
        // this call a controller already heard could become the mapping again at the next timer
        // call.
        stopLearning (control);
        mappings[(size_t) control].store (none);
        HandOverPoints::reached ("midi learn: forgotten");
    }

    std::optional<MidiLearn::Controller> MidiLearn::controllerOf (int control) const noexcept
    {
        // Loaded once, so the test and the decoding see the same key. Controller 74 on channel 2
        // is key 202: 202 / 128 + 1 gives 2, 202 % 128 gives 74.
        const auto key = mappings[(size_t) control].load();
        if (key == none)
            return std::nullopt;

        return Controller { key / 128 + 1, key % 128 };
    }

    void MidiLearn::followAudioThread()
    {
        {
            const juce::ScopedLock scope (lock);

            if (const auto h = heard.load(); h != none)
            {
                // Undoes heardOf: control 3 with key 202 is stored as 3 * 2048 + 202 = 6346, which
                // splits back into 3 and 202.
                const auto control = h / numKeys;

                // Until the waiting ends the heard controller still moves the waiting
                // control, so each step below leaves every message with one control.
                if (armed.load() == control)
                {
                    assign (control, h % numKeys);
                    HandOverPoints::reached ("midi learn: learnt");
                    // Ends the wait only once the mapping stands; the other way round, a message
                    // in between would find neither and miss this control.
                    armed.store (none);
                }

                // Cleared last, because an empty record during the wait would let a different
                // controller in. A record for a control no longer waiting is discarded here as
                // well.
                heard.store (none);
            }
        }

        // Outside the lock, so it is not held while the host and the window hear of the values.
        audioThreadChanges.deliverPending();
    }

    void MidiLearn::assign (int control, int key)
    {
        // The key leaves its former control before it is stored, so two controls never hold it at
        // once.
        for (int c = 0; c < numControls; ++c)
            if (c != control && mappings[(size_t) c].load() == key)
                mappings[(size_t) c].store (none);

        mappings[(size_t) control].store (key);
    }

    //==============================================================================
    juce::String MidiLearn::identifierOf (int control) const
    {
        // Saved by name rather than by index, so a stored mapping does not depend on the numbering
        // of the controls.
        return control == swingControl ? juce::String (swingIdentifier) : parameters[(size_t) control]->paramID;
    }

    void MidiLearn::write (juce::ValueTree& miscData)
    {
        const juce::ScopedLock scope (lock);

        juce::ValueTree written (learnNode);
        for (int c = 0; c < numControls; ++c)
        {
            if (const auto controller = controllerOf (c))
            {
                juce::ValueTree node (controllerNode);
                node.setProperty (controlProperty, identifierOf (c), nullptr);
                node.setProperty (channelProperty, controller->channel, nullptr);
                node.setProperty (numberProperty, controller->number, nullptr);
                written.appendChild (node, nullptr);
            }
        }

        // Only while there is a mapping, so a state without one is saved as it always was;
        // where a restored state had its node, it stays in its place.
        auto existing = miscData.getChildWithName (learnNode);
        // With no node there, existing is invalid and removing it does nothing.
        if (written.getNumChildren() == 0)
            miscData.removeChild (existing, nullptr);
        else if (existing.isValid())
            existing.copyPropertiesAndChildrenFrom (written, nullptr);
        else
            miscData.appendChild (written, nullptr);
    }

    void MidiLearn::read (const juce::ValueTree& miscData)
    {
        const juce::ScopedLock scope (lock);

        armed.store (none);
        heard.store (none);

        // Gathered aside so that duplicates are settled before a live mapping changes. Controls
        // without a usable node end as none, and a state without the learn node clears them all.
        std::array<int, numControls> restored;
        restored.fill (none);

        for (const auto& node : miscData.getChildWithName (learnNode))
        {
            const auto identifier = node[controlProperty].toString();
            const auto channel = wholeNumber (node, channelProperty, 1, 16);
            const auto number = wholeNumber (node, numberProperty, 0, lastLearnableController);
            if (! node.hasType (controllerNode) || ! channel.has_value() || ! number.has_value())
                continue;

            for (int c = 0; c < numControls; ++c)
            {
                if (identifierOf (c) != identifier)
                    continue;

                // One controller moves one control: a later mapping of it wins.
                const auto key = keyOf (*channel, *number);
                // If two nodes carry key 202, the first control falls back to none and the second
                // keeps it. A second node for the same control simply overwrites the first.
                std::replace (restored.begin(), restored.end(), key, none);
                restored[(size_t) c] = key;
            }
        }

        for (int c = 0; c < numControls; ++c)
            mappings[(size_t) c].store (restored[(size_t) c]);
    }

    //==============================================================================
    void MidiLearn::controllerMoved (int channel, int controller, int value) noexcept
    {
        if (! juce::isPositiveAndNotGreaterThan (controller, lastLearnableController) || channel < 1 || channel > 16)
            return;

        // Comes before the learning below, so a paused message is not recorded for a waiting
        // control either.
        if (pauses.load() > 0)
            return;

        const auto key = keyOf (channel, controller);
        auto target = none;

        // A control waiting to learn takes the first controller that arrives, even one
        // that moves another control until the message thread hands it over.
        if (const auto waiting = armed.load(); waiting != none)
        {
            // On failure the exchange puts the existing record into recorded. If it equals mine,
            // this is the controller already being learnt and it goes on moving the waiting
            // control; a different one falls through to its own mapping.
            auto recorded = none;
            const auto mine = heardOf (waiting, key);
            if (heard.compare_exchange_strong (recorded, mine) || recorded == mine)
                target = waiting;
        }

        // Skipped when the waiting control took the message. Relaxed loads suffice, as each key is
        // complete in itself and guards no other data.
        for (int c = 0; c < numControls && target == none; ++c)
            if (mappings[(size_t) c].load (std::memory_order_relaxed) == key)
                target = c;

        // Clamped first, so the result stays within 0 to 1: 127 gives exactly 1.0, 64 about 0.504.
        if (target != none)
            move (target, (float) juce::jlimit (0, 127, value) / 127.0f);
    }

    void MidiLearn::move (int control, float normalisedValue) noexcept
    {
        // The swing bar shows the selected pattern's swing, and so moves it.
        if (control == swingControl)
            audioThreadChanges.setValue (swingSlots[(size_t) model.getSelectedPattern()], normalisedValue);
        else
            audioThreadChanges.setValue (slots[(size_t) control], normalisedValue);
    }
}
