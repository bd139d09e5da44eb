// The audio thread plays while the message thread does everything a user and a
// host do at the same time: edits patterns, pastes, switches programs, saves and
// restores state, opens and closes the editor. Run under ThreadSanitizer in CI.

#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ORB;

// The test's own thread plays the message thread, and a second thread renders blocks until told to
// stop. Results come back through atomics and are judged after the join.
TEST (ConcurrencyStress, AudioKeepsPlayingWhileTheMessageThreadEdits)
{
    ORBDrumAudioProcessor p;
    TestPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        int n = 0;

        while (! stop.load())
        {
            midi.clear();
            // Every seventh block carries a note: block 7 sends note 43 on channel 2 at sample 7.
            // The modulo keeps the offset inside the block.
            if (n % 7 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1 + n % 6, 36 + n % 48, (juce::uint8) 100), n % 256);

            p.processBlock (buffer, midi);
            head.advance (256, 48000.0);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.store (true);

            // Counted after the scan, so a counted block has also been checked for NaN and
            // infinity.
            blocks.fetch_add (1);
            ++n;
        }
    });

    auto& apvts = p.getValueTreeState();
    auto* pattern = apvts.getParameter (ParameterIds::pattern);
    const auto& bank = p.getPatternModel().getBank();

    for (int round = 0; round < 60; ++round)
    {
        pattern->setValueNotifyingHost (pattern->convertTo0to1 ((float) (round % 16)));

        auto& mask = p.getPatternModel().liveParameter (round % 6, ModelValue::TrackValue::mask);
        // The unsigned product wraps and its low 16 bits become the mask: round 0 gives 0, round 1
        // gives 0x79b1.
        mask.setValueNotifyingHost (mask.convertTo0to1 ((float) (((unsigned) round * 2654435761u) & 0xffffu)));
        bank.stepTime (round % 16, round % 6, round % 16).setValue ((float) (round % 10) / 10.0f);
        bank.modulation (round % 16, (round + 1) % 6, round % 16, round % 11).setValueNotifyingHost (0.5f);

        auto& edits = p.getEdits();
        edits.copyPattern (round % 16);
        // Source and target always differ: round 12 copies pattern 12 onto pattern 1.
        edits.pastePattern ((round + 5) % 16);
        if (round % 9 == 0)
            edits.clearPattern ((round + 3) % 16);

        edits.copyVoice (round % 6);
        edits.pasteVoice ((round + 2) % 6);
        edits.toggleStep (round % 6, round % 16);

        // Rounds 0, 21 and 42 undo and then redo; the others do one or neither.
        if (round % 3 == 0)
            edits.undo();
        if (round % 7 == 0)
            edits.redo();

        if (round % 10 == 0)
            p.setCurrentProgram ((round / 10) % p.getNumPrograms());

        juce::MemoryBlock state;
        p.getStateInformation (state);
        // Restores the state saved just above, while blocks are still being rendered.
        if (round % 4 == 0)
            p.setStateInformation (state.getData(), (int) state.getSize());

        if (round % 5 == 0)
        {
            // The editor is destroyed at the closing brace, so it never outlives the round or the
            // processor.
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
            editor->setSize (editor->getWidth(), editor->getHeight());
        }

        p.getPatternModel().deliverPendingParameterChanges();
        // Clears the flags and reads the steps as a window would. The values are dropped, since
        // only the access beside the audio thread matters.
        p.getWindowFeed().patternSwitched.exchange (false);
        p.getWindowFeed().stateRestored.exchange (false);
        for (auto& step : p.getWindowFeed().currentSteps)
            juce::ignoreUnused (step.load());
    }

    // Make sure the audio thread really ran alongside.
    while (blocks.load() < 50)
        std::this_thread::yield();

    // The order matters: the audio thread uses the play head and the locals captured by reference,
    // so it must be joined before the head is detached and they go out of scope.
    stop.store (true);
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_FALSE (nonFinite.load());
    EXPECT_GE (blocks.load(), 50);
}
