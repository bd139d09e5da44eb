// An hour of simulated host time (SABRO_LONG_RUN_MINUTES overrides it): pattern
// switches every bar, random automation and MIDI, then a state save that restores
// identically in a fresh instance.

#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

#include <random>

using namespace ORB;

TEST (LongRun, AnHourOfPlayingEndsInACleanRestorableState)
{
    const auto minutes = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("SABRO_LONG_RUN_MINUTES", "60").getIntValue());
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    const auto totalBlocks = (juce::int64) (minutes * 60.0 * sampleRate / blockSize);
    const auto blocksPerBar = (juce::int64) (2.0 * sampleRate / blockSize);   // 4/4 at 120 BPM

    ORBDrumAudioProcessor p;
    TestPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (sampleRate, blockSize);

    std::mt19937 random (2026);
    auto& parameters = p.getParameters();
    auto* pattern = p.getValueTreeState().getParameter (ParameterIds::pattern);

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    bool finite = true;

    for (juce::int64 block = 0; block < totalBlocks; ++block)
    {
        if (block % blocksPerBar == 0)
            pattern->setValueNotifyingHost (pattern->convertTo0to1 ((float) (random() % 16)));

        // Host automation of any parameter except the pattern, a few times a bar.
        if (random() % 16 == 0)
        {
            auto* parameter = parameters[1 + (int) (random() % (unsigned) (parameters.size() - 1))];
            parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
        }

        midi.clear();
        if (random() % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1 + (int) (random() % 8), (int) (random() % 128), (juce::uint8) (random() % 128)), (int) (random() % blockSize));
        if (random() % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1 + (int) (random() % 6), (int) (random() % 128)), (int) (random() % blockSize));

        p.processBlock (buffer, midi);
        head.advance (blockSize, sampleRate);

        if (block % 64 == 0)
            p.getPatternModel().deliverPendingParameterChanges();

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto range = buffer.findMinMax (ch, 0, blockSize);
            finite = finite && std::isfinite (range.getStart()) && std::isfinite (range.getEnd());
            peak = std::max ({ peak, std::abs (range.getStart()), std::abs (range.getEnd()) });
        }
        ASSERT_TRUE (finite) << "block " << block;
    }

    // Six voices at full level cannot reach more than about 3 on a channel.
    EXPECT_LT (peak, 4.0f);

    p.setPlayHead (nullptr);
    p.getPatternModel().deliverPendingParameterChanges();
    const auto saved = TestHost::saveState (p);

    ORBDrumAudioProcessor restored;
    TestHost::restoreState (restored, saved);
    TestHost::runBlock (restored);

    // Restored and saved again, the state is the same, byte for byte.
    EXPECT_EQ (TestHost::saveState (restored), saved);
}
