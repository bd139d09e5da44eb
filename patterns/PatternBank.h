#pragma once

#include "base/StepValues.h"
#include "patterns/ValueHolders.h"
#include "base/SequencerParameters.h"
#include "base/VoiceParameters.h"

#include <memory>
#include <vector>

namespace ORB
{
    /** The content of the step sequencer: 16 patterns of six tracks of 16 steps.

        Every value is a parameter object of its own (see ValueHolders.h), kept in
        flat arrays. The per-step objects also write their values into flat
        arrays of plain atomic floats, in the same order, which is what the TrackSequencers
        and the voices read (see StepValues.h): the TrackSequencer of a track holds the 176
        modulation amounts, 16 step times and 16 step skips of one (pattern, track), and
        a step's modulation starts at entry step x 11.

        Indices are 0-based and unchecked; callers pass valid ones.
    */
    class PatternBank
    {
    public:
        static constexpr int numPatterns = Sequencer::numPatterns;
        static constexpr int numTracks = Sequencer::numTracks;
        static constexpr int numSteps = Sequencer::numSteps;
        static constexpr int modulationPerTrack = numSteps * VoiceParams::count;      // 176
        static constexpr int modulationPerPattern = numTracks * modulationPerTrack;   // 1056
        static constexpr int totalHolders = numPatterns * numTracks * 2               // speeds and lengths
                                            + numPatterns * numTracks                 // masks
                                            + 2 * numPatterns * numTracks * numSteps  // step times and skips
                                            + numPatterns * modulationPerPattern      // 20,256 so far
                                            + numPatterns                             // a swing per pattern
                                            + 2 * numPatterns * numTracks * numSteps; // step repeats and conditions

        enum TrackSetting
        {
            speedSetting = 0,
            lengthSetting = 1
        };

        PatternBank();

        // The objects are handed out through their ranged-parameter interface: values
        // move as normalised floats (getValue, setValue, setValueNotifyingHost).
        juce::RangedAudioParameter& mask (int pattern, int track) const noexcept;
        juce::RangedAudioParameter& trackSetting (int pattern, int track, int which) const noexcept;
        juce::RangedAudioParameter& speed (int pattern, int track) const noexcept { return trackSetting (pattern, track, speedSetting); }
        juce::RangedAudioParameter& length (int pattern, int track) const noexcept { return trackSetting (pattern, track, lengthSetting); }
        juce::RangedAudioParameter& stepTime (int pattern, int track, int step) const noexcept;
        juce::RangedAudioParameter& stepSkip (int pattern, int track, int step) const noexcept;
        juce::RangedAudioParameter& modulation (int pattern, int track, int step, int voiceParam) const noexcept;

        /** How often a step's hit plays, 1..8 (StepRepeats), and when it plays, an index
            of StepCondition; both as plain integers. */
        juce::RangedAudioParameter& stepRepeats (int pattern, int track, int step) const noexcept;
        juce::RangedAudioParameter& stepCondition (int pattern, int track, int step) const noexcept;

        /** A pattern's swing, 0.5 (straight) .. 0.75 as its plain value. */
        juce::RangedAudioParameter& swing (int pattern) const noexcept;

        /** The per-step values of one (pattern, track), as the TrackSequencer reads them. */
        TrackStepValues slices (int pattern, int track) const noexcept;

        /** Number of holder objects the bank owns. */
        int size() const noexcept;

    private:
        // What the TrackSequencers read; written by the per-step objects below.
        std::unique_ptr<std::atomic<float>[]> plainStepTimes, plainStepSkips, plainModulation, plainSwing, plainRepeats, plainConditions;

        std::vector<IntHolder> masks;            // pattern * 6 + track
        std::vector<IntHolder> trackSettings;    // pattern * 12 + track * 2 + which
        std::vector<FloatHolder> stepTimes;      // (pattern * 6 + track) * 16 + step
        std::vector<FloatHolder> stepSkips;      // same
        std::vector<FloatHolder> stepModulation; // pattern * 1056 + track * 176 + step * 11 + param
        std::vector<FloatHolder> swings;         // pattern
        std::vector<IntHolder> stepRepeatCounts; // as step times
        std::vector<IntHolder> stepConditions;   // as step times

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternBank)
    };
}
