// The voices' rendering paths (scalar, vector batches, batches with AVX2 or AVX-512) must sound
// the same bit for bit through the whole processor.

#include "support/DrumEngineProbe.h"
#include "plugin/PluginProcessor.h"
#include "support/ProcessorRunner.h"
#include "support/RenderingPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

using namespace ORB;

namespace
{
    // One run's output: 14 channels, two for each of the seven stereo buses, so a difference on an
    // aux bus counts as much as one on the main output.
    struct Recording
    {
        std::array<std::vector<float>, 14> channels;

        bool operator== (const Recording& other) const
        {
            // Sizes are compared first so that memcmp stays within both vectors. Comparing bytes
            // is stricter than comparing floats: 0.0 and -0.0 differ here, and NaNs with the same
            // bits match.
            for (size_t ch = 0; ch < channels.size(); ++ch)
                if (channels[ch].size() != other.channels[ch].size()
                    || std::memcmp (channels[ch].data(), other.channels[ch].data(), channels[ch].size() * sizeof (float)) != 0)
                    return false;
            return true;
        }
    };

    Recording record (const ProcessorRunner& run)
    {
        Recording r;
        for (int ch = 0; ch < 14; ++ch)
            r.channels[(size_t) ch] = run.channel (ch);
        return r;
    }

    // Looks at channel 0 alone, which is enough to tell a sounding run from a silent one.
    float peakOf (const Recording& r)
    {
        float peak = 0.0f;
        for (auto x : r.channels[0])
            peak = std::max (peak, std::abs (x));
        return peak;
    }
}

TEST (RenderingPaths, TheCodeThatMakesTheProcessorChoosesThePathNotTheUsersEnvironment)
{
    // A variable in the environment of a user's host once chose the path; now only
    // the engine's options do, and a path this processor lacks falls back to the fastest.
    constexpr const char* variable = "SABRO_RENDERING_PATH";
    // An empty value removes the variable on both platforms, so the restore at the end also works
    // when it was not set before.
    const auto setVariable = [&] (const char* value) {
#if defined(_WIN32)
        _putenv_s (variable, value);
#else
        if (*value != 0)
            setenv (variable, value, 1);
        else
            unsetenv (variable);
#endif
    };
    const auto previous = juce::SystemStats::getEnvironmentVariable (variable, {});
    setVariable ("scalar");

    // Where the fastest path is not the scalar one, obeying the variable would show as a different
    // path here.
    EXPECT_EQ (VoiceBatchRenderer().getPath(), VoiceBatchRenderer::fastestAvailable());
    EXPECT_EQ (DrumEngineProbe::renderingPath (ORBDrumAudioProcessor().getEngine()), VoiceBatchRenderer::fastestAvailable());

    for (const auto path : VoiceBatchRenderer::allPaths)
    {
        ORBDrumAudioProcessor p (DrumEngine::Options { path, std::nullopt });
        const auto expected = VoiceBatchRenderer::isAvailable (path) ? path : VoiceBatchRenderer::fastestAvailable();
        EXPECT_EQ (DrumEngineProbe::renderingPath (p.getEngine()), expected) << "path " << (int) path;
    }

    // The environment belongs to the whole test process, so later tests would see a value left
    // behind. The checks above are EXPECTs, which let a failed run still get here.
    setVariable (previous.toRawUTF8());
}

TEST (RenderingPaths, EveryFactoryProgramSoundsTheSameOnEveryPath)
{
    const auto paths = availableRenderingPaths();
    ASSERT_GE (paths.size(), 1u);

    for (int program = 0; program < 27; ++program)
    {
        std::vector<Recording> recordings;

        for (auto path : paths)
        {
            // The options differ between the compared runs in the path alone; the second one
            // depends only on the program.
            ORBDrumAudioProcessor p (DrumEngine::Options { path, 7 + program });
            // A path that fell back to another would be compared with itself under a wrong label,
            // so stop here.
            ASSERT_EQ (DrumEngineProbe::renderingPath (p.getEngine()), path);
            p.setCurrentProgram (program);

            ProcessorRunner run (p, 48000.0, 480);
            run.play (400); // four bars
            recordings.push_back (record (run));
        }

        // The first path is the reference for the others. With a single path available there is
        // nothing to compare.
        for (size_t n = 1; n < recordings.size(); ++n)
            EXPECT_TRUE (recordings[n] == recordings[0]) << "program " << program << ", path " << (int) paths[n];
    }
}

