#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace ORB
{
    /** Finds the sample where each drum hit starts in a rendered bus.

        A hit starts where the signal rises well above everything heard in the moments
        before: a sample counts as an onset when its magnitude exceeds the loudest sample of
        the preceding look-back window by riseRatio, and the hit it starts reaches
        confirmRatio times that level within the confirmation window. A hit that follows
        silence is thus found on its first non-zero sample, and a hit that cuts off a decay
        as soon as it climbs above what is left of that decay. After an onset the detector
        waits out the hit's attack before it looks for the next one.
    */
    struct OnsetDetector
    {
        double lookBackSeconds = 0.025;
        double confirmSeconds = 0.005;
        double refractorySeconds = 0.025;
        float riseRatio = 1.25f;
        float confirmRatio = 4.0f;
        float silence = 1.0e-6f;      // magnitudes up to this are treated as silence
        float minimumPeak = 1.0e-3f;  // quieter hits (-60 dBFS) are not reported

        std::vector<int> detect (const juce::AudioBuffer<float>& buffer, double sampleRate) const
        {
            const auto numSamples = buffer.getNumSamples();

            std::vector<float> magnitude ((size_t) numSamples, 0.0f);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);
                for (int i = 0; i < numSamples; ++i)
                    magnitude[(size_t) i] = std::max (magnitude[(size_t) i], std::abs (samples[i]));
            }

            const auto lookBack = std::max (1, (int) std::lround (lookBackSeconds * sampleRate));
            const auto confirm = std::max (1, (int) std::lround (confirmSeconds * sampleRate));
            const auto refractory = (int) std::lround (refractorySeconds * sampleRate);

            std::vector<int> onsets;
            std::deque<int> window; // indices of the look-back window, their magnitudes decreasing

            for (int i = 0; i < numSamples; ++i)
            {
                while (! window.empty() && window.front() < i - lookBack)
                    window.pop_front();

                const auto before = window.empty() ? 0.0f : magnitude[(size_t) window.front()];
                const auto x = magnitude[(size_t) i];

                if (x > std::max (silence, riseRatio * before)
                      && (onsets.empty() || i - onsets.back() >= refractory))
                {
                    const auto end = std::min (numSamples, i + confirm);
                    const auto ahead = *std::max_element (magnitude.begin() + i, magnitude.begin() + end);

                    if (ahead >= std::max (minimumPeak, confirmRatio * before))
                        onsets.push_back (i);
                }

                while (! window.empty() && magnitude[(size_t) window.back()] <= x)
                    window.pop_back();

                window.push_back (i);
            }

            return onsets;
        }
    };
}
