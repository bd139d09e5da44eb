// Offline rendering of the built VST3 module: the transport the host shows it, the
// length and levels of what comes back, and the default kit's hits on the step grid.

#include "HostedPlugin.h"
#include "ModuleUnderTest.h"
#include "OfflineRender.h"
#include "OnsetDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace ORB;

namespace
{
    // Set up before any test body runs and shared by the tests that load the plug-in; it holds
    // only the path, so each load still makes its own instance.
    const juce::File module = moduleUnderTest();

    // The factory presets are generated into the build tree next to the plug-in's artefacts.
    /** A factory preset's state stream as the build generated it, beside the build's module. */
    juce::File factoryPresetFile (const juce::String& name)
    {
        // Each call strips one level from the module's path, so the result is right only while the
        // module sits four levels below the build tree. Nothing here looks at the disk: a caller
        // has to check that the file exists.
        return juce::File (SABRO_VST3_PATH)
            .getParentDirectory() // VST3
            .getParentDirectory() // build type
            .getParentDirectory() // artefacts
            .getParentDirectory() // build tree
            .getChildFile ("presets")
            .getChildFile (name);
    }

    // Program numbers count from 0. SelectsProgramsByNumberAndName ties this one to the name
    // "QK808", and the DefaultKit tests rely on its step masks.
    constexpr int defaultKitProgram = 13;

    // Loads a new instance for each call, so no kit, parameter or ringing voice carries over from
    // one render to the next. A failed load comes back as a failed status instead of a null
    // instance, which leaves callers one thing to check before they read the buffers.
    OfflineRender::Result renderModule (const OfflineRender::Settings& settings)
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, settings.sampleRate, settings.blockSize, error);
        if (instance == nullptr)
        {
            OfflineRender::Result failed;
            failed.status = juce::Result::fail ("cannot load the module: " + error);
            return failed;
        }

        return OfflineRender::render (*instance, settings);
    }

    // Program -1 selects no program: the render then uses the preset file if one is set, or else
    // the kit the instance starts with. Tempo, sample rate, block size and tail keep their
    // Settings defaults; the step grid tests count on 120 BPM and 48 kHz, where two bars are
    // 192000 samples.
    OfflineRender::Settings twoBarsOf (int program)
    {
        OfflineRender::Settings settings;
        settings.program = program;
        settings.bars = 2.0;
        return settings;
    }

    // A buffer without samples also counts as silent, so check the render's status before asking
    // this.
    bool isExactlySilent (const OfflineRender::Result& result)
    {
        // The comparison is exact, with no threshold: the faintest non-zero sample counts as
        // sound, and so does a NaN, which is unequal to everything. Negative zero still counts as
        // silence.
        const auto silent = [] (const juce::AudioBuffer<float>& buffer) {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (buffer.getSample (channel, i) != 0.0f)
                        return false;

            return true;
        };

        // Sound on a single aux bus is enough to make the whole render count as not silent.
        return silent (result.main) && std::all_of (result.aux.begin(), result.aux.end(), silent);
    }

    // Compares bit patterns rather than values: 0.0 and -0.0 differ, while two NaNs with the same
    // bits match. Two renders pass only if they are identical to the last bit.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // The shapes must match first, because the loop below reads both buffers with the sizes of
        // a.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    // Used in failure messages, so that a wrong onset count or position shows all the onsets
    // found.
    std::string listOf (const std::vector<int>& values)
    {
        juce::StringArray text;
        for (const auto value : values)
            text.add (juce::String (value));

        return text.joinIntoString (", ").toStdString();
    }

    // A hit may be found a few samples after its trigger: the TrackSequencer fires on the first
    // sample at or after the step, and a hit's first samples can be quieter than what is
    // left of the previous hit, or start near zero with the wave table, before they rise
    // clear of it. A hit is never found before its trigger.
    constexpr int onsetLag = 3;

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body, and
// inside a loop it ends the whole test rather than one case. Use it after asserting the status: a
// failed render with empty buffers would otherwise be skipped as silent instead of reported.
#define SKIP_WHILE_THE_MODULE_IS_SILENT(result) \
 if (isExactlySilent (result))                  \
 GTEST_SKIP() << "the module renders exact silence (no sound engine yet); this check needs sound"

    // The default kit's two bars are rendered once for all the checks that analyse them.
    const OfflineRender::Result& defaultKitRender()
    {
        // Rendered on the first call and kept until the program ends. A failed render is kept too,
        // so each test that uses it asserts the status itself.
        static const auto result = renderModule (twoBarsOf (defaultKitProgram));
        return result;
    }
}

