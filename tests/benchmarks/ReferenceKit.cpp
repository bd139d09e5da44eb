/*
 * Turns a saved plug-in state into sound with a plain loop over samples and tracks. The
 * constructor reads the host parameters and the selected pattern's step values out of the state's
 * tree into six tracks. After that the state is no longer consulted: renderNext derives each
 * track's step from the song position, triggers its voice and sums the voices into two channels.
 * Song position, latches and voices carry over between calls, so successive blocks continue the
 * same song.
 */
#include "ReferenceKit.h"

#include "base/ParameterIds.h"

#include <cmath>
#include <utility>

namespace ORB
{
    ReferenceKit::ReferenceKit (const juce::MemoryBlock& state, double sampleRate)
    {
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

        // The host parameters' plain values, by identifier.
        const auto plain = [&tree] (const juce::String& id) {
            // A missing identifier gives an invalid tree, whose property falls back to 0.
            return (float) tree.getChildWithProperty ("id", id).getProperty ("value", 0.0);
        };

        // The selected pattern's per-step values: normalised, 0 where missing.
        const auto pattern = (int) plain ("PATTERN");
        // The parameter counts patterns from 0, the node names from 1: value 8 reads "pattern9".
        const auto patternNode = tree.getChildWithName ("miscData").getChildWithName ("pattern" + juce::String (pattern + 1));

        for (int t = 0; t < 6; ++t)
        {
            auto& track = tracks[(size_t) t];
            track.voice.prepare (sampleRate);

            for (int k = 0; k < VoiceParams::count; ++k)
                track.knobs[(size_t) k] = plain (ParameterIds::voice (t + 1, static_cast<VoiceParam> (k)));

            track.mask = (int) plain (ParameterIds::track (t + 1, Sequencer::mask.idSuffix));
            track.length = (int) plain (ParameterIds::track (t + 1, Sequencer::length.idSuffix));
            // In quarter notes: a table entry of 16 gives 4 / 16 = 0.25.
            track.stepLength = 4.0 / Sequencer::stepsPerWholeNote[(size_t) plain (ParameterIds::track (t + 1, Sequencer::speed.idSuffix)) - 1];
            track.gain = plain (ParameterIds::voice (t + 1, Sequencer::toggle.idSuffix)) != 0.0f ? 1.0f : 0.0f;

            const auto trackNode = patternNode.getChildWithName ("track" + juce::String (t + 1));
            for (int s = 0; s < 16; ++s)
            {
                const auto step = trackNode.getChildWithName ("step" + juce::String (s + 1));
                track.delays[(size_t) s] = (float) step.getProperty ("Time", 0.0);
                for (int k = 0; k < VoiceParams::count; ++k)
                    track.amounts[(size_t) s][(size_t) k] = (float) step.getProperty (VoiceParams::table[(size_t) k].name, 0.0);
            }
        }
    }

    void ReferenceKit::renderNext (float* left, float* right, int numSamples, double quarterNotesPerSample)
    {
        // Takes the block's start and moves the member on to the next block's.
        const auto startPosition = std::exchange (songPosition, songPosition + numSamples * quarterNotesPerSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto position = startPosition + i * quarterNotesPerSample;
            float sumLeft = 0.0f, sumRight = 0.0f;

            for (auto& track : tracks)
            {
                // With steps of 0.25 and length 16, position 4.3 is step 17, which wraps to 1, at
                // phase 0.05.
                const auto step = (int) std::fmod (std::floor (position / track.stepLength), (double) track.length);
                const auto phase = std::fmod (position, track.stepLength);
                // The factor keeps a full delay inside its step: 0.2475 of 0.25.
                const auto opens = track.delays[(size_t) step] * track.stepLength * 0.99;

                // The window spans many samples, about 24 at 120 BPM and 48 kHz; the latch lets
                // only the first one trigger.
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
