#pragma once

#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"

namespace ORB
{
    /** Plays a processor block by block against a test play head and keeps every output. */
    struct ProcessorRunner
    {
        explicit ProcessorRunner (ORBDrumAudioProcessor& p, double rate = 48000.0, int block = 512)
            : processor (p), sampleRate (rate), blockSize (block)
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        ~ProcessorRunner() { processor.setPlayHead (nullptr); }

        /** Renders numBlocks blocks, appending bus 0 and the aux buses to the recordings. */
        void play (int numBlocks, juce::MidiBuffer midi = {}, int samples = 0)
        {
            const auto n = samples > 0 ? samples : blockSize;
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), n);

            for (int b = 0; b < numBlocks; ++b)
            {
                auto events = b == 0 ? midi : juce::MidiBuffer();
                processor.processBlock (buffer, events);
                processor.getPatternModel().deliverPendingParameterChanges();

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                {
                    auto& recording = channels[(size_t) ch];
                    recording.insert (recording.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
                }

                if (playHead.playing)
                    playHead.advance (n, sampleRate);
            }
        }

        /** Channel ch of everything played so far (0/1 main, 2k/2k+1 aux k). */
        const std::vector<float>& channel (int ch) const { return channels[(size_t) ch]; }

        /** First sample index whose magnitude exceeds threshold, or -1. */
        static int firstSoundingSample (const std::vector<float>& data, size_t from = 0, float threshold = 1.0e-6f)
        {
            for (size_t i = from; i < data.size(); ++i)
                if (std::abs (data[i]) > threshold)
                    return (int) i;
            return -1;
        }

        static bool allFinite (const std::vector<float>& data)
        {
            return std::all_of (data.begin(), data.end(), [] (float x) { return std::isfinite (x); });
        }

        ORBDrumAudioProcessor& processor;
        TestPlayHead playHead;
        double sampleRate;
        int blockSize;
        std::array<std::vector<float>, 14> channels;
    };
}
