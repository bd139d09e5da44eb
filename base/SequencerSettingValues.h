#pragma once

#include "base/SequencerParameters.h"

#include <array>
#include <atomic>

namespace ORB
{
    /** The sequencer's own settings as plain values that any thread may read: the
        settings' parameter objects store into them (see SequencerSettings), the sound
        engine reads them.
    */
    struct SequencerSettingValues
    {
        static constexpr int firstPatternChannel = 7;
        static constexpr int lastPatternChannel = 16;
        static constexpr int firstPatternNote = 36; // C1 selects pattern A
        static constexpr int generalMidiDrumChannel = 10;

        /** The General MIDI drum notes of voices 1..6, by their default roles: kick,
            snare, closed hat, open hat, tom, clap. Patterns are exported with them and,
            when the voices play from that channel, these notes play the voices. */
        static constexpr std::array<int, Sequencer::numTracks> generalMidiDrumNotes { 36, 38, 42, 46, 45, 39 };

        /** The voice (0-based) a General MIDI drum note plays, or -1 for none. */
        static constexpr int voiceOfGeneralMidiNote (int note) noexcept
        {
            for (int v = 0; v < Sequencer::numTracks; ++v)
                if (generalMidiDrumNotes[(size_t) v] == note)
                    return v;

            return -1;
        }

        /** The channel (1..16) whose notes select patterns, or 0 for none. */
        int patternChannel() const noexcept
        {
            const auto choice = (int) patternChannelChoice.load (std::memory_order_relaxed);
            return choice > 0 ? firstPatternChannel + choice - 1 : 0;
        }

        /** Whether a pattern change from MIDI happens at once rather than at the next bar. */
        bool changesAtOnce() const noexcept { return changeAtOnce.load (std::memory_order_relaxed) != 0.0f; }

        /** Whether exported patterns use the General MIDI drum notes. */
        bool exportsGeneralMidiDrums() const noexcept { return generalMidiDrums.load (std::memory_order_relaxed) != 0.0f; }

        /** Whether the voices answer the General MIDI drum notes on channel 10 rather
            than any note on channels 1..6. */
        bool voicesPlayFromGeneralMidiDrums() const noexcept { return generalMidiVoices.load (std::memory_order_relaxed) != 0.0f; }

        /** Whether MIDI notes leave their voice at its own tuning. */
        bool notesKeepOwnTuning() const noexcept { return ownTuning.load (std::memory_order_relaxed) != 0.0f; }

        /** Whether a MIDI note's velocity sets its hit's level (see FMVoice::velocityGain). */
        bool notesFollowVelocity() const noexcept { return noteVelocity.load (std::memory_order_relaxed) != 0.0f; }
        /** Whether the hits the sequencer plays also go out as MIDI notes. */
        bool sendsHitsAsMidi() const noexcept { return sendHits.load (std::memory_order_relaxed) != 0.0f; }

        static constexpr int numChokeGroups = 3;

        /** The choke group (1..3) of a voice (0-based), or 0 for none. */
        int chokeGroup (int voice) const noexcept { return (int) chokeGroups[(size_t) voice].load (std::memory_order_relaxed); }

        // 0 (off) or a channel 7..16 as the index 1..10; the others 0 or 1.
        std::atomic<float> patternChannelChoice { 0.0f }, changeAtOnce { 0.0f }, generalMidiDrums { 0.0f }, ownTuning { 0.0f };
        std::atomic<float> noteVelocity { 0.0f };
        std::atomic<float> generalMidiVoices { 0.0f };

        // 0 or 1.
        std::atomic<float> sendHits { 0.0f };

        // Per voice: 0 (none) or a group 1..3.
        std::array<std::atomic<float>, Sequencer::numTracks> chokeGroups {};
    };
}
