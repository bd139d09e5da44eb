/*
 * Gives the fuzz targets one shared processor, built at the first call, and the checks they run on
 * it after an input. A failed check calls std::abort, which libFuzzer reports as a crash of the
 * current input. As the processor is shared, what one input sets is still there when the next one
 * runs.
 */
#include "FuzzSupport.h"

#include <cstdlib>

namespace ORB
{
    namespace FuzzSupport
    {
        ORBDrumAudioProcessor& processor()
        {
            // Both live until the process ends: libFuzzer exits from inside its own loop,
            // and tearing JUCE down from a static destructor would race the framework's
            // own statics.
            static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
            // Must follow the initialiser: local statics are built in the order they are reached,
            // and the processor needs JUCE running.
            static auto* instance = new ORBDrumAudioProcessor();
            juce::ignoreUnused (juce);
            return *instance;
        }

        void checkInvariants (ORBDrumAudioProcessor& p)
        {
            for (auto* parameter : p.getParameters())
                if (! std::isfinite (parameter->getValue()) || parameter->getValue() < 0.0f || parameter->getValue() > 1.0f)
                    std::abort();

            // The negated range test below also catches NaN, for which both comparisons are false.
            // Each step checks one modulation value, s % 11: steps 0 to 10 cover indexes 0 to 10,
            // steps 11 to 15 repeat 0 to 4.
            const auto& bank = p.getPatternModel().getBank();
            for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
                for (int t = 0; t < PatternBank::numTracks; ++t)
                    for (int s = 0; s < PatternBank::numSteps; ++s)
                        for (auto* holder : { &bank.stepTime (pattern, t, s), &bank.stepSkip (pattern, t, s), &bank.modulation (pattern, t, s, s % 11) })
                            if (! (holder->getValue() >= 0.0f && holder->getValue() <= 1.0f))
                                std::abort();
        }

        void checkFinite (const juce::AudioBuffer<float>& buffer)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        std::abort();
        }
    }
}
