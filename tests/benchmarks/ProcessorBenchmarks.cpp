// The whole audio callback, against the straightforward rendering of the same
// pattern (ReferenceKit) timed in turns with it; see SideBySide.h for the counters.
// Arguments: sample rate, block size and the voices' rendering path. A block that
// plays nothing (the transport stopped) is timed alone: what every block costs.

#include "BenchmarkScene.h"

#include "base/ParameterIds.h"
#include "plugin/PluginProcessor.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>

using namespace ORB;

namespace
{
    void processBlock (benchmark::State& state, BenchmarkScene scene)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        const juce::ScopedJuceInitialiser_GUI juce;
        DrumEngine::Options options;
        options.renderingPath = (VoiceBatchRenderer::Path) state.range (2);
        ORBDrumAudioProcessor processor (options);

        TestPlayHead head; // 120 BPM, and playing unless the scene is stopped
        head.playing = scene != BenchmarkScene::stopped;
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi); // loads the selected pattern

        if (scene == BenchmarkScene::allVoicesBusy)
            for (int t = 0; t < 6; ++t)
                processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::mask).setValueNotifyingHost (1.0f);

        if (scene == BenchmarkScene::allShaped)
        {
            for (int n = 1; n <= 6; ++n)
            {
                const auto set = [&] (CharacterParam p, float plain) {
                    auto* parameter = processor.getValueTreeState().getParameter (ParameterIds::voice (n, p));
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
                };
                set (CharacterParam::filterMode, 1.0f);
                set (CharacterParam::cutoff, 800.0f);
                set (CharacterParam::resonance, 0.7f);
                set (CharacterParam::envelopeAmount, 0.5f);
                set (CharacterParam::drive, 0.6f);
            }
        }

        juce::MemoryBlock kit;
        processor.getStateInformation (kit);
        ReferenceKit reference (kit, sampleRate);

        // A stopped host holds its song position.
        const auto playBlock = [&] {
            processor.processBlock (buffer, midi);
            if (head.playing)
                head.advance (blockSize, sampleRate);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        };

        measureScene (state, scene, blockSize, sampleRate, reference, playBlock);

        processor.setPlayHead (nullptr);
    }

    void BM_ProcessBlockDefaultKit (benchmark::State& state) { processBlock (state, BenchmarkScene::defaultKit); }
    void BM_ProcessBlockAllVoicesBusy (benchmark::State& state) { processBlock (state, BenchmarkScene::allVoicesBusy); }
    void BM_ProcessBlockStopped (benchmark::State& state) { processBlock (state, BenchmarkScene::stopped); }
    void BM_ProcessBlockAllShaped (benchmark::State& state) { processBlock (state, BenchmarkScene::allShaped); }

    /** Times 512-sample blocks at 48 kHz of a processor whose first patterns have every
        step of every track on. */
    void playEveryStep (benchmark::State& state, ORBDrumAudioProcessor& processor, int patterns)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        TestPlayHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi); // loads the selected pattern
        for (int pattern = 0; pattern < patterns; ++pattern)
            for (int t = 0; t < 6; ++t)
                processor.getEdits().setValue (ModelValue::trackSetting (pattern, t, ModelValue::TrackValue::mask), 1.0f);

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            head.advance (blockSize, sampleRate);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (midi.data.begin());
        }

        processor.setPlayHead (nullptr);
    }

    /** The default kit with every step of every track on, at 512 samples and 48 kHz,
        its hits sent as MIDI (argument 1) or not (0): what sending adds to a block. */
    void BM_ProcessBlockSendingHits (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ORBDrumAudioProcessor processor;
        processor.getEdits().setValue (ModelValue::host (processor.getSettings().getSendHitsSetting()), state.range (0) != 0 ? 1.0f : 0.0f);
        playEveryStep (state, processor, 1);
    }

    /** The default kit with every step of every track on, at 512 samples and 48 kHz,
        playing a chain of one-bar entries that changes pattern at every bar line
        (argument 1) or no chain (0): what following a chain adds to a block. */
    void BM_ProcessBlockChained (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ORBDrumAudioProcessor processor;
        if (state.range (0) != 0)
            processor.getPatternModel().getChain().set ({ { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 } }, true);

        playEveryStep (state, processor, 4);
    }

    /** Every path the build and the processor have, fastest last. */
    void forEachPath (benchmark::internal::Benchmark* b, std::vector<std::pair<int, int>> ratesAndBlocks)
    {
        b->ArgNames ({ "rate", "block", "path" });

        for (const auto& [rate, block] : ratesAndBlocks)
            for (auto path : VoiceBatchRenderer::allPaths)
                if (VoiceBatchRenderer::isAvailable (path))
                    b->Args ({ rate, block, (int) path });
    }
}

BENCHMARK (BM_ProcessBlockDefaultKit)->UseManualTime()->Apply ([] (auto* b) {
    forEachPath (b, { { 48000, 512 }, { 44100, 512 }, { 96000, 512 }, { 192000, 512 }, { 48000, 32 }, { 48000, 2048 } });
});

// Beside the default kit at the same rates and blocks: the cost of six voices through their drive and filter.
BENCHMARK (BM_ProcessBlockAllShaped)->UseManualTime()->Apply ([] (auto* b) {
    forEachPath (b, { { 48000, 512 }, { 96000, 512 }, { 48000, 32 } });
});

BENCHMARK (BM_ProcessBlockAllVoicesBusy)->UseManualTime()->Apply ([] (auto* b) {
    forEachPath (b, { { 48000, 512 } });
});

BENCHMARK (BM_ProcessBlockStopped)->UseManualTime()->ArgNames ({ "rate", "block", "path" })->Args ({ 48000, 32, (int) VoiceBatchRenderer::fastestAvailable() })->Args ({ 48000, 512, (int) VoiceBatchRenderer::fastestAvailable() });

BENCHMARK (BM_ProcessBlockSendingHits)->ArgNames ({ "sending" })->Arg (0)->Arg (1);

BENCHMARK (BM_ProcessBlockChained)->ArgNames ({ "chained" })->Arg (0)->Arg (1);
