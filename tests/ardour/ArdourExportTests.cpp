// What Ardour exported with the drum machine in its sessions (tests/ardour/run_sessions.py),
// set against the plug-in's own offline rendering of the same song through the built VST3:
// the hits on the same samples, the same level per 1/128 note, the pattern switched by
// automation at its bar line, the notes of a MIDI region at their samples, each of the seven
// output buses on a bus of its own, and a saved session reopened with the same state.
//
// SABRO_ARDOUR_RESULTS names the folder the session runs filled.

#include "HostedPlugin.h"
#include "host/ModuleUnderTest.h"
#include "OfflineRender.h"
#include "host/OnsetDetector.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double bpm = 120.0;
    constexpr double bars = 4.0;

    // Ardour gives the song position in ticks of 1/1920 quarter note (12.5 samples here),
    // so a TrackSequencer can start a hit up to half a tick early or late; with a sample of
    // the onset detector's own on either side, anything further is a timing fault.
    constexpr int hitTolerance = 8;
    constexpr double levelToleranceDb = 1.0;
    constexpr double quietDb = -60.0; // windows this quiet in both are not compared
    constexpr int samplesPer128th = (int) (sampleRate * 60.0 / bpm / 32.0);

    juce::File resultsFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("SABRO_ARDOUR_RESULTS", {}));
    }

    std::optional<juce::AudioBuffer<float>> readExport (const juce::File& file)
    {
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return std::nullopt;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        if (reader == nullptr || reader->sampleRate != sampleRate || reader->numChannels != 2)
            return std::nullopt;

        juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    /** Four bars of the song through the built VST3, as a new instance plays it. */
    OfflineRender::Result renderReference (const std::vector<OfflineRender::Note>& notes = {},
                                           const std::vector<OfflineRender::ParameterChange>& changes = {})
    {
        OfflineRender::Settings settings;
        settings.sampleRate = sampleRate;
        settings.bpm = bpm;
        settings.bars = bars;
        settings.tailSeconds = 0.0;
        settings.notes = notes;
        settings.parameterChanges = changes;

        juce::String error;
        auto instance = HostedPlugin::load (moduleUnderTest(), settings.sampleRate, settings.blockSize, error);
        if (instance == nullptr)
        {
            OfflineRender::Result failed;
            failed.status = juce::Result::fail ("cannot load the module: " + error);
            return failed;
        }

        return OfflineRender::render (*instance, settings);
    }

    double rmsDb (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double sum = 0.0;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = start; i < start + length; ++i)
                sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

        return OfflineRender::toDecibels (std::sqrt (sum / (length * buffer.getNumChannels())));
    }

    /** Compares an export with the reference; an empty text when they agree, else what differs. */
    juce::String compare (const juce::AudioBuffer<float>& exported, const juce::AudioBuffer<float>& reference)
    {
        if (exported.getNumSamples() != reference.getNumSamples())
            return "the export has " + juce::String (exported.getNumSamples()) + " samples, the reference "
                   + juce::String (reference.getNumSamples());

        const OnsetDetector detector;
        const auto exportedHits = detector.detect (exported, sampleRate);
        const auto referenceHits = detector.detect (reference, sampleRate);

        if (referenceHits.empty())
            return "the reference has no hits";

        if (exportedHits.size() != referenceHits.size())
            return juce::String ((int) exportedHits.size()) + " hits exported, " + juce::String ((int) referenceHits.size())
                   + " in the reference";

        for (size_t i = 0; i < referenceHits.size(); ++i)
            if (std::abs (exportedHits[i] - referenceHits[i]) > hitTolerance)
                return "hit " + juce::String ((int) i + 1) + " exported at sample " + juce::String (exportedHits[i])
                       + ", in the reference at " + juce::String (referenceHits[i]);

        // A hit moved within its tolerance carries its level into or out of a window, so
        // the export's window is set against the reference's window moved by as much.
        for (int start = hitTolerance; start + samplesPer128th + hitTolerance <= reference.getNumSamples(); start += samplesPer128th)
        {
            const auto exportedDb = rmsDb (exported, start, samplesPer128th);
            auto nearestDb = rmsDb (reference, start, samplesPer128th);

            for (int shift = -hitTolerance; shift <= hitTolerance; ++shift)
            {
                const auto shiftedDb = rmsDb (reference, start + shift, samplesPer128th);
                if (std::abs (shiftedDb - exportedDb) < std::abs (nearestDb - exportedDb))
                    nearestDb = shiftedDb;
            }

            if (exportedDb < quietDb && nearestDb < quietDb)
                continue;

            if (! (std::abs (exportedDb - nearestDb) <= levelToleranceDb))
                return "the level from sample " + juce::String (start) + " is " + juce::String (exportedDb, 2)
                       + " dB, in the reference " + juce::String (nearestDb, 2) + " dB";
        }

        return {};
    }

    void expectMatches (const juce::File& file, const juce::AudioBuffer<float>& reference)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        const auto exported = readExport (file);
        ASSERT_TRUE (exported.has_value()) << "missing or not a stereo 48 kHz WAV file";
        EXPECT_EQ (compare (*exported, reference), juce::String());
    }

    /** The session runs of one plug-in format. */
    class ArdourExports : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            if (! resultsFolder().isDirectory())
                GTEST_FAIL() << "SABRO_ARDOUR_RESULTS does not name the folder of the Ardour session runs";
        }

        juce::File folder() const { return resultsFolder().getChildFile (GetParam()); }
    };

    std::vector<OfflineRender::Note> readRegionNotes (const juce::File& file)
    {
        juce::MidiFile region;
        juce::FileInputStream stream (file);
        if (! (stream.openedOk() && region.readFrom (stream)) || region.getNumTracks() != 1)
            return {};

        const auto ticksPerQuarter = (double) region.getTimeFormat();
        auto sequence = *region.getTrack (0);
        sequence.updateMatchedPairs();

        std::vector<OfflineRender::Note> notes;
        for (const auto* event : sequence)
            if (event->message.isNoteOn() && event->noteOffObject != nullptr)
                notes.push_back ({ event->message.getChannel(), event->message.getNoteNumber(), event->message.getVelocity(),
                                   event->message.getTimeStamp() / ticksPerQuarter,
                                   (event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp()) / ticksPerQuarter });
        return notes;
    }
}

