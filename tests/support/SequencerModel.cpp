#include "support/SequencerModel.h"

#include "base/StepCondition.h"
#include "base/StepTiming.h"

#include <cmath>
#include <sstream>

namespace ORB::Scenario
{
    std::string Decision::describe() const
    {
        std::ostringstream text;
        text.precision (12);
        text << "sample " << sample << ", track " << track + 1 << ", pattern " << (char) ('A' + pattern) << ", position " << position
             << " (pattern started at " << patternStart << "), step " << step + 1 << ", hit " << repeat + 1 << " of the roll, pass "
             << pass << (first ? " (first)" : "") << ", fill " << (fill ? "on" : "off") << ": ";

        if (! decidedHere)
            text << "a later hit of a roll decided before, which " << (plays ? "plays" : "is skipped");
        else if (! gate)
            text << "gate off";
        else if (! conditionHolds)
            text << "its condition \"" << StepCondition::name (condition) << "\" does not hold";
        else
            text << "\"" << StepCondition::name (condition) << "\", skip draw " << draw << (plays ? ", plays" : ", skipped");

        return text.str();
    }

    SequencerModel::SequencerModel (std::vector<PatternValues> patternsToPlay, int firstPattern, juce::int64 skipSeed)
        : patterns (std::move (patternsToPlay)),
          playing (firstPattern)
    {
        for (size_t k = 0; k < skipDraws.size(); ++k)
            skipDraws[k].setSeed (skipSeed + (juce::int64) k);
    }

    void SequencerModel::selectPattern (int pattern)
    {
        pendingPattern = -1;
        switchTo (pattern);
    }

    void SequencerModel::requestPatternAtNextBar (int pattern)
    {
        pendingPattern = pattern;
    }

    void SequencerModel::replacePatterns (std::vector<PatternValues> newPatterns, int newPlaying)
    {
        patterns = std::move (newPatterns);
        pendingPattern = -1;
        switchTo (newPlaying);
    }

    void SequencerModel::switchTo (int pattern)
    {
        playing = pattern;
        ++run;
        patternStartPending = true;
    }

    bool SequencerModel::startsBar (double position, double quarterNotesPerSample, double origin, double length)
    {
        // The first sample at or after a bar line: one that lies less than a sample's
        // move past it (a position on the line may come out a hair below it).
        if (! (quarterNotesPerSample > 0.0) || ! (length > 0.0))
            return false;

        const auto sinceOrigin = position - origin;
        auto intoBar = sinceOrigin - std::floor (sinceOrigin / length) * length;
        if (intoBar > length - 1.0e-9)
            intoBar = 0.0;

        return intoBar < quarterNotesPerSample;
    }

    void SequencerModel::followTransport (Transport transport)
    {
        const auto running = transport == Transport::running;

        // Stopping ends the fill the note holds.
        if (wasRunning && ! running)
            fillNote = false;

        // Where playback starts, the pattern starts (and the chain gives it).
        if (running && ! wasRunning)
            patternStartPending = true;

        wasRunning = running;
    }

    void SequencerModel::sample (juce::int64 sampleIndex, Transport transport, double position, double quarterNotesPerSample, bool audio)
    {
        followSong (sampleIndex, transport, position, quarterNotesPerSample);

        if (transport != Transport::running)
            return;

        // The chain moves on at each bar line.
        const auto barLine = startsBar (position, quarterNotesPerSample, barOrigin, barLength);
        if (! chain.empty() && barLine)
            followChain (barOf (position, barOrigin, barLength));

        if (pendingPattern >= 0 && barLine)
            switchTo (std::exchange (pendingPattern, -1));

        if (patternStartPending)
        {
            patternStart = position;
            patternStartPending = false;
        }

        if (audio)
            for (int k = 0; k < Sequencer::numTracks; ++k)
                decideTrack (sampleIndex, k, position);
    }

    void SequencerModel::followSong (juce::int64 sampleIndex, Transport transport, double position, double quarterNotesPerSample)
    {
        const auto running = transport == Transport::running;
        const auto starts = running && ! wasRunning;
        followTransport (transport);

        if (leapsTo (sampleIndex, running, position, quarterNotesPerSample) || starts)
        {
            if (! chain.empty())
            {
                chainFollowed = -1;
                followChain (barOf (position, barOrigin, barLength));
            }
        }
    }

    juce::int64 SequencerModel::barOf (double position, double origin, double length)
    {
        // Bars of the present length from the host's bar line; the line's own bar is the
        // whole number of such bars nearest to it from position 0. A position a hair
        // below a line is on it.
        auto bars = std::floor ((position - origin) / length);
        if ((position - origin) - bars * length > length - 1.0e-9)
            bars += 1.0;

        return (juce::int64) (bars + std::round (origin / length));
    }

    int SequencerModel::chainPatternAt (juce::int64 bar) const
    {
        // Once through the chain is its bars added up; it plays from bar 0 and again
        // after its last bar; before bar 0 its first entry.
        juce::int64 total = 0;
        for (const auto& entry : chain)
            total += entry.bars;

        if (bar < 0)
            return chain.front().pattern;

        auto into = bar % total;
        for (const auto& entry : chain)
        {
            if (into < entry.bars)
                return entry.pattern;
            into -= entry.bars;
        }

        return -1;
    }

