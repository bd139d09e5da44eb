#pragma once

#include "patterns/PatternBank.h"
#include "engine/TrackSequencer.h"

#include <array>
#include <atomic>
#include <vector>

namespace ORB
{
    /** A TrackSequencer on its own, with a voice that only records its triggers. */
    namespace TrackSequencerRigs
    {
        /** Sets a whole-numbered parameter (repeats, a condition) to a value. */
        inline void setInteger (juce::RangedAudioParameter& holder, int value)
        {
            holder.setValue (holder.convertTo0to1 ((float) value));
        }

        /** A voice that records when it is triggered and with which step. */
        class RecordingVoice : public DrumVoiceBase
        {
        public:
            void prepare (double) noexcept override {}
            void trigger (const StepModulation* step) noexcept override
            {
                triggers.push_back ({ now, step });
                finished = false;
            }
            void render() noexcept { ++rendered; }

            struct Hit
            {
                juce::int64 sample;
                const StepModulation* step;
            };
            std::vector<Hit> triggers;
            juce::int64 now = 0;
            int rendered = 0;
        };

        /** One track driven by a steady song position: 120 BPM at 48 kHz unless told otherwise. */
        struct ClockRig
        {
            ClockRig()
            {
                track.setSources ({ &mask, &length, &speed, &toggle, &solo });
                setMask (65535);
                setLength (16);
                track.bind (&voice, positions.data());
                track.bindPattern (bank.slices (0, 0));
                track.setRandomSeed (1);
            }

            /** Runs samples [first, first + count) at position start + i * step. */
            void run (juce::int64 count, double startPosition, bool playing = true, double quarterNotesPerSample = 1.0 / 24000.0)
            {
                for (juce::int64 i = 0; i < count; ++i)
                {
                    positions[0] = startPosition + (double) i * quarterNotesPerSample;
                    voice.now = sample++;
                    clockOneSample (transport (playing));
                }
            }

            /** A sample as the processor once played it, one at a time: the TrackSequencer,
                the on/off fade, and the voice rendered while it sounds. */
            void clockOneSample (TrackSequencer::Transport state) noexcept
            {
                track.clockSample (0, 1, state, 0.0);
                float gain = 0.0f;
                track.fadeRun (1, &gain, 1);
                if (track.isBound() && ! voice.isFinished())
                    voice.render();
            }

            static TrackSequencer::Transport transport (bool playing)
            {
                return playing ? TrackSequencer::Transport::running : TrackSequencer::Transport::stopped;
            }

            std::vector<int> triggeredSteps() const
            {
                std::vector<int> steps;
                for (const auto& hit : voice.triggers)
                    steps.push_back ((int) ((hit.step - bank.slices (0, 0).modulation) / VoiceParams::count));
                return steps;
            }

            void setMask (float v) { mask.store (v); }
            void setLength (float v) { length.store (v); }
            void setSpeed (float v) { speed.store (v); }
            void setToggle (bool on) { toggle.store (on ? 1.0f : 0.0f); }

            // The plain values the track's host parameters publish.
            PatternBank bank;
            std::atomic<float> mask { 0.0f }, length { 8.0f }, speed { 7.0f }, toggle { 1.0f }, solo { 0.0f };
            std::array<double, 1> positions {};
            RecordingVoice voice;
            TrackSequencer track;
            juce::int64 sample = 0;
        };
    }
}
