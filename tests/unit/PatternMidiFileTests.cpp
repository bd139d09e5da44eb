// Patterns as MIDI files: the notes at the ticks the TrackSequencer plays them, read back
// with the framework's MIDI file reader, and the file played back into the plug-in.

#include "host/OnsetDetector.h"
#include "base/StepCondition.h"
#include "patterns/PatternMidiFile.h"
#include "support/ProcessorRunner.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    juce::MidiFile readBack (const juce::MemoryBlock& data)
    {
        juce::MemoryInputStream in (data, false);
        juce::MidiFile file;
        int format = 0;
        EXPECT_TRUE (file.readFrom (in, true, &format));
        EXPECT_EQ (format, 1);
        return file;
    }

    struct Note
    {
        int tick, channel, note, velocity;
        bool operator== (const Note& o) const { return tick == o.tick && channel == o.channel && note == o.note && velocity == o.velocity; }
    };

    std::vector<Note> notesOf (const juce::MidiMessageSequence& track)
    {
        std::vector<Note> notes;
        for (const auto* event : track)
            if (event->message.isNoteOn())
                notes.push_back ({ (int) event->message.getTimeStamp(), event->message.getChannel(),
                                   event->message.getNoteNumber(), event->message.getVelocity() });
        return notes;
    }
}

TEST (PatternMidiFile, NotesSitAtTheTicksTheTrackSequencerPlaysThem)
{
    struct Case
    {
        int speed, length, mask;
        float delay, swing;
        int bars;
    };
    const Case cases[] {
        { 7, 16, 0xffff, 0.0f, 0.5f, 1 },  // sixteenths, one bar
        { 7, 16, 0x5555, 0.5f, 0.5f, 1 },  // every other one, half a step late
        { 7, 16, 0xffff, 0.0f, 0.66f, 1 }, // swung sixteenths
        { 5, 8, 0x00ff, 0.2f, 0.62f, 1 },  // swung eighths with a delay
        { 1, 16, 0x8001, 0.0f, 0.5f, 8 },  // "/2": 16 steps of a half note
        { 3, 3, 0x0007, 0.9f, 0.75f, 1 },  // three quarter notes, swung past the latest point
        { 10, 16, 0xffff, 0.0f, 0.5f, 1 }, // "x12" (its step a float a little over 1/12)
        { 9, 1, 0x0001, 0.0f, 0.5f, 1 },   // a one-step track
        { 2, 5, 0x0015, 0.1f, 0.54f, 2 },  // "/1.5" over five steps: 6 2/3 quarter notes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("speed " + std::to_string (c.speed) + " length " + std::to_string (c.length));

        PatternMidiFile::Pattern pattern;
        pattern.swing = c.swing;
        auto& track = pattern.tracks[0];
        track.speed = c.speed;
        track.length = c.length;
        track.mask = c.mask;
        track.delays.fill (c.delay);
        track.levelAmounts[1] = 1.0f; // a full Level amount on step 2

        const auto file = readBack (PatternMidiFile::write (pattern, PatternMidiFile::NoteMap::voiceChannels));
        EXPECT_EQ (file.getTimeFormat(), 480);
        ASSERT_EQ (file.getNumTracks(), 7) << "the tempo track and one per voice";
        EXPECT_EQ (PatternMidiFile::numBars (pattern), c.bars);

        // Written out: each step from the track's start, its delay, and every second
        // step of the track swung, never past the latest point a delay reaches.
        const auto stepLength = (double) (4.0f / std::array<float, 10> { 2, 3, 4, 6, 8, 12, 16, 24, 32, 48 }[(size_t) c.speed - 1]);
        const auto delayed = (double) (float) ((double) (c.delay * (float) stepLength) * 0.99);
        const auto latest = (double) (float) ((double) (float) stepLength * 0.99);

        std::vector<Note> expected;
        for (int n = 0; n * stepLength < c.bars * 4.0 - 1.0e-9; ++n)
        {
            const auto step = n % c.length;
            if (((c.mask >> step) & 1) == 0)
                continue;

            const auto start = step % 2 == 1 && c.swing > 0.5f ? std::min (delayed + ((double) c.swing - 0.5) * 2.0 * stepLength, latest) : delayed;
            expected.push_back ({ (int) std::lround ((n * stepLength + start) * 480.0), 1, 60, step == 1 ? 127 : 100 });
        }

        EXPECT_EQ (notesOf (*file.getTrack (1)), expected);
        for (int t = 2; t < 7; ++t)
            EXPECT_TRUE (notesOf (*file.getTrack (t)).empty()) << "track " << t;
    }
}

