#pragma once

#include "patterns/ValueHolders.h"
#include "patterns/VoiceParam.h"

#include <vector>

/** The content of the step sequencer: 16 patterns of six tracks of 16 steps.

    Every value is a parameter object of its own (see ValueHolders.h), kept in
    five flat arrays whose contiguous order is part of the design: the step clock
    of a track holds the 176 modulation holders, 16 step times and 16 step skips
    of one (pattern, track), and a step's modulation starts at entry step x 11.

    Indices are 0-based and unchecked; callers pass valid ones.
*/
class PatternBank
{
public:
    static constexpr int numPatterns = 16;
    static constexpr int numTracks = 6;
    static constexpr int numSteps = 16;
    static constexpr int modulationPerTrack = numSteps * VoiceParams::count;    // 176
    static constexpr int modulationPerPattern = numTracks * modulationPerTrack; // 1056
    static constexpr int totalHolders = numPatterns * numTracks * 2            // speeds and lengths
                                      + numPatterns * numTracks                // masks
                                      + 2 * numPatterns * numTracks * numSteps // step times and skips
                                      + numPatterns * modulationPerPattern;    // 20,256 in all

    enum TrackSetting { speedSetting = 0, lengthSetting = 1 };

    PatternBank();

    // The objects are handed out through their ranged-parameter interface: values
    // move as normalised floats (getValue, setValue, setValueNotifyingHost).
    juce::RangedAudioParameter& mask (int pattern, int track) const noexcept;
    juce::RangedAudioParameter& trackSetting (int pattern, int track, int which) const noexcept;
    juce::RangedAudioParameter& speed (int pattern, int track) const noexcept   { return trackSetting (pattern, track, speedSetting); }
    juce::RangedAudioParameter& length (int pattern, int track) const noexcept  { return trackSetting (pattern, track, lengthSetting); }
    juce::RangedAudioParameter& stepTime (int pattern, int track, int step) const noexcept;
    juce::RangedAudioParameter& stepSkip (int pattern, int track, int step) const noexcept;
    juce::RangedAudioParameter& modulation (int pattern, int track, int step, int voiceParam) const noexcept;

    /** The per-step holders of one (pattern, track), as the step clock reads them. */
    struct TrackSlices
    {
        const StepModulation* modulation = nullptr; // 16 x 11, step-major
        const FloatHolder* stepTimes = nullptr;     // 16
        const FloatHolder* stepSkips = nullptr;     // 16
    };

    TrackSlices slices (int pattern, int track) const noexcept;

    /** Number of holder objects the bank owns. */
    int size() const noexcept;

private:
    std::vector<IntHolder> masks;         // pattern * 6 + track
    std::vector<IntHolder> trackSettings; // pattern * 12 + track * 2 + which
    std::vector<FloatHolder> stepTimes;   // (pattern * 6 + track) * 16 + step
    std::vector<FloatHolder> stepSkips;   // same
    std::vector<StepModulation> stepModulation; // pattern * 1056 + track * 176 + step * 11 + param

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternBank)
};
