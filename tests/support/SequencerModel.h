#pragma once

// A deliberately plain account of when each step of each track plays, written from
// the README's rules and apart from the step clock: one sample at a time, nothing
// carried from sample to sample but what the rules themselves remember (the window
// a hit last fired in, the step's decision for its roll, where the pattern started).

#include "patterns/ChainEntry.h"
#include "base/SequencerParameters.h"
#include "base/VoiceParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <vector>

namespace ORB::Scenario
{
    /** One track of one pattern, in plain values. */
    struct TrackPattern
    {
        int mask = 0, length = 16, speed = 7;
        std::array<float, Sequencer::numSteps> delay {}, skip {};
        std::array<int, Sequencer::numSteps> repeats {}, conditions {};
        std::array<std::array<float, VoiceParams::count>, Sequencer::numSteps> modulation {};
    };

    struct PatternValues
    {
        std::array<TrackPattern, Sequencer::numTracks> tracks;
        float swing = 0.5f;
    };

    /** A hit as both sides report it; sample counts from the scenario's first sample. */
    struct Hit
    {
        juce::int64 sample = 0;
        int track = 0, step = 0, repeat = 0;
        std::array<float, VoiceParams::count> modulation {};

        bool operator== (const Hit& other) const noexcept
        {
            return sample == other.sample && track == other.track && step == other.step && repeat == other.repeat
                   && modulation == other.modulation;
        }
    };

    /** What the model weighed when a track's trigger window came round. */
    struct Decision
    {
        juce::int64 sample = 0;
        int track = 0, pattern = 0;
        double position = 0.0, patternStart = 0.0;
        int step = 0, repeat = 0, condition = 0;
        long long pass = 0;
        bool first = false, fill = false, gate = false, conditionHolds = false;
        bool decidedHere = false; // false: a later hit of a roll, played as its first was decided
        float draw = -1.0f;       // the skip draw, or -1 when none was drawn
        bool plays = false;

        std::string describe() const;
    };

    class SequencerModel
    {
    public:
        enum class Transport
        {
            unknown,
            stopped,
            running
        };

        SequencerModel (std::vector<PatternValues> patterns, int firstPattern, juce::int64 skipSeed);

        //==============================================================================
        // What happens before the next sample is decided.

        void selectPattern (int pattern);
        void requestPatternAtNextBar (int pattern);
        void setFillButton (bool isOn) { fillButton = isOn; }
        void setFillNote (bool isOn) { fillNote = isOn; }
        void setBars (double origin, double length)
        {
            barOrigin = origin;
            barLength = length;
        }

        /** Where the transport starts or stops: at a sample, or at a message within it
            (a MIDI clock's start or stop), before the messages that follow. */
        void followTransport (Transport);

        /** The song where the transport stands at a sample, before each message there
            and at the sample itself: the transport (as followTransport), and where
            playback starts, loops or jumps, the chain's pattern for the bar at once. */
        void followSong (juce::int64 sampleIndex, Transport, double position, double quarterNotesPerSample);

        /** A pattern chain that is on (empty: none). While the transport runs, each bar
            line whose bar the chain gives another pattern than at the last line (or at
            the start) switches to it, unless it plays already; where playback starts,
            loops or jumps, the bar's pattern is taken there at once. */
        void setChain (std::vector<ChainEntry> entries) { chain = std::move (entries); }

        /** A state restore or a program: new patterns, one of them playing. */
        void replacePatterns (std::vector<PatternValues> patterns, int playing);

        //==============================================================================
        /** Decides one sample: the song position there and how far a sample moves it.
            Without audio nothing plays, but the song and the pattern changes go on. */
        void sample (juce::int64 sampleIndex, Transport, double position, double quarterNotesPerSample, bool audio = true);

        const std::vector<Hit>& getHits() const noexcept { return hits; }
        const std::vector<Decision>& getDecisions() const noexcept { return decisions; }
        int getPlayingPattern() const noexcept { return playing; }

    private:
        struct TrackState
        {
            // The window the last hit was handled in: the step (counted from the song's
            // start, at its step length) and the hit within the roll.
            bool inWindow = false;
            double windowStep = 0.0, windowStepLength = 0.0;
            int windowRepeat = 0;

            // The decision for the roll of one step of one pattern's run.
            bool decided = false;
            double decidedStep = 0.0, decidedStepLength = 0.0;
            int decidedRun = -1;
            bool decidedPlays = false;
        };

        void switchTo (int pattern);
        void decideTrack (juce::int64 sampleIndex, int track, double position);
        bool isFirstPass (const TrackPattern&, int step, double wholeSteps, double stepLength) const;
        static bool startsBar (double position, double quarterNotesPerSample, double origin, double length);
        static juce::int64 barOf (double position, double origin, double length);
        int chainPatternAt (juce::int64 bar) const;
        void followChain (juce::int64 bar);
        bool leapsTo (juce::int64 sampleIndex, bool running, double position, double quarterNotesPerSample);

        std::vector<PatternValues> patterns;
        int playing = 0;
        int pendingPattern = -1;
        int run = 0; // counts the pattern's starts, so a decision never outlives one

        bool wasRunning = false;
        bool patternStartPending = true;
        double patternStart = 0.0;

        bool fillButton = false, fillNote = false;

        // The chain, the pattern it gave where it was last followed (-1: none), whether
        // playback has just started, and the song as the last sample had it.
        std::vector<ChainEntry> chain;
        int chainFollowed = -1;
        bool lastSampleRan = false;
        double lastSamplePosition = 0.0, lastSampleSpeed = 0.0;
        juce::int64 lastSampleIndex = 0;
        double barOrigin = 0.0, barLength = 4.0;

        std::array<TrackState, Sequencer::numTracks> tracks;
        std::array<juce::Random, Sequencer::numTracks> skipDraws;

        std::vector<Hit> hits;
        std::vector<Decision> decisions;
    };
}