TEST (PatternMidiFile, GeneralMidiDrumsOnChannelTen)
{
    PatternMidiFile::Pattern pattern;
    for (auto& track : pattern.tracks)
        track.mask = 1;

    const auto file = readBack (PatternMidiFile::write (pattern, PatternMidiFile::NoteMap::generalMidiDrums));
    const int drums[] { 36, 38, 42, 46, 45, 39 }; // kick, snare, closed and open hat, tom, clap

    for (int t = 0; t < 6; ++t)
    {
        const auto notes = notesOf (*file.getTrack (t + 1));
        ASSERT_EQ (notes.size(), 2u) << "steps 1 of bar 1 (a track of 8 sixteenths twice)";
        EXPECT_EQ (notes[0].channel, 10);
        EXPECT_EQ (notes[0].note, drums[t]);
    }
}

namespace
{
    constexpr double playbackRate = 48000.0;
    constexpr int playbackBlock = 480;

    /** The onsets on each voice's own bus. */
    std::array<std::vector<int>, 6> onsetsOf (const ProcessorRunner& run)
    {
        const OnsetDetector detector;
        std::array<std::vector<int>, 6> onsets;
        for (int voice = 0; voice < 6; ++voice)
        {
            const auto& aux = run.channel (2 + 2 * voice);
            juce::AudioBuffer<float> buffer (1, (int) aux.size());
            buffer.copyFrom (0, 0, aux.data(), (int) aux.size());
            onsets[(size_t) voice] = detector.detect (buffer, playbackRate);
        }
        return onsets;
    }

    /** Two bars of the default kit's pattern A as its sequencer plays them. */
    std::array<std::vector<int>, 6> sequencedOnsets()
    {
        DrumEngine::Options seeded;
        seeded.skipDrawSeed = 3;
        ORBDrumAudioProcessor sequenced (seeded);
        ProcessorRunner fromSequencer (sequenced, playbackRate, playbackBlock);
        fromSequencer.play (400); // two bars at 120 BPM
        return onsetsOf (fromSequencer);
    }

    /** The same kit playing an empty pattern, driven by pattern A exported with the
        given notes, with its voices played from the given channels. */
    std::array<std::vector<int>, 6> playedBackOnsets (PatternMidiFile::NoteMap notes, bool voicesFromDrums)
    {
        ORBDrumAudioProcessor played;
        const auto data = PatternMidiFile::write (PatternMidiFile::read (played.getPatternModel(), 0), notes);
        const auto file = readBack (data);
        played.getEdits().clearPattern (15);
        setPlain (played, "PATTERN", 15.0f);
        played.getEdits().setValue (ModelValue::host (played.getSettings().getGeneralMidiVoicesSetting()), voicesFromDrums ? 1.0f : 0.0f);

        juce::MidiMessageSequence events;
        for (int t = 1; t < file.getNumTracks(); ++t)
            for (int bar = 0; bar < 2; ++bar) // the file is one bar long; play it twice
                for (const auto* event : *file.getTrack (t))
                    if (event->message.isNoteOnOrOff())
                        events.addEvent (event->message, bar * 4 * 480);
        events.sort();

        ProcessorRunner fromFile (played, playbackRate, playbackBlock);
        for (int b = 0; b < 400; ++b)
        {
            juce::MidiBuffer midi;
            for (const auto* event : events)
            {
                // 120 BPM at 48 kHz: 50 samples a tick.
                const auto sample = (int) event->message.getTimeStamp() * 50 - b * playbackBlock;
                if (juce::isPositiveAndBelow (sample, playbackBlock))
                    midi.addEvent (event->message, sample);
            }
            fromFile.play (1, midi);
        }

        return onsetsOf (fromFile);
    }
}

namespace
{
    /** A pattern exported with one note map, played back with the voices played from
        channels 1-6 or from the drums. */
    struct PlaybackCase
    {
        const char* what;
        PatternMidiFile::NoteMap notes;
        bool voicesFromDrums;
    };
}

TEST (PatternMidiFile, PlayedBackAsMidiItSoundsTheSequencersOnsets)
{
    // Each way of exporting, played back with the voices played from its channels.
    const PlaybackCase cases[] {
        { "channels 1-6, note 60", PatternMidiFile::NoteMap::voiceChannels, false },
        { "General MIDI drums on channel 10", PatternMidiFile::NoteMap::generalMidiDrums, true },
    };

    const auto expected = sequencedOnsets();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = playedBackOnsets (c.notes, c.voicesFromDrums);

        int compared = 0;
        for (size_t voice = 0; voice < 6; ++voice)
        {
            ASSERT_EQ (heard[voice].size(), expected[voice].size()) << "voice " << voice + 1;

            // A note sits on the tick nearest the hit: at most half a tick (25 samples) off.
            for (size_t n = 0; n < expected[voice].size(); ++n)
                EXPECT_NEAR (heard[voice][n], expected[voice][n], 25) << "voice " << voice + 1 << " hit " << n;

            compared += (int) expected[voice].size();
        }

        EXPECT_EQ (compared, 2 * 20) << "the default kit's pattern A has twenty hits a bar";
    }
}

