#include "patterns/PatternBank.h"

namespace
{
    // Nothing looks the holders up by identifier; they only need one each.
    FloatHolder makeAmount (const juce::String& identifier)
    {
        return std::make_shared<juce::AudioParameterFloat> (juce::ParameterID { identifier, 1 }, identifier,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
    }

    IntHolder makeInteger (const juce::String& identifier, int minimum, int maximum, int defaultValue)
    {
        return std::make_shared<juce::AudioParameterInt> (juce::ParameterID { identifier, 1 }, identifier,
                                                          minimum, maximum, defaultValue);
    }

    juce::String holderName (int pattern, int track)
    {
        return "p" + juce::String (pattern + 1) + "t" + juce::String (track + 1);
    }
}

PatternBank::PatternBank()
{
    masks.reserve (numPatterns * numTracks);
    trackSettings.reserve (numPatterns * numTracks * 2);
    stepTimes.reserve (numPatterns * numTracks * numSteps);
    stepSkips.reserve (numPatterns * numTracks * numSteps);
    stepModulation.reserve (numPatterns * modulationPerPattern);

    for (int p = 0; p < numPatterns; ++p)
    {
        for (int t = 0; t < numTracks; ++t)
        {
            const auto name = holderName (p, t);
            masks.push_back (makeInteger (name + "mask", 0, 65535, 0));
            trackSettings.push_back (makeInteger (name + "speed", 1, 10, 7));
            trackSettings.push_back (makeInteger (name + "length", 1, 16, 8));

            for (int s = 0; s < numSteps; ++s)
            {
                const auto stepName = name + "s" + juce::String (s + 1);
                stepTimes.push_back (makeAmount (stepName + "time"));
                stepSkips.push_back (makeAmount (stepName + "skip"));

                for (int k = 0; k < VoiceParams::count; ++k)
                    stepModulation.push_back (makeAmount (stepName + "m" + juce::String (k + 1)));
            }
        }
    }

    jassert (size() == totalHolders);
}

juce::RangedAudioParameter& PatternBank::mask (int pattern, int track) const noexcept
{
    return *masks[(size_t) (pattern * numTracks + track)];
}

juce::RangedAudioParameter& PatternBank::trackSetting (int pattern, int track, int which) const noexcept
{
    return *trackSettings[(size_t) (pattern * numTracks * 2 + track * 2 + which)];
}

juce::RangedAudioParameter& PatternBank::stepTime (int pattern, int track, int step) const noexcept
{
    return *stepTimes[(size_t) ((pattern * numTracks + track) * numSteps + step)];
}

juce::RangedAudioParameter& PatternBank::stepSkip (int pattern, int track, int step) const noexcept
{
    return *stepSkips[(size_t) ((pattern * numTracks + track) * numSteps + step)];
}

juce::RangedAudioParameter& PatternBank::modulation (int pattern, int track, int step, int voiceParam) const noexcept
{
    return *stepModulation[(size_t) (pattern * modulationPerPattern + track * modulationPerTrack
                                     + step * VoiceParams::count + voiceParam)];
}

PatternBank::TrackSlices PatternBank::slices (int pattern, int track) const noexcept
{
    const auto stepBase = (size_t) ((pattern * numTracks + track) * numSteps);
    return { stepModulation.data() + pattern * modulationPerPattern + track * modulationPerTrack,
             stepTimes.data() + stepBase,
             stepSkips.data() + stepBase };
}

int PatternBank::size() const noexcept
{
    return (int) (masks.size() + trackSettings.size() + stepTimes.size() + stepSkips.size() + stepModulation.size());
}