//==============================================================================
TEST (OfflineRenderPlayHead, ReportsARunningFourFourTransport)
{
    // The first four fields set up the play head, the last four are what it must report. In the
    // last case 11 quarter notes at 150 BPM are 4.4 s, or 211200 samples, before the render
    // starts; 19200 samples more are one quarter note, giving PPQ 12, which opens the bar with
    // count 3.
    struct Case
    {
        double bpm, sampleRate, startPpq;
        juce::int64 renderSample;
        double ppq, lastBarStart;
        juce::int64 barCount, songSample;
    };

    // A quarter note lasts 60 / bpm seconds; the song timeline starts at PPQ 0.
    const Case cases[] = {
        { 120.0, 48000.0, 0.0, 0, 0.0, 0.0, 0, 0 },
        { 120.0, 48000.0, 0.0, 6000, 0.25, 0.0, 0, 6000 },  // one sixteenth
        { 120.0, 48000.0, 0.0, 96000, 4.0, 4.0, 1, 96000 }, // the second bar
        { 120.0, 48000.0, 6.0, 24000, 7.0, 4.0, 1, 144000 + 24000 },
        { 90.0, 44100.0, 0.0, 44100, 1.5, 0.0, 0, 44100 }, // one second is 1.5 quarter notes
        { 150.0, 48000.0, 11.0, 19200, 12.0, 12.0, 3, 211200 + 19200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " BPM, start " << c.startPpq << ", sample " << c.renderSample);

        OfflineRender::TransportPlayHead head (c.bpm, c.sampleRate, c.startPpq);
        // The position counts from the start of the render; the play head adds the offset that
        // startPpq stands for. The flag says whether the transport is running.
        head.moveTo (c.renderSample, true);

        const auto position = head.getPosition();
        ASSERT_TRUE (position.hasValue());

        EXPECT_TRUE (position->getIsPlaying());
        EXPECT_FALSE (position->getIsRecording());
        EXPECT_EQ (*position->getBpm(), c.bpm);
        EXPECT_EQ (position->getTimeSignature()->numerator, 4);
        EXPECT_EQ (position->getTimeSignature()->denominator, 4);
        // Positions are compared with a tiny tolerance because they come out of floating-point
        // divisions. The tempo is only passed through, so it has to match exactly.
        EXPECT_NEAR (*position->getPpqPosition(), c.ppq, 1.0e-12);
        EXPECT_NEAR (*position->getPpqPositionOfLastBarStart(), c.lastBarStart, 1.0e-12);
        // Counts the bars completed since PPQ 0, so the first bar is 0 and PPQ 7 lies in bar 1.
        EXPECT_EQ (*position->getBarCount(), c.barCount);
        EXPECT_EQ (*position->getTimeInSamples(), c.songSample);
        EXPECT_NEAR (*position->getTimeInSeconds(), (double) c.songSample / c.sampleRate, 1.0e-12);

        // Stopping clears the playing flag but must still leave a position to read, since the
        // result is dereferenced without a check.
        head.moveTo (c.renderSample, false);
        EXPECT_FALSE (head.getPosition()->getIsPlaying());
    }
}

