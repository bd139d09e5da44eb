#pragma once

#include "base/DeferredParameterNotifier.h"
#include "base/VoiceCharacterParameters.h"
#include "engine/ControllerInput.h"
#include "patterns/PatternModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

namespace ORB
{
    /** MIDI controllers learnt by the window's controls: a voice's ten knobs, the
        selected pattern's swing, each track's speed, and a voice's filter and drive
        (its filter mode box and the four knobs beside it).

        A learnt controller moves its control over the control's whole range, its
        value 0..127 spread over the normalised range, as host automation would. One
        controller moves one control and a control follows one controller: learning a
        controller that moves another control takes it from that control. Controllers
        0..119 on all sixteen channels count; 120..127 are the channel mode messages
        (All Notes Off and the like, which hosts send at every stop), never learnt.

        The mappings belong to the instance, not to a kit: program changes, presets,
        undo and redo keep them, and they are no undo steps. They are saved with the
        state and come back when the host restores one (see StateStore).

        Threads and what they own:
        - the message thread learns and forgets; a state save or restore (any thread)
          writes or replaces the mappings. These take turns under a lock.
        - the audio thread (controllerMoved) reads the mappings and moves the controls
          at once: the parameter's value is set there, so a voice plays it from its
          next hit and a track or the swing from its next step, and the host and the
          window hear of it from the message thread (DeferredParameterNotifier).
        - mappings are one atomic per control, written under the lock and read by the
          audio thread. A control waiting to learn is one atomic the message thread
          sets; the first controller that arrives then moves it and is recorded, once,
          in another atomic, which the message thread turns into the mapping
          (followAudioThread, on a timer, and first thing in a save). Until then the
          recorded controller moves the waiting control, so every message of it goes
          to the same control whatever the moment.
        - while a state is restored (Pause, an atomic count), controllers move nothing.
    */
    class MidiLearn : public ControllerInput,
                      private juce::Timer
    {
    public:
        /** The controls that learn, by index: the knobs voice by voice, then the
            swing, then the tracks' speeds, then the filter and drive voice by voice
            (these came last, so the indices before them stay as they were). */
        static constexpr int numKnobControls = Sequencer::numTracks * VoiceParams::numKnobs;
        static constexpr int swingControl = numKnobControls;
        static constexpr int firstCharacterControl = swingControl + 1 + Sequencer::numTracks;
        static constexpr int numControls = firstCharacterControl + Sequencer::numTracks * CharacterParams::count;

        static int knobControl (int voice, VoiceParam knob) noexcept { return voice * VoiceParams::numKnobs + VoiceParams::index (knob); }
        static int speedControl (int track) noexcept { return swingControl + 1 + track; }
        static int characterControl (int voice, CharacterParam p) noexcept
        {
            return firstCharacterControl + voice * CharacterParams::count + CharacterParams::index (p);
        }

        /** The highest controller number that can be learnt. */
        static constexpr int lastLearnableController = 119;

        /** A controller: channel 1..16, number 0..119. */
        struct Controller
        {
            int channel = 1, number = 0;

            /** "CC 74 ch 1". */
            juce::String describe() const;

            bool operator== (const Controller& other) const noexcept { return channel == other.channel && number == other.number; }
        };

        MidiLearn (juce::AudioProcessorValueTreeState&, PatternModel&);
        ~MidiLearn() override;

        //==============================================================================
        // Message thread.

        /** The next controller message moves the control and becomes its controller;
            another control waiting to learn stops waiting. */
        void learn (int control);

        /** Stops waiting, if this control waits to learn. */
        void stopLearning (int control);

        /** Ends the control's mapping, and its waiting to learn. */
        void forget (int control);

        bool isLearning (int control) const noexcept { return armed.load() == control; }
        std::optional<Controller> controllerOf (int control) const noexcept;

        /** Makes the controller the audio thread heard for the waiting control its
            mapping, and tells the host and the window of the values the audio thread
            set. Any thread but the audio thread. */
        void followAudioThread();

        //==============================================================================
        // State: the "midiLearn" node of "miscData", with a "controller" node per
        // mapping ("control": the host parameter's identifier, or "swing"; "channel";
        // "number"), there only while a mapping exists. Reading replaces every mapping
        // and ends any waiting to learn; what is missing or out of range is no mapping.

        void write (juce::ValueTree& miscData);
        void read (const juce::ValueTree& miscData);

        /** While one lives (a state restore, any thread), controllers move nothing: what
            they would move is being replaced, and a value set in the middle of that could
            sound while the state saves the restored one. Nests. */
        class Pause
        {
        public:
            explicit Pause (MidiLearn& l) noexcept : learn (l) { learn.pauses.fetch_add (1); }
            ~Pause() { learn.pauses.fetch_sub (1); }

        private:
            MidiLearn& learn;

            JUCE_DECLARE_NON_COPYABLE (Pause)
        };

        //==============================================================================
        /** Audio thread. */
        void controllerMoved (int channel, int controller, int value) noexcept override;

    private:
        static constexpr int none = -1;
        static constexpr int numKeys = 16 * 128;

        static int keyOf (int channel, int number) noexcept { return (channel - 1) * 128 + number; }
        static int heardOf (int control, int key) noexcept { return control * numKeys + key; }

        /** The mapping of a control, taken from every other control (under the lock). */
        void assign (int control, int key);
        void move (int control, float normalisedValue) noexcept;
        juce::String identifierOf (int control) const;
        void timerCallback() override { followAudioThread(); }

        PatternModel& model;

        // Each control's controller key, or none.
        std::array<std::atomic<int>, numControls> mappings;
        std::atomic<int> armed { none }; // the control waiting to learn
        std::atomic<int> heard { none }; // heardOf (that control, the first controller that moved it)
        std::atomic<int> pauses { 0 };   // restores under way

        // What the audio thread sets: each knob, speed and filter or drive parameter, and
        // the swing of each pattern.
        std::array<juce::RangedAudioParameter*, numControls> parameters {};
        std::array<int, numControls> slots {};
        std::array<int, Sequencer::numPatterns> swingSlots {};
        DeferredParameterNotifier audioThreadChanges;

        juce::CriticalSection lock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
    };
}