TEST (PatternMidiFile, EachWayOfPlayingTheVoicesIgnoresTheOtherExportsNotes)
{
    // The voices answer one map at a time: channels 1-6 leave the drums' notes on
    // channel 10 silent, and the drums leave channels 1-6 silent.
    const PlaybackCase cases[] {
        { "drums' notes, voices from channels 1-6", PatternMidiFile::NoteMap::generalMidiDrums, false },
        { "channels 1-6, voices from the drums", PatternMidiFile::NoteMap::voiceChannels, true },
    };

    for (const auto& c : cases)
    {
        const auto heard = playedBackOnsets (c.notes, c.voicesFromDrums);
        for (size_t voice = 0; voice < 6; ++voice)
            EXPECT_TRUE (heard[voice].empty()) << c.what << ", voice " << voice + 1;
    }
}

TEST (PatternMidiFile, RepeatsAreNotesAndConditionsAreResolvedPassByPassWithFillOff)
{
    // Track 1: four steps at "x4". Step 1 a roll of three, step 2 on "1:3", step 3 on
    // "first", step 4 on "fill"; the file covers six passes (3 for "1:3", 2 for "first").
    PatternMidiFile::Pattern pattern;
    auto& track = pattern.tracks[0];
    track.length = 4;
    track.mask = 0xf;
    track.repeats[0] = 3;
    track.conditions[1] = StepCondition::cycle (1, 3);
    track.conditions[2] = StepCondition::first;
    track.conditions[3] = StepCondition::fill;

    const auto file = readBack (PatternMidiFile::write (pattern, PatternMidiFile::NoteMap::voiceChannels));
    ASSERT_EQ (PatternMidiFile::numBars (pattern), 2) << "six beats take two bars";

    std::vector<int> ticks;
    for (const auto& note : notesOf (*file.getTrack (1)))
        ticks.push_back (note.tick);

    // A pass is a beat (480 ticks), a step 120; a roll of three hits every 40 ticks.
    std::vector<int> expected;
    for (int pass = 0; pass < 8; ++pass)
    {
        for (const auto hit : { 0, 40, 80 })
            expected.push_back (pass * 480 + hit);
        if (pass % 3 == 0)
            expected.push_back (pass * 480 + 120);
        if (pass == 0)
            expected.push_back (240);
    }

    EXPECT_EQ (ticks, expected);

    // The roll's notes end before the next begins.
    int rollNotes = 0;
    for (const auto* event : *file.getTrack (1))
    {
        if (event->message.isNoteOn() && event->noteOffObject != nullptr && event->message.getTimeStamp() < 120)
        {
            EXPECT_EQ (event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp(), 20.0);
            ++rollNotes;
        }
    }
    EXPECT_EQ (rollNotes, 3);
}

TEST (PatternMidiFile, ConditionsNeedAsManyPassesAsTheirCyclesUpToSixteenBars)
{
    struct Case
    {
        int condition;
        int bars; // for a track of one bar
    };

    const Case cases[] {
        { StepCondition::always, 1 },
        { StepCondition::cycle (2, 2), 2 },
        { StepCondition::cycle (3, 7), 7 },
        { StepCondition::first, 2 },
        { StepCondition::notFirst, 2 },
        { StepCondition::fill, 1 },
    };

    for (const auto& c : cases)
    {
        PatternMidiFile::Pattern pattern;
        pattern.tracks[0].mask = 1;
        pattern.tracks[0].length = 16;
        pattern.tracks[0].conditions[0] = c.condition;
        EXPECT_EQ (PatternMidiFile::numBars (pattern), c.bars) << StepCondition::name (c.condition);
    }

    // 5 and 7 and 8 want 280 passes; the file stops at 16 bars.
    PatternMidiFile::Pattern many;
    many.tracks[0].mask = 7;
    many.tracks[0].length = 16;
    many.tracks[0].conditions = { StepCondition::cycle (1, 5), StepCondition::cycle (1, 7), StepCondition::cycle (1, 8) };
    EXPECT_EQ (PatternMidiFile::numBars (many), 16);
}
