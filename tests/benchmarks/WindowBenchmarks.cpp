// What an open window costs while the kit plays: CPU time of the message thread
// (timer, layout, painting with the software renderer) per second of playback,
// at 1264 x 948, with an audio thread playing in real time beside it. Needs a
// display (run under xvfb-run). Counter: "msg thread %" of one core.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "support/XErrorTolerance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace ORB;

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** The message loop for a while, as a host runs it: waiting for the next
        message or event without spinning (the window's timer posts one at
        least 25 times a second). */
    void runMessageLoopFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    struct PlayingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (ppq.load());
            info.setIsPlaying (true);
            return info;
        }

        std::atomic<double> ppq { 0.0 };
    };

    /** Plays the processor in real time, 512-sample blocks at 48 kHz, until stopped. */
    class AudioThread : public juce::Thread
    {
    public:
        AudioThread (ORBDrumAudioProcessor& p, PlayingHead& h) : juce::Thread ("audio"), processor (p), head (h) {}

        void run() override
        {
            constexpr int blockSize = 512;
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            auto next = std::chrono::steady_clock::now();

            while (! threadShouldExit())
            {
                processor.processBlock (buffer, midi);
                head.ppq.store (head.ppq.load() + blockSize * 2.0 / 48000.0);
                next += std::chrono::microseconds (blockSize * 1000000 / 48000);
                std::this_thread::sleep_until (next);
            }
        }

    private:
        ORBDrumAudioProcessor& processor;
        PlayingHead& head;
    };

    void openWindow (benchmark::State& state, bool allAtX12)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const std::unique_ptr<void, int (*) (void*)> x11 (XErrorTolerance::install(), [] (void* l) { return l != nullptr ? dlclose (l) : 0; });

        ORBDrumAudioProcessor processor;
        PlayingHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 512);

        if (allAtX12)
            for (int t = 0; t < 6; ++t)
                processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::speed).setValueNotifyingHost (1.0f);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        editor->setSize (1264, 948);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (500);   // first paint, lanes bound

        AudioThread audio (processor, head);
        audio.startThread (juce::Thread::Priority::high);

        double cpuSeconds = 0.0, playedSeconds = 0.0;

        for (auto _ : state)
        {
            const auto cpuBefore = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            runMessageLoopFor (1000);
            playedSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            cpuSeconds += threadCpuSeconds() - cpuBefore;
            state.SetIterationTime (1.0);
        }

        audio.stopThread (1000);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        processor.setPlayHead (nullptr);

        state.counters["msg thread %"] = 100.0 * cpuSeconds / playedSeconds;
    }

    void BM_OpenWindowDefaultKit (benchmark::State& state)      { openWindow (state, false); }
    void BM_OpenWindowAllTracksAtX12 (benchmark::State& state)  { openWindow (state, true); }
}

BENCHMARK (BM_OpenWindowDefaultKit)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenWindowAllTracksAtX12)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