TEST (RenderingPaths, StressSceneSoundsTheSameOnEveryPath)
{
    // Every speed and many lengths, random delays, swing and step modulation,
    // MIDI notes on every voice's channel, ragged blocks, 44.1 kHz at 137 BPM.
    const auto paths = availableRenderingPaths();
    std::vector<Recording> recordings;

    for (auto path : paths)
    {
        ORBDrumAudioProcessor p (DrumEngine::Options { path, 99 });

        // Seeded anew for each path, so all of them draw the same values in the same order.
        // Sharing one generator across the paths would give each its own scene.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto pattern = juce::jmax (0, p.getPatternModel().getMirroredPattern());
        const auto& bank = p.getPatternModel().getBank();

        const int speeds[] = { 1, 3, 5, 7, 9, 10 };
        const int lengths[] = { 1, 5, 7, 11, 13, 16 };

        for (int t = 0; t < 6; ++t)
        {
            // The parameters take values normalised to 0..1, so the plain value goes through the
            // parameter's own range first.
            auto setPlain = [] (juce::RangedAudioParameter& param, float plain) {
                param.setValueNotifyingHost (param.convertTo0to1 (plain));
            };

            setPlain (p.getPatternModel().liveParameter (t, ModelValue::TrackValue::speed), (float) speeds[t]);
            setPlain (p.getPatternModel().liveParameter (t, ModelValue::TrackValue::length), (float) lengths[t]);
            // 65535 is sixteen set bits, as many as the steps written below, and a float holds it
            // exactly.
            setPlain (p.getPatternModel().liveParameter (t, ModelValue::TrackValue::mask), 65535.0f);

            for (int s = 0; s < 16; ++s)
            {
                // About half the steps get a zero time, and below about 70 % of the modulations
                // stay zero. The second draw happens only when the first is not under the
                // threshold, so changing a threshold shifts all later values.
                p.getPatternModel().getBank().stepTime (pattern, t, s).setValueNotifyingHost (unit (random) < 0.5f ? 0.0f : unit (random));
                for (int k = 0; k < VoiceParams::count; ++k)
                    p.getPatternModel().getBank().modulation (pattern, t, s, k).setValueNotifyingHost (unit (random) < 0.7f ? 0.0f : unit (random));
            }
        }

        bank.swing (pattern).setValueNotifyingHost (0.6f);

        ProcessorRunner run (p, 44100.0, 700);
        run.playHead.bpm = 137.0;

        for (int b = 0; b < 300; ++b)
        {
            juce::MidiBuffer midi;
            // Notes come every seventh block, so the channel moves on by one each time: block 3
            // plays channel 4, block 10 channel 5, block 24 channel 1.
            if (b % 7 == 3)
                midi.addEvent (juce::MidiMessage::noteOn (1 + b % 6, 30 + b % 60, (juce::uint8) 100), (b * 37) % 500);
            if (b % 11 == 5)
                midi.addEvent (juce::MidiMessage::noteOff (1 + (b + 2) % 6, 40), (b * 53) % 500);

            // Block lengths run from 200 to 699 and stay below the 700 given to the runner: 200,
            // 297, 394 and so on, with block 6 wrapping round to 282.
            run.play (1, midi, 200 + (b * 97) % 500);
        }

        recordings.push_back (record (run));
    }

    // Silent recordings would match on every path and prove nothing.
    EXPECT_GT (peakOf (recordings[0]), 0.01f);
    for (size_t n = 1; n < recordings.size(); ++n)
        EXPECT_TRUE (recordings[n] == recordings[0]) << "path " << (int) paths[n];
}
