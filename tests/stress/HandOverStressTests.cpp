// The message thread runs random operations on the patterns while the audio
// thread plays without pause; a second processor replays the same operations on
// one thread, with an audio block wherever the first one's audio thread had a
// switch to make. Every save of the first must be a save the second gives, and
// both end with the same state byte for byte. Run under ThreadSanitizer in CI.

#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using namespace ORB;

using namespace TestHost;

namespace
{
    /** An audio thread that plays a processor in 64-sample blocks until stopped. */
    class AudioThread
    {
    public:
        explicit AudioThread (ORBDrumAudioProcessor& p) : processor (p)
        {
            processor.setPlayHead (&head);
            processor.prepareToPlay (48000.0, blockSize);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            stop.store (true);
            thread.join();
            processor.setPlayHead (nullptr);
        }

        int blocks() const noexcept { return played.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;

            for (int n = 0; ! stop.load(); ++n)
            {
                midi.clear();
                if (n % 5 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1 + n % 6, 48 + n % 24, (juce::uint8) 90), n % blockSize);

                processor.processBlock (buffer, midi);
                head.advance (blockSize, 48000.0);
                played.fetch_add (1);
            }
        }

        static constexpr int blockSize = 64;
        ORBDrumAudioProcessor& processor;
        TestPlayHead head;
        std::atomic<bool> stop { false };
        std::atomic<int> played { 0 };
        std::thread thread;
    };

    /** Waits until the audio thread has taken over the selected pattern. The wait
        is bounded by the clock, not by a count of naps: how long a nap lasts
        differs from system to system (under Wine it can end at once). */
    bool settled (ORBDrumAudioProcessor& p)
    {
        const auto selected = integer (p.getPatternModel().getSelectedPatternParameter());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (p.getPatternModel().playingPattern() != selected)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        return true;
    }
}

TEST (HandOverStress, OperationsBesideAPlayingAudioThreadLeaveWhatTheyLeaveInSequence)
{
    const std::vector<juce::MemoryBlock> states { programState (13, 5), programState (11, 2), programState (0, 12), programState (24, 0) };

    ORBDrumAudioProcessor concurrent, oracle;
    for (auto* p : { &concurrent, &oracle })
    {
        restoreState (*p, states[0]);
        runBlock (*p);
    }

    using Operation = std::function<void (ORBDrumAudioProcessor&)>;
    std::mt19937 random (23);
    auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };

    int saves = 0, savesDuringASwitch = 0;
    {
        AudioThread audio (concurrent);

        for (int round = 0; round < 160; ++round)
        {
            const auto a = pick (16), b = pick (6), c = pick (16);
            const auto& state = states[(size_t) pick ((int) states.size())];

            const Operation operations[] {
                [&] (auto& p) { restoreState (p, state); },
                [&] (auto& p) { p.setCurrentProgram (a); },
                [&] (auto& p) { p.getEdits().loadState (state, "preset"); },
                [] (auto& p) { p.getEdits().undo(); },
                [] (auto& p) { p.getEdits().redo(); },
                [&] (auto& p) { p.getEdits().selectPattern (a); },
                [&] (auto& p) { setPlain (p, ParameterIds::pattern, (float) a); },
                [&] (auto& p) { p.getEdits().toggleStep (b, c); },
                [&] (auto& p) { p.getEdits().changeLength (b, c % 2 == 0 ? 1 : -1); },
                [&] (auto& p) { p.getEdits().setValue (ModelValue::swing (a), (float) c / 15.0f); },
                [&] (auto& p) { p.getEdits().copyPattern (a); p.getEdits().pastePattern (c); },
                [&] (auto& p) { p.getEdits().clearPattern (p.getPatternModel().getLivePattern()); },
                [&] (auto& p) { p.getEdits().clear (a, b, Lane::gates); },
                [&] (auto& p) { p.getEdits().setValue (ModelValue::stepValue (a, b, c, ModelValue::delayField), 0.5f); },
                [&] (auto& p) { p.getEdits().setValue (ModelValue::stepValue (a, b, c, ModelValue::repeatsField), (float) c / 15.0f); },
                [&] (auto& p) { p.getEdits().setValue (ModelValue::stepValue (a, b, c, ModelValue::conditionField), (float) c / 15.0f); },
                [&] (auto& p) { p.getEdits().setValue (ModelValue::host (p.getSettings().getChokeGroupSetting (b)), (float) (c % 4) / 3.0f); },
                // The chain stays off, so the audio thread takes up every edit of it and
                // still plays what the replay without audio plays.
                [&] (auto& p) { p.getEdits().insertChainEntry (b, { a, 1 + c }); },
                [&] (auto& p) { p.getEdits().removeChainEntry (b); },
                [&] (auto& p) { p.getEdits().setChainEntryBars (b, c); },
            };

            const auto& operation = operations[pick ((int) std::size (operations))];
            SCOPED_TRACE ("round " + std::to_string (round));

            operation (concurrent);
            operation (oracle);

            // A save at once, while the audio thread may be switching: it must be
            // what a save before or after the switch gives.
            if (pick (3) == 0)
            {
                const auto saved = saveState (concurrent);
                const auto before = saveState (oracle);
                runBlock (oracle);
                const auto after = saveState (oracle);
                EXPECT_TRUE (saved == before || saved == after);
                savesDuringASwitch += before != after ? 1 : 0;
                ++saves;
            }

            ASSERT_TRUE (settled (concurrent));
            runBlock (oracle);

            if (pick (4) == 0)
            {
                EXPECT_TRUE (saveState (concurrent) == saveState (oracle));
                ++saves;
            }
        }

        EXPECT_GT (audio.blocks(), 160);
    }

    EXPECT_TRUE (saveState (concurrent) == saveState (oracle));
    EXPECT_GT (saves, 40);
    EXPECT_GT (savesDuringASwitch, 0) << "some saves must have met a switch";
}

TEST (HandOverStress, RestoresOfTwoStatesBesideAPlayingAudioThreadSaveAsRestored)
{
    // A user who loads kits while the song plays and saves the project keeps what
    // was loaded: every save right after a restore, or a little later, is the
    // restored state itself.
    const juce::MemoryBlock states[] { programState (13, 3), programState (11, 9) };

    ORBDrumAudioProcessor p;
    AudioThread audio (p);

    int differing = 0;
    for (int round = 0; round < 120; ++round)
    {
        const auto& state = states[round % 2];
        restoreState (p, state);

        if (round % 3 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        differing += saveState (p) == state ? 0 : 1;
    }

    EXPECT_EQ (differing, 0);
}
