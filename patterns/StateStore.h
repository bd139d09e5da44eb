#pragma once

#include "patterns/MidiLearn.h"
#include "patterns/PatternModel.h"
#include "patterns/SequencerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

namespace ORB
{
    /** The plug-in's whole state as one value tree: the host parameters' "PARAM" nodes
        and the pattern bank as a "miscData" node, in the framework's binary stream
        form. Hosts store these bytes in their projects; factory and user presets are
        the same bytes.

        Format notes. The tree is "Parameters" (root, with "version") holding one
        "PARAM" node per host parameter ("id", "value" as a plain double) and
        "miscData" with "pattern1".."pattern16" / "track1".."track6" /
        "step1".."step16" (see PatternTree for the values). A reader looks properties
        and nodes up by name and never reads one it does not know; anything else in
        the tree (obsolete "PARAM" ids, other children, unknown properties) is kept
        and written out again. New settings are therefore added as new properties or
        nodes, and a state without them loads as it always has.

        Added since the first version, each written only while it differs from its
        default, so a state that uses none of them is byte for byte what it was:
        - "swing" on a "pattern" + p node: that pattern's swing, 0.5..0.75 (absent:
          0.5, straight);
        - "midiPatternChannel", "midiPatternChange", "midiExportNotes", "midiVoiceNotes", "midiNoteTuning",
          "midiSendHits" on "miscData":
          the sequencer's settings (see SequencerSettings);
        - "chokeGroup1".."chokeGroup6" on "miscData": a voice's choke group, 1..3 (absent:
          none);
        - "midiNoteVelocity" on "miscData": whether a MIDI note's velocity sets its
          hit's level (see SequencerSettings);
        - the "PARAM" nodes of the voices' filter and drive ("VOICE1 FILTER MODE" ..
          "VOICE6 DRIVE"), host parameters that came after the first 97: a node is
          written only while its parameter is away from its default, and a state
          without one restores that parameter to its default;
        - "Repeats" on a "step" + s node: how often the step's hit plays, 2..8 (absent:
          once); "Condition" on it: when the step plays, "1:2".."8:8", "first",
          "not first", "fill", "not fill" (absent: always).
        - a "midiLearn" node in "miscData": the controllers learnt by the window's
          controls (see MidiLearn; absent: none). Only a restore that asks for them
          takes them (the host's); programs, presets, undo and redo keep the instance's.

        Save and restore may come from any thread; they take turns. Each holds the
        pattern mirror while it works (see PatternMirror), so the audio thread sees the
        old state or the new one and never stores one pattern's values into another; a
        restore also pauses the learnt MIDI controllers (see MidiLearn).
    */
    class StateStore
    {
    public:
        /** restored is raised after every restore that took a tree. */
        StateStore (juce::AudioProcessorValueTreeState&, PatternModel&, SequencerSettings&, MidiLearn&, std::atomic<bool>& restored);

        /** The stream of the whole state, the mirrored pattern's live values included. */
        void save (juce::MemoryBlock& destination);

        /** What a restore keeps of the parameter values it brings. */
        enum class Values
        {
            asStored, // a saved state: saved again unchanged, it gives the same bytes
            asLoaded  // a factory program: saved as the parameters hold them
        };

        /** Whether a restore takes the learnt MIDI controllers the state holds. */
        enum class Controllers
        {
            kept,     // a program, a preset, undo and redo: the instance keeps its own
            fromState // the host's restore: the state's, none where it holds none
        };

        /** Restores from a stream. Anything that is not a whole "Parameters" tree changes
            nothing and returns false. */
        bool restore (const void* data, int sizeInBytes, Values = Values::asStored, Controllers = Controllers::kept);

    private:
        /** Parameters, bank and settings from a whole state tree, while the mirror is held. */
        void replace (juce::ValueTree, Values, Controllers);

        /** A parameter value as a restore brought it, and the normalised value it became. */
        struct RestoredValue
        {
            juce::var stored;
            float normalised;
        };

        /** Puts back, into a tree about to be saved, the values a restore brought for the
            parameters that still hold them. */
        void keepStoredValues (juce::ValueTree& root) const;

        /** Takes out of a tree about to be saved the filter and drive parameters that
            are at their defaults, so a state that uses none of them is what it was. */
        void dropCharacterDefaults (juce::ValueTree& root) const;

        juce::AudioProcessorValueTreeState& parameters;
        PatternModel& model;
        SequencerSettings& settings;
        MidiLearn& learnt;
        std::atomic<bool>& restored;

        // The bank as last saved or restored; a child of the saved root only while it is written.
        juce::ValueTree patternTree;

        // A parameter is held as a normalised value, and the plain value the framework
        // saves is worked out from it again, a hair off the one restored; these are
        // saved instead while the parameter is where the restore put it.
        std::map<juce::String, RestoredValue> restoredValues;
        juce::CriticalSection lock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateStore)
    };
}
