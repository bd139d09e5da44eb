#include "plugin/OneShot.h"
#include "base/ParameterIds.h"
#include "base/WavFile.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    namespace OneShot
    {
        juce::AudioBuffer<float> render (const FMVoice::ParameterSources& sources, double sampleRate,
                                         const FMVoice::CharacterSources& characterSources)
        {
            FMVoice voice;
            voice.setParameterSources (sources);
            voice.setCharacterSources (characterSources);
            voice.prepare (sampleRate);
            voice.trigger (nullptr);

            // Rendered in blocks until the voice has rung out, then cut to the last
            // sample it played.
            constexpr int blockSize = 4096;
            const auto capacity = (int) std::ceil (sampleRate * maximumSeconds);
            juce::AudioBuffer<float> hit (2, juce::jmax (1, capacity));
            hit.clear();

            int length = 0;
            while (! voice.isFinished() && length < capacity)
            {
                const auto n = juce::jmin (blockSize, capacity - length);
                voice.renderRun (n, hit.getWritePointer (0, length), hit.getWritePointer (1, length), 1);
                length += n;
            }

            // The samples after the hit has ended hold its last output (0); they are dropped.
            while (length > 1 && hit.getSample (0, length - 1) == 0.0f && hit.getSample (1, length - 1) == 0.0f)
                --length;

            hit.setSize (2, length, true);
            return hit;
        }

        juce::AudioBuffer<float> render (ORBDrumAudioProcessor& processor, int voice, double sampleRate)
        {
            auto& state = processor.getValueTreeState();
            FMVoice::ParameterSources sources {};
            for (int k = 0; k < VoiceParams::count; ++k)
                sources[(size_t) k] = state.getRawParameterValue (ParameterIds::voice (voice + 1, static_cast<VoiceParam> (k)));

            FMVoice::CharacterSources characterSources {};
            for (int k = 0; k < CharacterParams::count; ++k)
                characterSources[(size_t) k] = state.getRawParameterValue (ParameterIds::voice (voice + 1, static_cast<CharacterParam> (k)));

            return render (sources, sampleRate, characterSources);
        }

        double sampleRateOf (const ORBDrumAudioProcessor& processor) noexcept
        {
            const auto rate = processor.getSampleRate();
            return rate > 0.0 ? rate : 48000.0;
        }

        juce::Result write (ORBDrumAudioProcessor& processor, int voice, double sampleRate, const juce::File& file)
        {
            return WavFile::write (render (processor, voice, sampleRate), sampleRate, file);
        }
    }
}
