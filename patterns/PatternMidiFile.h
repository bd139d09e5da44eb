#pragma once

#include "base/HitNotes.h"
#include "base/SequencerParameters.h"
#include "base/SequencerSettingValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace ORB
{
    class PatternModel;

    /** A pattern as a Standard MIDI File (format 1, 480 ticks per quarter note), for
        dragging onto a track of the host or writing from the command line.

        Every track's sounding steps become notes at the times the TrackSequencer triggers
        them: the step's start, its delay and the pattern's swing, and a step with
        repeats as that many notes. The file covers as many 4/4 bars as the longest
        track needs to come back to its start (at most 16), every track repeating its
        own cycle from the first bar as it does in the song; a track with "A:B"
        conditions needs that many passes more (every B of them), one with "first" or
        "not first" two. Conditions are resolved pass by pass as the sequencer plays
        them from the pattern's start, with fill off. Steps with a skip probability are
        notes like any other. Velocities and lengths follow HitNotes: 100, raised towards
        127 by the step's Level modulation, and half a step (half a roll's spacing).
    */
    namespace PatternMidiFile
    {
        constexpr int ticksPerQuarterNote = HitNotes::ticksPerQuarterNote;
        constexpr int maximumBars = 16;

        /** Which note and channel each track's notes get (the rule of HitNotes, which
            the hits sent out as MIDI follow too). */
        using NoteMap = HitNotes::NoteMap;
        using Destination = HitNotes::Destination;
        constexpr auto generalMidiNotes = HitNotes::generalMidiNotes;

        /** What one track of a pattern plays. */
        struct Track
        {
            int mask = 0, length = Sequencer::length.defaultValue, speed = Sequencer::speed.defaultValue;
            std::array<float, Sequencer::numSteps> delays {}, levelAmounts {};
            std::array<int, Sequencer::numSteps> repeats {}, conditions {}; // plain; 0 repeats read as 1
        };

        struct Pattern
        {
            std::array<Track, Sequencer::numTracks> tracks;
            float swing = 0.5f;
        };

        /** A pattern of the model, the live values of the one being played included. */
        Pattern read (PatternModel&, int pattern);

        /** The channel (1..16) and note of a track's notes. */
        using HitNotes::destinationOf;

        /** How many bars the file covers. */
        int numBars (const Pattern&) noexcept;

        juce::MidiFile create (const Pattern&, NoteMap);

        /** The pattern's passes over a number of bars (at least one) from its start,
            however many its own cycles need: what the sequencer plays from the start of
            the pattern over those bars. */
        juce::MidiFile create (const Pattern&, NoteMap, int bars);

        /** The file's bytes, of the pattern's own length or of a number of bars. */
        juce::MemoryBlock write (const Pattern&, NoteMap);
        juce::MemoryBlock write (const Pattern&, NoteMap, int bars);

        /** A pattern that plays from start to end, in quarter notes from the song's
            start, having been switched to at start. */
        struct Stretch
        {
            Pattern pattern;
            double start = 0.0, end = 0.0;
        };

        /** A song of stretches one after another, each as the sequencer plays it there:
            passes counted from the song's start by each track's own length, the first
            pass from the stretch's start (StepTiming::isFirstPass, the step clock's own
            rule). A stretch that follows another plays the hits whose windows open from
            its start on, the steps it was switched to in the middle of included; one that
            another follows, those whose windows open before its end; the last stretch
            every hit of the steps that begin before its end, as a single pattern's file. */
        juce::MidiFile create (const std::vector<Stretch>&, NoteMap);
        juce::MemoryBlock write (const std::vector<Stretch>&, NoteMap);

        /** The kit's chain once through, from bar 0 to its total bars (bars of 4/4), as
            stretches: entries of one pattern one after another are one stretch, as the
            chain plays them without a switch. Empty for an empty chain. */
        std::vector<Stretch> chainStretches (PatternModel&);
    }
}