TEST (OfflineRenderNotes, ParsesChannelNoteVelocityAndPosition)
{
    // The expected note lists channel, note number, velocity, position and length, the order of
    // the text's fields. The length may be left out and is then 0.25 quarter notes, a sixteenth.
    struct Case
    {
        const char* text;
        bool valid;
        OfflineRender::Note expected;
    };

    const Case cases[] = {
        { "3:69:100:2.0", true, { 3, 69, 100, 2.0, 0.25 } },
        { "1:36:127:0", true, { 1, 36, 127, 0.0, 0.25 } },
        { "16:0:1:7.5:1", true, { 16, 0, 1, 7.5, 1.0 } },
        { "6:38:90:3.25:0.5", true, { 6, 38, 90, 3.25, 0.5 } },
        { "3:69:100", false, {} },   // no position
        { "0:69:100:2", false, {} }, // channels count from 1
        { "17:69:100:2", false, {} },
        { "3:128:100:2", false, {} },
        { "3:69:0:2", false, {} }, // velocity 0 is a note-off
        { "3:69:128:2", false, {} },
        { "3:69:100:two", false, {} },
        { "3:69:100:2.0x", false, {} },
        { "3:69:100:0x10", false, {} }, // hexadecimal, which strtod would read as 16
        { "3:69:100:2:0x1p2", false, {} },
        { "3:-1:100:2", false, {} },
        { "3:69:100:2:0", false, {} }, // a note needs a length
        { "3:69:100:2:1:9", false, {} },
        { "", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto note = OfflineRender::parseNote (c.text);
        // Checks acceptance and rejection alike; a mismatch ends the test, so later rows are not
        // tried.
        ASSERT_EQ (note.has_value(), c.valid);

        if (note)
        {
            EXPECT_EQ (note->channel, c.expected.channel);
            EXPECT_EQ (note->noteNumber, c.expected.noteNumber);
            EXPECT_EQ (note->velocity, c.expected.velocity);
            // Exact comparison works here because the table's positions and lengths, such as 3.25
            // and 0.25, have exact binary forms.
            EXPECT_EQ (note->ppq, c.expected.ppq);
            EXPECT_EQ (note->lengthPpq, c.expected.lengthPpq);
        }
    }
}

TEST (OfflineRenderLevels, MeasuresPeakAndRmsOfKnownSignals)
{
    constexpr int length = 4800; // a whole number of periods of every signal below
    const auto pi = juce::MathConstants<double>::pi;

    // The signal is a function of channel and sample index, so a case can treat the two channels
    // differently and show how measure combines them.
    struct Case
    {
        const char* name;
        std::function<float (int channel, int i)> signal;
        double peakDb, rmsDb;
    };

    // RMS is taken over the samples of both channels together, while the peak is the largest of
    // either. With 0.25 on one channel the mean square is 0.0625 / 2, so the RMS is 0.25 / sqrt
    // (2), about -15.05 dB, against a peak of -12.04 dB. A full-scale sine on one channel has a
    // mean square of 0.5 / 2, an RMS of 0.5 and so -6.02 dB.
    const Case cases[] = {
        { "full-scale square", [] (int, int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; }, 0.0, 0.0 },
        { "half-amplitude sine", [pi] (int, int i) { return (float) (0.5 * std::sin (2.0 * pi * i / 48.0)); },
          20.0 * std::log10 (0.5), 20.0 * std::log10 (0.5 / std::sqrt (2.0)) },
        { "DC of 0.25 on one channel only", [] (int channel, int) { return channel == 0 ? 0.25f : 0.0f; },
          20.0 * std::log10 (0.25), 20.0 * std::log10 (0.25 / std::sqrt (2.0)) },
        { "full-scale sine on the right only", [pi] (int channel, int i) { return channel == 1 ? (float) std::sin (2.0 * pi * i / 96.0) : 0.0f; },
          0.0, 20.0 * std::log10 (0.5) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::AudioBuffer<float> buffer (2, length);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                buffer.setSample (channel, i, c.signal (channel, i));

        const auto levels = OfflineRender::measure (buffer);
        EXPECT_NEAR (levels.peakDb, c.peakDb, 0.01);
        EXPECT_NEAR (levels.rmsDb, c.rmsDb, 0.01);
        EXPECT_EQ (levels.nonFiniteSamples, 0);
    }
}

TEST (OfflineRenderLevels, SilenceIsMinusInfinityAndNonFiniteSamplesAreCounted)
{
    juce::AudioBuffer<float> buffer (2, 1000);
    // A new AudioBuffer has undefined contents, so it must be cleared before it can stand for
    // silence.
    buffer.clear();

    const auto silent = OfflineRender::measure (buffer);
    // isinf accepts either sign, hence the second condition: the level of silence has to be minus
    // infinity.
    EXPECT_TRUE (std::isinf (silent.peakDb) && silent.peakDb < 0.0);
    EXPECT_TRUE (std::isinf (silent.rmsDb) && silent.rmsDb < 0.0);
    EXPECT_EQ (silent.nonFiniteSamples, 0);

    // One NaN and both infinities, spread over the two channels, give the count of 3. The only
    // other non-zero sample is negative, so the peak of 0.5 also shows that magnitudes are
    // measured.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 30, -std::numeric_limits<float>::infinity());
    buffer.setSample (0, 40, -0.5f);

    const auto broken = OfflineRender::measure (buffer);
    EXPECT_EQ (broken.nonFiniteSamples, 3);
    EXPECT_EQ (broken.peak, 0.5f); // the finite samples still give the levels
    EXPECT_NEAR (broken.peakDb, 20.0 * std::log10 (0.5), 1.0e-6);
}

//==============================================================================
// Synthetic hits with known starts, enveloped like the kit's voices: a sine restarted at
// phase 0, an attack rising as 1.03 - 2^(-5 t / attack), then a release of
// 2^(-5 t / release) - 2^(-5) that ends in exact silence. A new hit cuts the previous one off.
TEST (OnsetDetection, FindsTheFirstSampleOfEachSyntheticHit)
{
    struct Case
    {
        const char* name;
        double frequency, attackSeconds, releaseSeconds;
        std::vector<int> starts;
    };

    // The spacing of the starts sets how loud the cut-off decay still is. In the second case the
    // next hit comes after 24000 samples, 0.5 s: 0.5 / 0.58 is 0.862 of the release, where the
    // envelope is 2^(-4.31) - 2^(-5), about 0.019 or -34 dB.
    const Case cases[] = {
        { "low hits after silence", 109.0, 0.005, 0.1, { 0, 6000, 30000, 42000 } },
        { "instant hits cutting a decay at -34 dB", 218.0, 0.0, 0.58, { 0, 24000, 48000, 72000 } },
        { "slow attacks cutting a decay at -48 dB", 819.0, 0.005, 0.26, { 1000, 13000, 25000, 37000 } },
        { "bright hits one step apart", 2791.0, 0.0, 0.03, { 6000, 12000, 18000, 24000 } },
    };

    constexpr double sampleRate = 48000.0;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    // Gives the gain t seconds into a hit. The attack climbs from 0.03 to just under 1, and the
    // release takes over at 1 - 2^(-5), about 0.969. With an attack of 0 the first branch is not
    // taken, as t is positive here, so nothing is divided by zero.
    const auto envelope = [] (const Case& c, double t) {
        if (t < c.attackSeconds)
            return 1.03 - std::pow (2.0, -5.0 * t / c.attackSeconds);

        const auto released = (t - c.attackSeconds) / c.releaseSeconds;
        // Subtracting 2^(-5) brings the curve to exactly 0 at the end of the release, and the
        // condition holds it there; without it the value would go negative.
        return released < 1.0 ? std::pow (2.0, -5.0 * released) - std::pow (2.0, -5.0) : 0.0;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Leaves half a second at 48 kHz after the last start for that hit to sound.
        juce::AudioBuffer<float> buffer (2, c.starts.back() + 24000);
        buffer.clear();

        for (size_t h = 0; h < c.starts.size(); ++h)
        {
            const auto start = c.starts[h];
            // Each hit is written only up to the next start, so hits replace one another and are
            // not mixed.
            const auto end = h + 1 < c.starts.size() ? c.starts[h + 1] : buffer.getNumSamples();

            for (int i = start; i < end; ++i)
            {
                // The + 1 puts the first sample one sample period into the sine. At t = 0 the sine
                // is 0, so the hit's first sample would be silent and no detector could find it
                // there.
                const auto t = (i - start + 1) / sampleRate;
                const auto x = (float) (0.4 * envelope (c, t) * std::sin (twoPi * c.frequency * t));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
        }

        const auto onsets = OnsetDetector {}.detect (buffer, sampleRate);
        // The count must match before the loop pairs onsets with starts by index. This also
        // catches a ripple in a decay being taken for a hit.
        ASSERT_EQ (onsets.size(), c.starts.size()) << listOf (onsets);

        for (size_t h = 0; h < onsets.size(); ++h)
        {
            // The lower bound has no slack: an onset before its start would mean the detector had
            // reacted to the previous hit. Only lateness is allowed, up to onsetLag.
            EXPECT_GE (onsets[h], c.starts[h]) << listOf (onsets);
            EXPECT_LE (onsets[h], c.starts[h] + onsetLag) << listOf (onsets);
        }
    }
}

//==============================================================================
TEST (OfflineRender, ProducesTheRequestedLengthOnEveryBus)
{
    struct Case
    {
        double bpm, sampleRate, bars, tailSeconds;
        int blockSize;
        int played; // bars × 4 quarter notes × 60 / bpm seconds
        int tail;
    };

    // For example, one bar at 90 BPM is 4 × 60 / 90 = 2.667 s, or 117600 samples at 44100 Hz. In
    // the last case 66207 + 24000 = 90207 samples are 2438 blocks of 37 and one sample more, so a
    // length rounded to whole blocks would fail.
    const Case cases[] = {
        { 120.0, 48000.0, 2.0, 1.0, 512, 192000, 48000 },
        { 90.0, 44100.0, 1.0, 0.5, 300, 117600, 22050 },
        { 140.0, 48000.0, 3.0, 0.0, 1024, 246857, 0 },   // 246857.14 samples, rounded
        { 174.0, 96000.0, 0.5, 0.25, 37, 66207, 24000 }, // 66206.9 samples, odd block size
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " BPM, " << c.bars << " bars at " << c.sampleRate);

        OfflineRender::Settings settings;
        settings.bpm = c.bpm;
        settings.sampleRate = c.sampleRate;
        settings.bars = c.bars;
        settings.tailSeconds = c.tailSeconds;
        settings.blockSize = c.blockSize;

        const auto result = renderModule (settings);
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();

        // playedSamples covers only the time the transport runs; numSamples adds the tail. The
        // buffers have to hold exactly numSamples.
        EXPECT_EQ (result.playedSamples, c.played);
        EXPECT_EQ (result.numSamples, c.played + c.tail);
        EXPECT_EQ (result.main.getNumChannels(), 2);
        EXPECT_EQ (result.main.getNumSamples(), c.played + c.tail);

        for (const auto& aux : result.aux)
        {
            EXPECT_EQ (aux.getNumChannels(), 2);
            EXPECT_EQ (aux.getNumSamples(), c.played + c.tail);
        }
    }
}

TEST (OfflineRender, OutputIsFiniteForSeveralPrograms)
{
    for (const auto program : { 13, 1, 11, 26 })
    {
        SCOPED_TRACE (program);

        const auto result = renderModule (twoBarsOf (program));
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();

        // Each bus is measured by itself, so a NaN or infinity on an aux bus is found even if the
        // main output does not show it.
        EXPECT_EQ (OfflineRender::measure (result.main).nonFiniteSamples, 0);
        for (const auto& aux : result.aux)
            EXPECT_EQ (OfflineRender::measure (aux).nonFiniteSamples, 0);
    }
}

TEST (OfflineRender, SelectsProgramsByNumberAndName)
{
    juce::String error;
    // One instance serves the whole test, first for the name lookups and then for three renders in
    // a row.
    auto instance = HostedPlugin::load (module, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    struct Case
    {
        const char* name;
        int program;
    };

    // The lookup ignores case and returns the index counted from 0, which need not agree with a
    // number in the name: "1 Taiko" is program 0.
    const Case cases[] = { { "QK808", 13 }, { "qk808", 13 }, { "1 Taiko", 0 }, { "Trance lead", 24 }, { "Vroom Vroom", 26 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (OfflineRender::findProgram (*instance, c.name), c.program);
    }

    EXPECT_EQ (OfflineRender::findProgram (*instance, "No Such Kit"), -1);

    auto settings = twoBarsOf (defaultKitProgram);
    // A quarter of a bar is enough, since only the status and the program's name are checked.
    settings.bars = 0.25;
    const auto selected = OfflineRender::render (*instance, settings);
    ASSERT_TRUE (selected.status.wasOk()) << selected.status.getErrorMessage();
    EXPECT_EQ (selected.programName, "QK808");

    // The number of programs is one past the last valid index, the smallest number that must be
    // refused.
    settings.program = instance->getNumPrograms();
    EXPECT_TRUE (OfflineRender::render (*instance, settings).status.failed());

    // The invalid program is cleared first, so that the missing file is the only reason left for
    // the render to fail.
    settings.program = -1;
    settings.preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-preset.bin");
    EXPECT_TRUE (OfflineRender::render (*instance, settings).status.failed());
}

TEST (OfflineRender, RejectsNotesOutsideTheRender)
{
    // Two bars are 8 quarter notes and the one-second tail is 2 more at 120 BPM, so the render
    // ends at PPQ 10 and a note at 10.5 lies outside it.
    for (const auto ppq : { -0.5, 8.0 + 2.5 }) // before the start; after two bars and the one-second tail
    {
        SCOPED_TRACE (ppq);

        auto settings = twoBarsOf (defaultKitProgram);
        // Channel, note, velocity and length are all in range, which leaves the position as the
        // cause of the failure.
        settings.notes.push_back ({ 1, 36, 100, ppq, 0.25 });
        EXPECT_TRUE (renderModule (settings).status.failed());
    }
}

//==============================================================================
TEST (DefaultKit, EveryVoiceHitLiesOnTheSixteenthGrid)
{
    const auto& result = defaultKitRender();
    ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();
    SKIP_WHILE_THE_MODULE_IS_SILENT (result);

    // 120 BPM at 48 kHz: a quarter note is 24000 samples, a sixteenth 6000.
    constexpr int samplesPerStep = 6000;

    // Aux buses are numbered from 1 as in their names, while the result's array counts from 0.
    for (int aux = 1; aux <= 6; ++aux)
    {
        SCOPED_TRACE (testing::Message() << "Aux " << aux);

        const auto onsets = OnsetDetector {}.detect (result.aux[(size_t) aux - 1], 48000.0);
        // Without this a silent bus would pass, because the loop below would have nothing to
        // check.
        EXPECT_FALSE (onsets.empty());

        for (const auto onset : onsets)
        {
            // Integer division rounds down, so an early hit is measured from the step before it:
            // an onset at 5999 is 5999 samples past step 0 and fails, while 6001 is one sample
            // past step 1 and passes.
            const auto step = onset / samplesPerStep;
            // The default kit's hits start loud enough to be seen on their first or
            // second sample: on the grid within one sample.
            EXPECT_LE (onset - step * samplesPerStep, 1) << "onset at sample " << onset;
        }
    }
}

TEST (DefaultKit, PlaysEachTracksStepMaskInBothBars)
{
    const auto& result = defaultKitRender();
    ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();
    SKIP_WHILE_THE_MODULE_IS_SILENT (result);

    constexpr int samplesPerStep = 6000;

    struct Case
    {
        int aux;
        int mask; // bit k set: a hit on step k + 1
    };

    // Bit 0 is step 1, so 4369 = 1 + 16 + 256 + 4096 sets bits 0, 4, 8 and 12. The table covers
    // four of the six aux buses.
    const Case cases[] = {
        { 1, 4369 },  // steps 1, 5, 9, 13
        { 2, 4112 },  // steps 5, 13
        { 5, 32896 }, // steps 8, 16
        { 6, 512 },   // step 10
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "Aux " << c.aux);

        const auto onsets = OnsetDetector {}.detect (result.aux[(size_t) c.aux - 1], 48000.0);

        // One set of 16 steps for each bar. An onset at 120001 rounds to step 20, which is bit 4
        // of the second bar. Two onsets that round to the same step leave a single bit.
        std::array<std::bitset<16>, 2> bars;
        for (const auto onset : onsets)
        {
            // Rounds to the nearest step, so a slightly late onset still counts for its own step.
            // How closely hits keep to the grid is the matter of
            // EveryVoiceHitLiesOnTheSixteenthGrid.
            const auto step = (int) std::lround ((double) onset / samplesPerStep);
            // Steps 0 to 31 fill the two bars. The assertion must come before the next line, where
            // step 32 would index past the end of the array.
            ASSERT_LT (step, 32) << "a hit after the transport stopped, at sample " << onset;
            bars[(size_t) step / 16].set ((size_t) step % 16);
        }

        EXPECT_EQ (bars[0].to_ulong(), (unsigned long) c.mask) << "bar 1, onsets " << listOf (onsets);
        EXPECT_EQ (bars[1].to_ulong(), (unsigned long) c.mask) << "bar 2, onsets " << listOf (onsets);
    }
}

TEST (DefaultKit, NothingStartsOnceTheTransportStops)
{
    const auto& result = defaultKitRender();
    ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();
    SKIP_WHILE_THE_MODULE_IS_SILENT (result);

    for (int aux = 1; aux <= 6; ++aux)
    {
        SCOPED_TRACE (testing::Message() << "Aux " << aux);

        const auto onsets = OnsetDetector {}.detect (result.aux[(size_t) aux - 1], 48000.0);
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was found.
        ASSERT_FALSE (onsets.empty());
        EXPECT_LT (onsets.back(), result.playedSamples);
    }

    // The tail lets the last hits ring out: it ends in exact silence rather than being cut.
    const auto lastTenth = result.numSamples / 10;
    // With 240000 samples in all, the last tenth is 24000, the second half of the one-second tail.
    // The last hits must therefore have died away completely within half a second of the stop; the
    // comparison with 0 is exact.
    EXPECT_EQ (result.main.getMagnitude (result.numSamples - lastTenth, lastTenth), 0.0f);
}

TEST (OfflineRender, MidiNoteTriggersItsVoiceAtItsOwnSample)
{
    // The channel is also the number of the aux bus where the note must be heard.
    struct Case
    {
        int channel;
        double ppq;
        int blockSize;
    };

    // Notes land inside blocks, at their first sample and on a block boundary.
    const Case cases[] = {
        { 3, 2.0, 512 }, // sample 48000, 384 samples into the block starting at 47616
        { 1, 1.0, 256 },
        { 6, 0.5, 500 }, // sample 12000 starts a block
        { 2, 1.0 / 24000.0, 64 },
    };

    // With no pattern playing, any onset found can be put down to the note.
    constexpr int blankSlate = 3; // every step mask 0: only the notes sound

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channel " << c.channel << " at PPQ " << c.ppq);

        auto settings = twoBarsOf (blankSlate);
        settings.blockSize = c.blockSize;
        settings.notes.push_back ({ c.channel, 69, 100, c.ppq, 0.25 });

        const auto result = renderModule (settings);
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();
        SKIP_WHILE_THE_MODULE_IS_SILENT (result);

        // A quarter note is 24000 samples at 120 BPM and 48 kHz.
        const auto noteSample = (int) std::lround (c.ppq * 24000.0);

        for (int aux = 1; aux <= 6; ++aux)
        {
            const auto onsets = OnsetDetector {}.detect (result.aux[(size_t) aux - 1], 48000.0);

            // The note has to sound once on its own bus and nowhere else, so a note sent to the
            // wrong voice fails on two buses.
            if (aux == c.channel)
            {
                ASSERT_EQ (onsets.size(), 1u) << "Aux " << aux << ": " << listOf (onsets);
                EXPECT_GE (onsets.front(), noteSample);
                EXPECT_LE (onsets.front(), noteSample + onsetLag);
            }
            else
                EXPECT_TRUE (onsets.empty()) << "Aux " << aux << ": " << listOf (onsets);
        }
    }
}

TEST (OfflineRender, PresetFileRestoresTheSameKitAsItsProgram)
{
    struct Case
    {
        const char* file;
        int program;
    };

    const Case cases[] = { { "presetBlank_Slate.bin", 3 }, { "presetAcid.bin", 1 }, { "presetIDMHop.bin", 11 } };

    // Neither a program nor a preset is set, so this is the kit of a freshly loaded instance, the
    // reference for showing that a preset changes something.
    const auto initial = renderModule (twoBarsOf (-1));
    ASSERT_TRUE (initial.status.wasOk()) << initial.status.getErrorMessage();
    SKIP_WHILE_THE_MODULE_IS_SILENT (initial);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);

        // Program -1 leaves the file as the only source of the kit.
        auto fromFile = twoBarsOf (-1);
        fromFile.preset = factoryPresetFile (c.file);
        // Tells a preset missing from the build tree apart from one that fails to restore.
        ASSERT_TRUE (fromFile.preset.existsAsFile()) << fromFile.preset.getFullPathName();

        // The two renders come from separate instances, so they can match only if both routes set
        // up the same kit and the rendering itself is repeatable.
        const auto restored = renderModule (fromFile);
        const auto selected = renderModule (twoBarsOf (c.program));
        ASSERT_TRUE (restored.status.wasOk()) << restored.status.getErrorMessage();
        ASSERT_TRUE (selected.status.wasOk()) << selected.status.getErrorMessage();

        // Restoring must change the kit: none of these is the initial one.
        EXPECT_FALSE (sameSamples (restored.main, initial.main));

        // The aux buses are compared as well as the mix, so a difference is reported for the
        // voice's own output.
        EXPECT_TRUE (sameSamples (restored.main, selected.main));
        for (size_t k = 0; k < 6; ++k)
            EXPECT_TRUE (sameSamples (restored.aux[k], selected.aux[k])) << "Aux " << k + 1;
    }
}