TEST_P (ArdourExports, TheDefaultKitPlaysAsInTheOfflineRender)
{
    const auto reference = renderReference();
    ASSERT_TRUE (reference.status.wasOk()) << reference.status.getErrorMessage();

    const auto exports = folder().findChildFiles (juce::File::findFiles, false, "kit-*.wav");
    EXPECT_FALSE (exports.isEmpty()) << "no export of the default kit";

    for (const auto& file : exports)
        expectMatches (file, reference.main);
}

TEST_P (ArdourExports, TheNotesOfAMidiRegionSoundAtTheirSamples)
{
    const auto notes = readRegionNotes (folder().getChildFile ("notes.mid"));
    ASSERT_EQ (notes.size(), 6u) << "the region's notes are missing";

    const auto withNotes = readExport (folder().getChildFile ("reopened-1.wav"));
    const auto without = readExport (folder().getChildFile ("kit-1.wav"));
    ASSERT_TRUE (withNotes.has_value() && without.has_value()) << "an export is missing";
    ASSERT_EQ (withNotes->getNumSamples(), without->getNumSamples());

    // The same song in the same host with and without the region: each note changes the
    // sound from its own sample on, and the change has died away before the next note
    // (each voice starts afresh on its next step).
    const auto differs = [&] (int sample) {
        return withNotes->getSample (0, sample) != without->getSample (0, sample)
               || withNotes->getSample (1, sample) != without->getSample (1, sample);
    };

    for (const auto& note : notes)
    {
        const auto sample = (int) std::lround (note.ppq * sampleRate * 60.0 / bpm);
        auto first = sample - 1000;
        while (first < withNotes->getNumSamples() && ! differs (first))
            ++first;

        EXPECT_EQ (first, sample) << "the note on channel " << note.channel << " at quarter " << note.ppq;
    }

    const auto reference = renderReference (notes);
    ASSERT_TRUE (reference.status.wasOk()) << reference.status.getErrorMessage();
    expectMatches (folder().getChildFile ("reopened-1.wav"), reference.main);
}

TEST_P (ArdourExports, AReopenedSessionKeepsThePluginsState)
{
    // The state as Ardour keeps it: the VST3's chunk or the LV2's state string.
    const auto prepared = folder().getChildFile ("state-prepared.txt").loadFileAsString();
    ASSERT_TRUE (prepared.isNotEmpty()) << "the first save left no state";
    for (const auto* reopened : { "state-reopened-1.txt", "state-reopened-2.txt" })
        EXPECT_TRUE (folder().getChildFile (reopened).loadFileAsString() == prepared)
            << reopened << " differs from the state of the first save";
}

TEST_P (ArdourExports, AReopenedSessionSoundsTheSameEachTime)
{
    const auto first = readExport (folder().getChildFile ("reopened-1.wav"));
    const auto second = readExport (folder().getChildFile ("reopened-2.wav"));
    ASSERT_TRUE (first.has_value() && second.has_value()) << "an export of the reopened session is missing";
    ASSERT_EQ (first->getNumSamples(), second->getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (first->getReadPointer (channel), second->getReadPointer (channel),
                                sizeof (float) * (size_t) first->getNumSamples()),
                   0)
            << "the second opening sounds different on channel " << channel;
}

TEST_P (ArdourExports, EachOutputBusReachesABusOfItsOwn)
{
    const auto reference = renderReference();
    ASSERT_TRUE (reference.status.wasOk()) << reference.status.getErrorMessage();

    for (int bus = 0; bus < 7; ++bus)
        expectMatches (folder().getChildFile ("bus-" + juce::String (bus) + ".wav"),
                       bus == 0 ? reference.main : reference.aux[(size_t) bus - 1]);
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourExports, ::testing::Values ("VST3", "LV2"));

// Ardour's Lua interface reaches the LV2's parameters (patch properties) only through
// its window, so the pattern is automated in the VST3 alone.
TEST (ArdourPatternAutomation, SwitchesThePatternAtTheBarLine)
{
    // Pattern A for two bars, then I (the breakdown) from the third bar's first sample.
    const auto reference = renderReference ({}, { { "Selected Pattern", 8.0, 8.0f / 15.0f } });
    ASSERT_TRUE (reference.status.wasOk()) << reference.status.getErrorMessage();

    const auto straight = renderReference();
    ASSERT_NE (compare (reference.main, straight.main), juce::String()) << "pattern I sounds like pattern A";

    expectMatches (resultsFolder().getChildFile ("VST3").getChildFile ("patterns.wav"), reference.main);
}
