#pragma once

// Random, reproducible scenarios for the sequencer: patterns with every step feature
// and the transport a host sends, block by block, with the MIDI among it.

#include "support/SequencerModel.h"

#include <string>
#include <vector>

namespace ORB::Scenario
{
    /** What a scenario may hold; each can be left out to look at the others alone. */
    struct Features
    {
        bool firstPassConditions = true; // "first" and "not first" among the conditions
        bool patternSwitches = true;     // pattern changes from MIDI
        bool fillNotes = true;           // the fill note, with All Notes Off and All Sound Off
        bool fastestSpeed = true;        // "x12", whose latest windows reach into the next step
        bool nonFinitePositions = true;  // now and then a block whose song position is NaN or infinite
        bool blocksWithoutAudio = true;  // now and then a block without main outputs, which plays nothing
        bool chains = true;              // in some scenarios a pattern chain, switched on

        /** Reads "name,name" of the features to leave out (SABRO_SCENARIO_WITHOUT). */
        static Features without (const std::string& names);
    };

    struct TimedMidi
    {
        int offset = 0; // within the block
        std::array<juce::uint8, 3> bytes {};
        int size = 3;
    };

    /** What drives the song position. */
    enum class Clock
    {
        host,         // a host's play head
        ownTransport, // the Standalone app's play and stop at its own tempo
        midiClock     // the Standalone app following a MIDI clock among the MIDI
    };

    /** One block as the host's play head reports it; for the Standalone app's own
        transport, whether its play button is down and its tempo (the rest unused). */
    struct HostBlock
    {
        int numSamples = 0;
        bool playing = false;
        double ppq = 0.0, bpm = 120.0;
        int numerator = 4, denominator = 4;
        double barStart = 0.0;
        bool fillButton = false;
        bool audio = true; // false: no main outputs (a host that gives none this block)
        std::vector<TimedMidi> midi;
    };

    struct SongScenario
    {
        juce::int64 seed = 0;
        Clock clock = Clock::host;
        double sampleRate = 48000.0;
        juce::int64 skipSeed = 0;
        int firstPattern = 0;
        int patternChannel = 7; // 7..16
        bool changesAtOnce = false;
        std::array<int, Sequencer::numTracks> chokeGroups {}; // 0 none, 1..3
        std::vector<PatternValues> patterns;
        std::vector<ChainEntry> chain; // on; empty: none
        std::vector<HostBlock> blocks;

        int maximumBlockSize() const;
        juce::int64 totalSamples() const;

        /** The block a sample lies in (or one that many blocks before it), as the play
            head reported it; empty when there is none. */
        std::string describeBlockAt (juce::int64 sample, int blocksBefore = 0) const;
    };

    SongScenario makeScenario (juce::int64 seed, const Features&, Clock = Clock::host);

    /** A generator whose draws differ from the first for neighbouring seeds. */
    juce::Random randomFor (juce::int64 seed);

    /** Random patterns with every step feature. */
    std::vector<PatternValues> makePatterns (juce::Random&, int count, const Features&);
}