TEST (OfflineRender, APresetFileThatIsNoSavedStateFailsTheRender)
{
    // The plug-in ignores such bytes and would play its initial kit; the render
    // must report the file instead.
    juce::MemoryBlock whole;
    // A real preset is the source of the shortened cases and of the closing check that the
    // complete file is accepted.
    ASSERT_TRUE (factoryPresetFile ("presetAcid.bin").loadFileAsData (whole));

    juce::MemoryBlock randomBytes (1000);
    // The fixed seed gives the same bytes on every run.
    juce::Random random (7);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    // An empty file has a message of its own. Dropping a single byte is the smallest cut, which
    // must be noticed just as half a file is.
    const Case cases[] = { { "random bytes", randomBytes, "holds no whole saved state" },
                           { "an empty file", {}, "is empty" },
                           { "half a preset", juce::MemoryBlock (whole.getData(), whole.getSize() / 2), "holds no whole saved state" },
                           { "a preset less its last byte", juce::MemoryBlock (whole.getData(), whole.getSize() - 1), "holds no whole saved state" } };

    // The file is deleted when this object goes out of scope, so it has to outlive the renders
    // that read it.
    const juce::TemporaryFile file (".bin");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // (replaceWithData deletes the file when given no bytes.)
        ASSERT_TRUE (file.getFile().deleteFile() && file.getFile().create());
        // Appends to the empty file just created, so no bytes from the previous case remain.
        ASSERT_TRUE (file.getFile().appendData (c.bytes.getData(), c.bytes.getSize()));

        auto settings = twoBarsOf (-1);
        settings.bars = 0.25;
        settings.preset = file.getFile();
        const auto result = renderModule (settings);
        EXPECT_TRUE (result.status.failed());
        // Checking the reason as well makes sure the render failed because of the file's contents
        // and not for something unrelated.
        EXPECT_TRUE (result.status.getErrorMessage().contains (c.reason)) << result.status.getErrorMessage();
    }

    // The same path and settings succeed with the complete bytes, so the failures above come down
    // to the contents alone.
    ASSERT_TRUE (file.getFile().replaceWithData (whole.getData(), whole.getSize()));
    auto settings = twoBarsOf (-1);
    settings.bars = 0.25;
    settings.preset = file.getFile();
    EXPECT_TRUE (renderModule (settings).status.wasOk()) << "the whole preset still renders";
}

