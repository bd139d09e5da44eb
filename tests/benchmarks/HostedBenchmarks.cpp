// The whole plug-in as a host calls it: the built VST3 loaded through the host
// library, its processBlock called with a playing transport, timed in turns with
// the straightforward rendering of the same pattern (ReferenceKit) in this program.
// The module renders as it ships, on the fastest path the processor has (the
// processor benchmarks time each path in this program). A block that plays nothing
// is timed alone: beside the same benchmark calling processBlock directly, it
// shows what the host library and the plug-in wrapper cost per call.

#include "BenchmarkScene.h"

#include "HostedPlugin.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>

using namespace ORB;

namespace
{
    /** Argument: block size. */
    void hostedBlock (benchmark::State& state, BenchmarkScene scene)
    {
        constexpr double sampleRate = 48000.0;
        const auto blockSize = (int) state.range (0);

        const juce::ScopedJuceInitialiser_GUI juce;
        const juce::File module (juce::SystemStats::getEnvironmentVariable ("SABRO_TEST_VST3", SABRO_VST3_PATH));

        juce::String error;
        auto plugin = HostedPlugin::load (module, sampleRate, blockSize, error);

        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        auto layout = plugin->getBusesLayout();
        for (auto& bus : layout.outputBuses)
            bus = juce::AudioChannelSet::stereo();
        plugin->setBusesLayout (layout);

        TestPlayHead head; // 120 BPM, and playing unless the scene is stopped
        head.playing = scene != BenchmarkScene::stopped;
        plugin->setPlayHead (&head);
        plugin->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi); // loads the selected pattern

        if (scene == BenchmarkScene::allVoicesBusy)
            for (auto* parameter : plugin->getParameters())
                for (int t = 1; t <= 6; ++t)
                    if (parameter->getName (64) == "Track " + juce::String (t))
                        parameter->setValueNotifyingHost (1.0f);

        plugin->processBlock (buffer, midi);
        ReferenceKit reference (HostedPlugin::componentState (*plugin), sampleRate);

        const auto playBlock = [&] {
            plugin->processBlock (buffer, midi);
            head.advance (blockSize, sampleRate);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        };

        measureScene (state, scene, blockSize, sampleRate, reference, playBlock);

        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }

    void BM_HostedDefaultKit (benchmark::State& state) { hostedBlock (state, BenchmarkScene::defaultKit); }
    void BM_HostedAllVoicesBusy (benchmark::State& state) { hostedBlock (state, BenchmarkScene::allVoicesBusy); }
    void BM_HostedStopped (benchmark::State& state) { hostedBlock (state, BenchmarkScene::stopped); }

    void blocks (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "block" })->UseManualTime();
        for (const auto block : { 512, 32, 2048 })
            b->Args ({ block });
    }
}

BENCHMARK (BM_HostedDefaultKit)->Apply (blocks);
BENCHMARK (BM_HostedAllVoicesBusy)->Apply (blocks);
BENCHMARK (BM_HostedStopped)->ArgNames ({ "block" })->UseManualTime()->Args ({ 32 })->Args ({ 512 });
