#pragma once

#include "base/SequencerParameters.h"
#include "base/SequencerSettingValues.h"

#include <array>

namespace ORB
{
    /** The one rule by which a step's hit becomes a MIDI note, for the patterns written
        as MIDI files and for the hits sent out as MIDI while the sequencer plays: which
        channel and note a track's hits get, their velocity and how long each lasts.
    */
    namespace HitNotes
    {
        /** Lengths are counted on the grid of the MIDI files: 480 ticks per quarter note. */
        constexpr int ticksPerQuarterNote = 480;

        /** Which note and channel each track's notes get. */
        enum class NoteMap
        {
            voiceChannels,   // track n on channel n, note 60: plays this instrument back
            generalMidiDrums // all on channel 10, each track a drum of its default role
        };

        /** The notes of the General MIDI drum map for tracks 1..6: kick, snare, closed
            hat, open hat, tom, clap (the notes the voices answer on the drums' channel). */
        constexpr auto generalMidiNotes = SequencerSettingValues::generalMidiDrumNotes;

        /** The channel (1..16) and note of a track's notes. */
        struct Destination
        {
            int channel, note;
        };

        /** track is 0-based. */
        Destination destinationOf (int track, NoteMap) noexcept;

        /** 100, raised towards 127 by the step's Level modulation (normalised 0..1). */
        int velocityOf (float levelAmount) noexcept;

        /** Quarter notes to the nearest tick. */
        int toTicks (double quarterNotes) noexcept;

        /** How many ticks a hit's note lasts: half a step, and in a roll of several
            hits half their spacing where that is shorter, so that each note ends
            before the next hit; never less than a tick. stepLength and firstOpens (where
            the step's first window opens) are in quarter notes (see StepTiming). */
        int lengthInTicks (double stepLength, double firstOpens, int repeats) noexcept;
    }
}
