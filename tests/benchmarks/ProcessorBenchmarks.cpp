// The whole audio callback and one step clock, at 48 kHz in 512-sample blocks.
// Counters: ns per sample and how many times faster than real time.

#include "plugin/ParameterIds.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A host transport that plays on at 120 BPM. */
    struct PlayingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (ppq);
            info.setIsPlaying (true);
            return info;
        }

        double ppq = 0.0;
    };

    void reportRate (benchmark::State& state, int samplesPerIteration)
    {
        state.SetItemsProcessed ((int64_t) state.iterations() * samplesPerIteration);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["x realtime"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }

    /** The default kit; with busy set, every track plays every step, so all six voices sound. */
    void processBlock (benchmark::State& state, bool busy)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ORBDrumAudioProcessor processor;
        PlayingHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);   // loads the selected pattern

        if (busy)
            for (int t = 0; t < 6; ++t)
                processor.getActiveMask (t).setValue (1.0f);

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            head.ppq += blockSize * 2.0 / sampleRate;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRate (state, blockSize);
        processor.setPlayHead (nullptr);
    }

    void BM_ProcessBlockDefaultKit (benchmark::State& state)     { processBlock (state, false); }
    void BM_ProcessBlockAllVoicesBusy (benchmark::State& state)  { processBlock (state, true); }

    /** One track's clock alone, driving a voice that never sounds. */
    void BM_StepClock (benchmark::State& state)
    {
        struct SilentVoice : DrumVoiceBase
        {
            void prepare (double) noexcept override {}
            void trigger (const StepModulation*) noexcept override {}
            void renderSample (float) noexcept override {}
        } voice;

        PatternBank bank;
        std::atomic<float> mask { 65535.0f }, length { 16.0f }, speed { 7.0f }, toggle { 1.0f }, solo { 0.0f };

        std::vector<double> positions ((size_t) blockSize);
        TrackSequencer track;
        track.setSources ({ &mask, &length, &speed, &toggle, &solo });
        track.bind (&voice, positions.data());
        track.bindPattern (bank.slices (0, 0));

        double ppq = 0.0;
        for (auto _ : state)
        {
            for (int i = 0; i < blockSize; ++i)
                positions[(size_t) i] = ppq + i * (2.0 / sampleRate);

            for (int i = 0; i < blockSize; ++i)
                track.processSample (i, TrackSequencer::Transport::running);

            ppq += blockSize * 2.0 / sampleRate;
            benchmark::DoNotOptimize (track.getCurrentStep());
        }

        reportRate (state, blockSize);
    }
}

BENCHMARK (BM_ProcessBlockDefaultKit);
BENCHMARK (BM_ProcessBlockAllVoicesBusy);
BENCHMARK (BM_StepClock);
