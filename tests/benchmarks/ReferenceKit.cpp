#include "ReferenceKit.h"

#include "base/ParameterIds.h"

#include <cmath>

namespace ORB
{
    ReferenceKit::ReferenceKit (ORBDrumAudioProcessor& processor, double sampleRate)
    {
        const auto pattern = juce::jmax (0, processor.getPatternModel().getMirroredPattern());

        const auto plainValue = [&processor] (const juce::String& id)
        {
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                    return ranged->convertFrom0to1 (ranged->getValue());

            jassertfalse;
            return 0.0f;
        };

        for (int t = 0; t < 6; ++t)
        {
            auto& track = tracks[(size_t) t];
            track.voice.prepare (sampleRate);

            for (int k = 0; k < VoiceParams::count; ++k)
                track.knobs[(size_t) k] = plainValue (ParameterIds::voice (t + 1, static_cast<VoiceParam> (k)));

            const auto plain = [] (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); };
            track.mask = (int) plain (processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::mask));
            track.length = (int) plain (processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::length));
            track.stepLength = 4.0 / Sequencer::stepsPerWholeNote[(size_t) plain (processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::speed)) - 1];
            track.gain = plainValue (ParameterIds::voice (t + 1, Sequencer::toggle.idSuffix)) != 0.0f ? 1.0f : 0.0f;

            for (int s = 0; s < 16; ++s)
            {
                track.delays[(size_t) s] = processor.getPatternModel().getBank().stepTime (pattern, t, s).getValue();
                for (int k = 0; k < VoiceParams::count; ++k)
                    track.amounts[(size_t) s][(size_t) k] = processor.getPatternModel().getBank().modulation (pattern, t, s, k).getValue();
            }
        }
    }

    void ReferenceKit::render (float* left, float* right, int numSamples, double startPosition, double quarterNotesPerSample)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto position = startPosition + i * quarterNotesPerSample;
            float sumLeft = 0.0f, sumRight = 0.0f;

            for (auto& track : tracks)
            {
                const auto step = (int) std::fmod (std::floor (position / track.stepLength), (double) track.length);
                const auto phase = std::fmod (position, track.stepLength);
                const auto opens = track.delays[(size_t) step] * track.stepLength * 0.99;

                if (opens <= phase && phase <= opens + 0.001)
                {
                    if (! track.latch && ((track.mask >> step) & 1) != 0)
                        track.voice.trigger (track.knobs, &track.amounts[(size_t) step]);

                    track.latch = true;
                }
                else
                {
                    track.latch = false;
                }

                if (! track.voice.finished)
                    track.voice.render();

                sumLeft += track.voice.left * track.gain;
                sumRight += track.voice.right * track.gain;
            }

            left[i] = sumLeft;
            right[i] = sumRight;
        }
    }
}
