#pragma once

#include "base/SequencerSettingValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace ORB
{
    /** The sequencer's settings, kept in the saved state but not offered to the host:

        - pattern changes from MIDI: a channel among 7..16 (which the voices ignore) on
          which notes 36..51 (C1..D#2) select patterns A..P, or off (the default);
        - when such a change takes effect: at the next bar start of the host's song
          position (the default) or at once;
        - the notes a pattern is exported with as a MIDI file: this instrument's
          channels 1..6 at note 60 (the default) or the General MIDI drums on channel 10;
        - where the voices are played from: any note on channels 1..6, voice n on channel
          n (the default), or the General MIDI drum notes on channel 10, as patterns are
          exported with them, so that such a file or a pad controller plays the kit;
        - what a MIDI note on channels 1..6 does to its voice's pitch: tune it to the
          note (the default), or leave the voice at its own tuning, so that a pattern
          exported as MIDI plays back as it was programmed;
        - what a MIDI note's velocity does: nothing, every note at the voice's level
          (the default), or set the hit's level (and its filter envelope amount);
        - whether the hits the sequencer plays go out as MIDI notes, by the export's
          notes (off by default);
        - each voice's choke group: none (the default) or one of three groups; a hit on
          a voice of a group cuts the other voices of that group short.

        Each is a parameter object of its own, like the pattern bank's values, so the
        window edits them through the same undoable edits. The audio thread reads the
        plain values.

        State: properties of the "miscData" node, written only while they differ from
        the default: "midiPatternChannel" (7..16), "midiPatternChange" ("now"),
        "midiExportNotes" ("gm"), "midiVoiceNotes" ("gm"), "midiNoteTuning" ("voice"), "midiNoteVelocity" ("level"), "midiSendHits" ("on") and "chokeGroup1" ..
        "chokeGroup6" (1..3, the group of that voice). A state without them has every
        setting at its default.
    */
    class SequencerSettings
    {
    public:
        SequencerSettings();
        ~SequencerSettings();

        static constexpr int firstPatternChannel = SequencerSettingValues::firstPatternChannel;
        static constexpr int lastPatternChannel = SequencerSettingValues::lastPatternChannel;
        static constexpr int firstPatternNote = SequencerSettingValues::firstPatternNote;

        /** 0 (off) or a channel 7..16 as the index 1..10. */
        juce::RangedAudioParameter& getPatternChannelSetting() const noexcept { return *patternChannel; }
        juce::RangedAudioParameter& getChangeAtOnceSetting() const noexcept { return *changeAtOnce; }
        juce::RangedAudioParameter& getGeneralMidiExportSetting() const noexcept { return *generalMidiExport; }
        juce::RangedAudioParameter& getOwnTuningSetting() const noexcept { return *ownTuning; }
        juce::RangedAudioParameter& getVelocitySetting() const noexcept { return *velocity; }
        juce::RangedAudioParameter& getGeneralMidiVoicesSetting() const noexcept { return *generalMidiVoices; }
        juce::RangedAudioParameter& getSendHitsSetting() const noexcept { return *sendHits; }

        /** A voice's (0-based) choke group: 0 (none) or 1..3. */
        juce::RangedAudioParameter& getChokeGroupSetting (int voice) const noexcept { return *chokeGroups[(size_t) voice]; }

        /** The choke group of a voice (0-based), 0 for none. Any thread. */
        int getChokeGroup (int voice) const noexcept { return values.chokeGroup (voice); }

        /** The channel (1..16) whose notes select patterns, or 0 for none. Any thread. */
        int getPatternChannel() const noexcept;

        /** Whether a pattern change from MIDI happens at once rather than at the next bar. */
        bool changesAtOnce() const noexcept;

        /** Whether exported patterns use the General MIDI drum notes. */
        bool exportsGeneralMidiDrums() const noexcept;

        /** Whether the voices answer the General MIDI drum notes on channel 10. Any thread. */
        bool voicesPlayFromGeneralMidiDrums() const noexcept { return values.voicesPlayFromGeneralMidiDrums(); }

        /** Whether MIDI notes leave their voice at its own tuning. Any thread. */
        bool notesKeepOwnTuning() const noexcept;

        /** Whether a MIDI note's velocity sets its hit's level. Any thread. */
        bool notesFollowVelocity() const noexcept { return values.notesFollowVelocity(); }
        /** Whether the hits the sequencer plays go out as MIDI notes. Any thread. */
        bool sendsHitsAsMidi() const noexcept { return values.sendsHitsAsMidi(); }

        /** The channel the General MIDI drums are exported on. */
        static constexpr int generalMidiDrumChannel = SequencerSettingValues::generalMidiDrumChannel;

        /** The settings as plain values, for the audio thread. */
        const SequencerSettingValues& getValues() const noexcept { return values; }

        /** The normalised value of the channel setting for a channel 7..16, or 0 for off. */
        float normalisedChannel (int channel) const noexcept;

        /** Into (or from) the saved "miscData" node; what is missing reads as the default. */
        void write (juce::ValueTree& miscData) const;
        void read (const juce::ValueTree& miscData);

    private:
        SequencerSettingValues values;
        std::unique_ptr<juce::AudioParameterInt> patternChannel;
        std::unique_ptr<juce::AudioParameterBool> changeAtOnce, generalMidiExport, ownTuning, velocity, generalMidiVoices, sendHits;
        std::array<std::unique_ptr<juce::AudioParameterInt>, Sequencer::numTracks> chokeGroups;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerSettings)
    };
}
