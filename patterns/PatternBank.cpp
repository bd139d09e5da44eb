/*
 * Builds one parameter object for each value of the sequencer and finds it again by arithmetic on
 * flat arrays. The constructor fills the arrays in nested order of pattern, track, step and voice
 * parameter, and the accessors' index formulas rely on exactly that order. Step amounts and swings
 * are also tied to slots in plain atomic arrays, into which slices() hands out pointers; masks,
 * speeds and lengths have no such slot.
 */
#include "patterns/PatternBank.h"
#include "base/PlainValueParameter.h"

namespace ORB
{
    namespace
    {
        // Nothing looks the holders up by identifier; they only need one each.
        FloatHolder makeAmount (std::atomic<float>& plainValue, const juce::String& identifier)
        {
            // The object keeps the address of the atomic it is given, so that slot must neither
            // move nor die before it. The range is 0..1, which makes plain and normalised values
            // equal.
            return std::make_shared<PlainValueParameter<juce::AudioParameterFloat>> (&plainValue, juce::ParameterID { identifier, 1 }, identifier,
                                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
        }

        IntHolder makeInteger (const juce::String& identifier, const Sequencer::TrackSetting& setting)
        {
            return std::make_shared<juce::AudioParameterInt> (juce::ParameterID { identifier, 1 }, identifier,
                                                              setting.minimum, setting.maximum, setting.defaultValue);
        }

        juce::String holderName (int pattern, int track)
        {
            return "p" + juce::String (pattern + 1) + "t" + juce::String (track + 1);
        }
    }

    // The trailing parentheses set the atomics to zero. These arrays are never resized, so
    // addresses into them stay valid, and being declared before the holder vectors they are
    // destroyed after them.
    PatternBank::PatternBank()
        : plainStepTimes (new std::atomic<float>[numPatterns * numTracks * numSteps]()),
          plainStepSkips (new std::atomic<float>[numPatterns * numTracks * numSteps]()),
          plainModulation (new std::atomic<float>[numPatterns * modulationPerPattern]()),
          plainSwing (new std::atomic<float>[numPatterns]())
    {
        masks.reserve (numPatterns * numTracks);
        trackSettings.reserve (numPatterns * numTracks * 2);
        stepTimes.reserve (numPatterns * numTracks * numSteps);
        stepSkips.reserve (numPatterns * numTracks * numSteps);
        stepModulation.reserve (numPatterns * modulationPerPattern);

        swings.reserve (numPatterns);

        for (int p = 0; p < numPatterns; ++p)
        {
            const auto swingName = "p" + juce::String (p + 1) + "swing";
            swings.push_back (std::make_shared<PlainValueParameter<juce::AudioParameterFloat>> (&plainSwing[(size_t) p], juce::ParameterID { swingName, 1 }, swingName,
                                                                                               juce::NormalisableRange<float> (Sequencer::swing.minimum, Sequencer::swing.maximum),
                                                                                               Sequencer::swing.defaultValue));

            for (int t = 0; t < numTracks; ++t)
            {
                const auto name = holderName (p, t);
                masks.push_back (makeInteger (name + "mask", Sequencer::mask));
                // Speed goes in before length to match speedSetting = 0 and lengthSetting = 1,
                // which trackSetting() adds to the index.
                trackSettings.push_back (makeInteger (name + "speed", Sequencer::speed));
                trackSettings.push_back (makeInteger (name + "length", Sequencer::length));

                for (int s = 0; s < numSteps; ++s)
                {
                    const auto stepName = name + "s" + juce::String (s + 1);
                    // The vector's size before the push is the index the new holder will get, so
                    // holder and atomic slot share one index. Pushing first would shift them apart
                    // by one.
                    stepTimes.push_back (makeAmount (plainStepTimes[stepTimes.size()], stepName + "time"));
                    stepSkips.push_back (makeAmount (plainStepSkips[stepSkips.size()], stepName + "skip"));

                    for (int k = 0; k < VoiceParams::count; ++k)
                        stepModulation.push_back (makeAmount (plainModulation[stepModulation.size()], stepName + "m" + juce::String (k + 1)));
                }
            }
        }

        // Checks the loops against the header's sum, 20,256 + 16 = 20,272, in debug builds.
        jassert (size() == totalHolders);
    }

    juce::RangedAudioParameter& PatternBank::mask (int pattern, int track) const noexcept
    {
        return *masks[(size_t) (pattern * numTracks + track)];
    }

    juce::RangedAudioParameter& PatternBank::trackSetting (int pattern, int track, int which) const noexcept
    {
        // Two entries per track: the length of pattern 2, track 1 is at 24 + 2 + 1 = 27.
        return *trackSettings[(size_t) (pattern * numTracks * 2 + track * 2 + which)];
    }

    juce::RangedAudioParameter& PatternBank::stepTime (int pattern, int track, int step) const noexcept
    {
        // Pattern 1, track 2, step 3 is at (6 + 2) * 16 + 3 = 131.
        return *stepTimes[(size_t) ((pattern * numTracks + track) * numSteps + step)];
    }

    juce::RangedAudioParameter& PatternBank::stepSkip (int pattern, int track, int step) const noexcept
    {
        return *stepSkips[(size_t) ((pattern * numTracks + track) * numSteps + step)];
    }

    juce::RangedAudioParameter& PatternBank::modulation (int pattern, int track, int step, int voiceParam) const noexcept
    {
        // Pattern 1, track 2, step 3, parameter 4 is at 1056 + 352 + 33 + 4 = 1445.
        return *stepModulation[(size_t) (pattern * modulationPerPattern + track * modulationPerTrack
                                         + step * VoiceParams::count + voiceParam)];
    }

    juce::RangedAudioParameter& PatternBank::swing (int pattern) const noexcept
    {
        return *swings[(size_t) pattern];
    }

    TrackStepValues PatternBank::slices (int pattern, int track) const noexcept
    {
        // For pattern 1, track 2 the step values start at 128 and the modulation at 1408, which is
        // 128 * 11. The pointers are borrowed and last as long as the bank; the swing pointer is
        // the same for all tracks of a pattern.
        const auto stepBase = (size_t) ((pattern * numTracks + track) * numSteps);
        return { plainModulation.get() + pattern * modulationPerPattern + track * modulationPerTrack,
                 plainStepTimes.get() + stepBase,
                 plainStepSkips.get() + stepBase,
                 plainSwing.get() + pattern };
    }

    int PatternBank::size() const noexcept
    {
        return (int) (masks.size() + trackSettings.size() + stepTimes.size() + stepSkips.size() + stepModulation.size() + swings.size());
    }
}
