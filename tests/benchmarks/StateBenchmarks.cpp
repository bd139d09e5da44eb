// What hosts wait for on the message thread: saving and restoring an instance's
// whole state, and building an instance. Counter: the state's size in bytes.

#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace ORB;

namespace
{
    /** A processor whose every pattern holds non-default values, as after long editing. */
    void fillEveryPattern (ORBDrumAudioProcessor& processor)
    {
        // The fixed seed makes both state benchmarks that fill a processor draw the same values,
        // so they handle the same content.
        std::mt19937 random (17);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        // 16 patterns of 6 tracks with 16 steps make 1536 steps, each given 2 + VoiceParams::count
        // values.
        for (int pattern = 0; pattern < 16; ++pattern)
            for (int t = 0; t < 6; ++t)
                for (int s = 0; s < 16; ++s)
                {
                    processor.getPatternModel().getBank().stepTime (pattern, t, s).setValueNotifyingHost (unit (random));
                    processor.getPatternModel().getBank().stepSkip (pattern, t, s).setValueNotifyingHost (unit (random));
                    for (int k = 0; k < VoiceParams::count; ++k)
                        processor.getPatternModel().getBank().modulation (pattern, t, s, k).setValueNotifyingHost (unit (random));
                }
    }

    void BM_GetStateInformation (benchmark::State& state)
    {
        // Declared before the processor, so that it is destroyed after it and JUCE stays
        // initialised for the processor's whole life.
        const juce::ScopedJuceInitialiser_GUI juce;
        ORBDrumAudioProcessor processor;
        fillEveryPattern (processor);
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            // Frees the previous save, so each iteration pays for allocating its memory again.
            block.reset();
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }

        state.counters["bytes"] = (double) block.getSize();
    }

    void BM_SetStateInformation (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::MemoryBlock block;
        {
            // The inner scope destroys the source before the timed processor is built; only its
            // saved bytes remain.
            ORBDrumAudioProcessor source;
            fillEveryPattern (source);
            source.getStateInformation (block);
        }

        // One processor takes every restore: the first replaces its defaults, the later ones write
        // values it already holds.
        ORBDrumAudioProcessor processor;

        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        state.counters["bytes"] = (double) block.getSize();
    }

    void BM_ConstructInstance (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;

        for (auto _ : state)
        {
            auto processor = std::make_unique<ORBDrumAudioProcessor>();
            benchmark::DoNotOptimize (processor.get());
            // Destruction stays out of the measured time. It is done by hand here, as the end of
            // the scope would otherwise run it with the clock going.
            state.PauseTiming();
            processor.reset();
            state.ResumeTiming();
        }
    }
}

BENCHMARK (BM_GetStateInformation)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SetStateInformation)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConstructInstance)->Unit (benchmark::kMillisecond);