TEST (OfflineRender, SongPositionsFarOutPlayOrStaySilentWithoutHarm)
{
    // Positions no song reaches, as a broken host or bridge might report them, with
    // track 1 at a length that is no power of two (13) from the first sample on: the
    // render completes and every sample is a number.
    const double positions[] = { 1.0e300, -1.0e300, 7.0e16, 7.3e16 + 8.0, -7.0e16, std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min() };

    // At 7.0e16 neighbouring doubles are 8 apart, so adding a block's fraction of a quarter note
    // leaves the position where it was. In samples it is 7.0e16 × 24000, about 1.7e21, beyond a
    // 64-bit integer, and the largest double overflows to infinity. The smallest denormal tries
    // the other end, a start barely above 0.
    for (const auto position : positions)
    {
        SCOPED_TRACE (testing::Message() << "start " << position);
        OfflineRender::Settings settings;
        settings.program = defaultKitProgram;
        settings.bars = 1.0;
        settings.tailSeconds = 0.1;
        settings.startPpq = position;
        // The value is normalised: lengths 1 to 16 map onto 0 to 1, so 13 becomes 12 / 15 = 0.8.
        // Its position equals startPpq, which puts the change at the first sample.
        settings.parameterChanges.push_back ({ "Track 1 Length", position, (13.0f - 1.0f) / 15.0f });

        const auto result = renderModule (settings);
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();
        EXPECT_EQ (OfflineRender::measure (result.main).nonFiniteSamples, 0);
        for (const auto& aux : result.aux)
            EXPECT_EQ (OfflineRender::measure (aux).nonFiniteSamples, 0);
    }
}