    void SequencerModel::followChain (juce::int64 bar)
    {
        const auto pattern = chainPatternAt (bar);
        if (pattern == std::exchange (chainFollowed, pattern))
            return;

        if (pattern != playing)
        {
            switchTo (pattern);
        }
    }

    bool SequencerModel::leapsTo (juce::int64 sampleIndex, bool running, double position, double quarterNotesPerSample)
    {
        // Backwards, or forwards by more than twice what the samples gone by move the song.
        bool leapt = false;
        if (running && lastSampleRan)
        {
            const auto tolerance = 1.0e-9 * std::max (1.0, std::abs (position));
            const auto furthest = lastSamplePosition
                                  + 2.0 * (double) (sampleIndex - lastSampleIndex) * std::max (quarterNotesPerSample, lastSampleSpeed);
            leapt = position < lastSamplePosition - tolerance || position > furthest + tolerance;
        }

        lastSampleRan = running;
        lastSamplePosition = position;
        lastSampleSpeed = quarterNotesPerSample;
        lastSampleIndex = sampleIndex;
        return leapt;
    }

    bool SequencerModel::isFirstPass (const TrackPattern& track, int step, double wholeSteps, double stepLength) const
    {
        // The first time round of the step's hit from where the pattern started: the
        // earliest time the step comes round whose first window had not gone by at the
        // pattern's start. A start inside that window still hears it; a window reaching
        // past the step's end ends there, where the next step begins. Counted in the
        // song, like every pass.
        const auto swing = patterns[(size_t) playing].swing;
        const auto opens = StepTiming::windowStart (track.delay[(size_t) step], stepLength, swing, step);

        const auto firstWindowIsToCome = [&] (double stepCount) {
            const auto stepStart = stepCount * stepLength;
            return patternStart <= stepStart + opens + StepTiming::windowWidth && patternStart < stepStart + stepLength;
        };

        // This time round, and not the one before.
        const auto length = (double) Sequencer::length.clamp (track.length);
        return firstWindowIsToCome (wholeSteps) && ! firstWindowIsToCome (wholeSteps - length);
    }

    void SequencerModel::decideTrack (juce::int64 sampleIndex, int k, double position)
    {
        const auto& pattern = patterns[(size_t) playing];
        const auto& track = pattern.tracks[(size_t) k];
        auto& state = tracks[(size_t) k];

        const auto length = Sequencer::length.clamp (track.length);
        const auto stepLength = (double) StepTiming::stepLength (track.speed);

        // Which step the position lies in, and where in it.
        const auto wholeSteps = std::floor (position / stepLength);
        auto phase = std::fmod (position, stepLength);
        if (phase < 0.0)
            phase += stepLength;

        const auto step = (int) (wholeSteps - length * std::floor (wholeSteps / length));

        const auto opens = StepTiming::windowStart (track.delay[(size_t) step], stepLength, pattern.swing, step);
        const auto repeats = StepTiming::clampRepeats (track.repeats[(size_t) step]);
        const auto repeat = StepTiming::repeatAt (phase, opens, stepLength, repeats);
        const auto windowOpens = StepTiming::repeatStart (opens, stepLength, repeats, repeat);
        const auto inWindow = windowOpens <= phase && phase <= windowOpens + StepTiming::windowWidth;

        if (! inWindow)
        {
            state.inWindow = false;
            return;
        }

        // Only the first sample inside a window plays it.
        if (state.inWindow && state.windowStep == wholeSteps && state.windowStepLength == stepLength && state.windowRepeat == repeat)
            return;

        state.inWindow = true;
        state.windowStep = wholeSteps;
        state.windowStepLength = stepLength;
        state.windowRepeat = repeat;

        Decision decision;
        decision.sample = sampleIndex;
        decision.track = k;
        decision.pattern = playing;
        decision.position = position;
        decision.patternStart = patternStart;
        decision.step = step;
        decision.repeat = repeat;
        decision.condition = track.conditions[(size_t) step];
        decision.pass = (long long) std::floor (wholeSteps / length);
        decision.first = isFirstPass (track, step, wholeSteps, stepLength);
        decision.fill = fillButton || fillNote;

        // The first window of a step decides for its whole roll; a roll entered in its
        // middle (or in a pattern switched to there) decides where it is entered.
        const auto decidedBefore = state.decided && state.decidedStep == wholeSteps && state.decidedStepLength == stepLength
                                   && state.decidedRun == run;

        if (repeat == 0 || ! decidedBefore)
        {
            StepCondition::Pass pass;
            pass.number = decision.pass;
            pass.first = decision.first;
            pass.fill = decision.fill;

            decision.decidedHere = true;
            decision.gate = ((track.mask >> step) & 1) != 0;
            decision.conditionHolds = StepCondition::plays (track.conditions[(size_t) step], pass);

            if (decision.gate && decision.conditionHolds)
            {
                decision.draw = skipDraws[(size_t) k].nextFloat();
                decision.plays = decision.draw >= track.skip[(size_t) step];
            }

            state.decided = true;
            state.decidedStep = wholeSteps;
            state.decidedStepLength = stepLength;
            state.decidedRun = run;
            state.decidedPlays = decision.plays;
        }
        else
        {
            decision.plays = state.decidedPlays;
        }

        decisions.push_back (decision);

        if (decision.plays)
            hits.push_back ({ sampleIndex, k, step, repeat, track.modulation[(size_t) step] });
    }
}
