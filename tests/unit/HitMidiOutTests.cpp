// The sequencer's hits sent out as MIDI notes: the notes the MIDI export writes, at
// their samples, the ends of sounding notes where the transport stops, loops or
// relocates, on restores and program changes, mute and solo, and no echo of the
// incoming MIDI.

#include "base/StepCondition.h"
#include "engine/HitNoteOutput.h"
#include "patterns/PatternMidiFile.h"
#include "support/ProcessorRunner.h"

#include <gtest/gtest.h>

#include <map>

using namespace ORB;
using namespace TestHost;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** A MIDI event the processor sent, at its sample counted from the first block. */
    struct SentEvent
    {
        juce::int64 sample;
        int channel, note, velocity;
        bool on;

        bool operator== (const SentEvent& o) const
        {
            return sample == o.sample && channel == o.channel && note == o.note && velocity == o.velocity && on == o.on;
        }
    };

    std::ostream& operator<< (std::ostream& out, const SentEvent& e)
    {
        return out << (e.on ? "on " : "off ") << e.sample << " ch " << e.channel << " note " << e.note << " vel " << e.velocity;
    }

    /** Plays a processor against a test play head and keeps the MIDI it sends. */
    struct MidiOutRunner
    {
        explicit MidiOutRunner (ORBDrumAudioProcessor& p, int block = blockSize)
            : processor (p),
              size (block)
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (rate, size);
        }

        ~MidiOutRunner() { processor.setPlayHead (nullptr); }

        void block (const juce::MidiBuffer& incoming = {})
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), size);
            auto midi = incoming;
            processor.processBlock (buffer, midi);
            processor.getPatternModel().deliverPendingParameterChanges();

            for (const auto event : midi)
            {
                const auto m = event.getMessage();
                EXPECT_TRUE (m.isNoteOnOrOff()) << "only notes go out";
                sent.push_back ({ played + event.samplePosition, m.getChannel(), m.getNoteNumber(), m.isNoteOn() ? m.getVelocity() : 0, m.isNoteOn() });
            }

            played += size;
            if (playHead.playing)
                playHead.advance (size, rate);
        }

        void blocks (int count)
        {
            for (int b = 0; b < count; ++b)
                block();
        }

        /** The notes still sounding: ons minus offs, per channel and note. */
        int numSounding() const
        {
            std::map<std::pair<int, int>, int> count;
            for (const auto& e : sent)
                count[{ e.channel, e.note }] += e.on ? 1 : -1;

            int sounding = 0;
            for (const auto& [key, n] : count)
            {
                EXPECT_GE (n, 0) << "a note-off without its note";
                EXPECT_LE (n, 1) << "two notes at once on channel " << key.first << ", note " << key.second;
                sounding += n;
            }

            return sounding;
        }

        ORBDrumAudioProcessor& processor;
        int size;
        TestPlayHead playHead;
        juce::int64 played = 0;
        std::vector<SentEvent> sent;
    };

    void sendHits (ORBDrumAudioProcessor& p, bool on)
    {
        p.getEdits().setValue (ModelValue::host (p.getSettings().getSendHitsSetting()), on ? 1.0f : 0.0f);
    }

    void setBankValue (juce::RangedAudioParameter& value, float plainValue)
    {
        value.setValueNotifyingHost (value.convertTo0to1 (plainValue));
    }

    /** Rolls and conditions on a factory kit's pattern, and every skip probability at 0. */
    void addRollsAndConditions (ORBDrumAudioProcessor& p, int pattern)
    {
        auto& bank = p.getPatternModel().getBank();
        for (int t = 0; t < Sequencer::numTracks; ++t)
            for (int s = 0; s < Sequencer::numSteps; ++s)
                bank.stepSkip (pattern, t, s).setValueNotifyingHost (0.0f);

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            setBankValue (bank.stepRepeats (pattern, t, (3 * t + 1) % Sequencer::numSteps), (float) (2 + t % 3));
            setBankValue (bank.stepRepeats (pattern, t, (5 * t + 6) % Sequencer::numSteps), 8.0f);
            setBankValue (bank.stepCondition (pattern, t, (2 * t) % Sequencer::numSteps), (float) StepCondition::cycle (1, 2 + t % 3));
            setBankValue (bank.stepCondition (pattern, t, (7 * t + 3) % Sequencer::numSteps), (float) (t % 2 == 0 ? StepCondition::first : StepCondition::notFirst));
        }
    }

    /** What the export writes for the pattern over the bars, at its ticks. */
    std::vector<SentEvent> exported (ORBDrumAudioProcessor& p, int pattern, int bars)
    {
        const auto map = p.getSettings().exportsGeneralMidiDrums() ? PatternMidiFile::NoteMap::generalMidiDrums
                                                                   : PatternMidiFile::NoteMap::voiceChannels;
        const auto file = PatternMidiFile::create (PatternMidiFile::read (p.getPatternModel(), pattern), map, bars);
        std::vector<SentEvent> events;
        for (int t = 1; t < file.getNumTracks(); ++t)
            for (const auto* e : *file.getTrack (t))
                if (e->message.isNoteOnOrOff())
                    events.push_back ({ (juce::int64) e->message.getTimeStamp(), e->message.getChannel(), e->message.getNoteNumber(),
                                        e->message.isNoteOn() ? e->message.getVelocity() : 0, e->message.isNoteOn() });

        return events;
    }

    /** The sent events on the export's grid: the tick of a note-on's sample, and a
        note-off at its note's tick plus its length in samples as ticks. */
    std::vector<SentEvent> asTicks (const std::vector<SentEvent>& sent, double bpm)
    {
        const auto ticksPerSample = bpm / 60.0 / rate * HitNotes::ticksPerQuarterNote;
        std::map<std::pair<int, int>, std::pair<juce::int64, juce::int64>> onAt; // its sample and tick
        std::vector<SentEvent> ticks;

        for (auto e : sent)
        {
            const auto key = std::make_pair (e.channel, e.note);
            if (e.on)
            {
                const auto tick = (juce::int64) std::lround ((double) e.sample * ticksPerSample);
                onAt[key] = { e.sample, tick };
                e.sample = tick;
            }
            else
            {
                const auto& [onSample, onTick] = onAt[key];
                e.sample = onTick + (juce::int64) std::lround ((double) (e.sample - onSample) * ticksPerSample);
            }

            ticks.push_back (e);
        }

        return ticks;
    }

    void sortByTime (std::vector<SentEvent>& events)
    {
        std::stable_sort (events.begin(), events.end(), [] (const SentEvent& a, const SentEvent& b) {
            return std::tie (a.sample, a.on, a.channel, a.note) < std::tie (b.sample, b.on, b.channel, b.note);
        });
    }
}

TEST (HitMidiOut, TheSettingIsSavedOnlyWhileOnAndIsAnUndoStep)
{
    ORBDrumAudioProcessor p;
    const auto before = saveState (p);

    sendHits (p, true);
    EXPECT_EQ (p.getEdits().getHistory().getUndoName(), "Send hits as MIDI");
    const auto on = saveState (p);
    const auto tree = juce::ValueTree::readFromData (on.getData(), on.getSize());
    EXPECT_EQ (tree.getChildWithName ("miscData")["midiSendHits"].toString(), "on");

    ORBDrumAudioProcessor restored;
    restoreState (restored, on);
    EXPECT_TRUE (restored.getSettings().sendsHitsAsMidi());
    EXPECT_EQ (saveState (restored), on);

    // Undone, the state is saved byte for byte as before; a state without it reads as off.
    ASSERT_TRUE (p.getEdits().undo());
    EXPECT_FALSE (p.getSettings().sendsHitsAsMidi());
    EXPECT_EQ (saveState (p), before);
    restoreState (restored, before);
    EXPECT_FALSE (restored.getSettings().sendsHitsAsMidi());
}

//==============================================================================
TEST (HitMidiOut, TheHitsOfFactoryKitsWithRollsAndConditionsAreTheNotesTheExportWrites)
{
    // Kits with straight and swung patterns and delays; rolls and conditions added,
    // played for four bars from the song's start, under both note maps.
    struct Case
    {
        const char* kit;
        bool generalMidi;
        double bpm;
    };
    const Case cases[] { { "QK808", false, 120.0 }, { "House", true, 126.0 }, { "Trance lead", false, 138.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kit);
        ORBDrumAudioProcessor p;
        const auto program = p.getNumPrograms();
        for (int n = 0; n < program; ++n)
            if (p.getProgramName (n).startsWithIgnoreCase (c.kit))
                p.setCurrentProgram (n);
        ASSERT_TRUE (p.getProgramName (p.getCurrentProgram()).startsWithIgnoreCase (c.kit));

        const auto pattern = (int) plain (p, "PATTERN");
        addRollsAndConditions (p, pattern);
        sendHits (p, true);
        p.getEdits().setValue (ModelValue::host (p.getSettings().getGeneralMidiExportSetting()), c.generalMidi ? 1.0f : 0.0f);

        constexpr int bars = 4;
        MidiOutRunner runner (p);
        runner.playHead.bpm = c.bpm;
        const auto samples = (juce::int64) std::ceil (bars * 4.0 * 60.0 / c.bpm * rate);
        runner.blocks ((int) (samples / blockSize) + 1);

        // The notes of the bars and their note-offs (which may fall just past the last bar).
        auto sent = asTicks (runner.sent, c.bpm);
        const auto end = bars * 4 * HitNotes::ticksPerQuarterNote;
        std::map<std::pair<int, int>, bool> open;
        std::vector<SentEvent> inBars;
        for (const auto& e : sent)
        {
            auto& sounding = open[{ e.channel, e.note }];
            if ((e.on && e.sample < end) || (! e.on && sounding))
                inBars.push_back (e);
            if (e.on)
                sounding = e.sample < end;
            else
                sounding = false;
        }

        auto expected = exported (p, pattern, bars);
        sortByTime (inBars);
        sortByTime (expected);
        EXPECT_GT (expected.size(), 100u);
        EXPECT_EQ (inBars.size(), expected.size());
        for (size_t n = 0; n < std::min (inBars.size(), expected.size()); ++n)
            if (! (inBars[n] == expected[n]))
            {
                ADD_FAILURE() << "event " << n << ": sent " << inBars[n] << ", exported " << expected[n];
                break;
            }
    }
}

TEST (HitMidiOut, NothingGoesOutWhileOffAndIncomingNotesAreNeverEchoed)
{
    ORBDrumAudioProcessor p;
    MidiOutRunner runner (p);

    // A note on voice 3 in each block, which sounds the voice but is no step's hit.
    const auto withNote = [] {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (3, 69, (juce::uint8) 77), 10);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 20), 11);
        midi.addEvent (juce::MidiMessage::noteOff (3, 69), 300);
        return midi;
    };

    for (int b = 0; b < 200; ++b)
        runner.block (withNote());
    EXPECT_TRUE (runner.sent.empty()) << runner.sent.front();

    sendHits (p, true);
    for (int b = 0; b < 200; ++b)
        runner.block (withNote());

    ASSERT_FALSE (runner.sent.empty());
    for (const auto& e : runner.sent)
        EXPECT_FALSE (e.note == 69 || e.velocity == 77) << e;

    // Switched off, the notes that sound end and nothing more goes out.
    sendHits (p, false);
    const auto before = runner.sent.size();
    runner.block();
    EXPECT_EQ (runner.numSounding(), 0);
    for (size_t n = before; n < runner.sent.size(); ++n)
        EXPECT_FALSE (runner.sent[n].on);

    const auto ended = runner.sent.size();
    runner.blocks (200);
    EXPECT_EQ (runner.sent.size(), ended);
}

TEST (HitMidiOut, SoundingNotesEndWhereTheTransportStopsLoopsOrRelocatesAndOnRestoresAndProgramChanges)
{
    // At 40 BPM a sixteenth's note lasts 9000 samples: the default kit's first hits
    // still sound at the start of the third block, where each of these happens.
    struct Case
    {
        const char* what;
        std::function<void (MidiOutRunner&)> act;
    };
    const Case cases[] {
        { "stop", [] (MidiOutRunner& r) { r.playHead.playing = false; } },
        // Back to a loop start where no step begins, so no new hit ends the notes instead.
        { "loop back", [] (MidiOutRunner& r) { r.playHead.ppq = 0.01; } },
        { "relocation forwards", [] (MidiOutRunner& r) { r.playHead.ppq += 7.3; } },
        { "state restore", [] (MidiOutRunner& r) { restoreState (r.processor, saveState (r.processor)); } },
        { "program change", [] (MidiOutRunner& r) { r.processor.setCurrentProgram (r.processor.getCurrentProgram()); } },
    };

    // Each case on its own, so that one failing case does not hide the others.
    const auto check = [] (const Case& c) {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor p;
        sendHits (p, true);
        MidiOutRunner runner (p);
        runner.playHead.bpm = 40.0;
        runner.blocks (2);
        ASSERT_GT (runner.numSounding(), 0);

        // The restored state and the program keep sending hits as MIDI.
        c.act (runner);
        sendHits (p, true);
        const auto eventSample = runner.played;
        const auto before = runner.sent.size();
        runner.block();

        // Every note that sounded ends on the event's sample, before anything else.
        ASSERT_GT (runner.sent.size(), before);
        int ended = 0;
        for (size_t n = before; n < runner.sent.size() && ! runner.sent[n].on; ++n)
        {
            EXPECT_EQ (runner.sent[n].sample, eventSample) << runner.sent[n];
            ++ended;
        }

        EXPECT_GT (ended, 0);
        std::vector<SentEvent> upToIt (runner.sent.begin(), runner.sent.begin() + (std::ptrdiff_t) before + ended);
        std::swap (runner.sent, upToIt);
        EXPECT_EQ (runner.numSounding(), 0);
    };

    for (const auto& c : cases)
        check (c);
}

TEST (HitMidiOut, MutedTracksSendNothingAndSoloIsAsForSound)
{
    struct Case
    {
        const char* what;
        std::vector<int> muted, soloed; // 1-based voices
        std::vector<int> sending;       // the channels that send
    };
    const Case cases[] {
        { "all on", {}, {}, { 1, 2, 3, 4, 5, 6 } },
        { "voices 1 and 4 muted", { 1, 4 }, {}, { 2, 3, 5, 6 } },
        { "voice 2 soloed", {}, { 2 }, { 2 } },
        { "voice 2 soloed though muted", { 2 }, { 2 }, { 2 } },
        { "voices 1 and 3 soloed", {}, { 1, 3 }, { 1, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor p;
        sendHits (p, true);
        for (const auto v : c.muted)
            setPlain (p, "VOICE" + juce::String (v) + " TOGGLE", 0.0f);
        for (const auto v : c.soloed)
            setPlain (p, "VOICE" + juce::String (v) + " SOLO", 1.0f);

        MidiOutRunner runner (p);
        runner.blocks (400); // two bars of the default kit, in which every voice plays

        std::set<int> channels;
        for (const auto& e : runner.sent)
            if (e.on)
                channels.insert (e.channel);

        EXPECT_EQ (channels, std::set<int> (c.sending.begin(), c.sending.end()));
        EXPECT_LE (runner.numSounding(), (int) c.sending.size());
    }
}

//==============================================================================
namespace
{
    struct OutputUnderTest
    {
        OutputUnderTest() { output.prepare(); }

        TransportReader::Block running (double position = 0.0) const
        {
            TransportReader::Block block;
            block.state = TrackSequencer::Transport::running;
            block.quarterNotesPerSample = 120.0 / 60.0 / rate;
            block.startPosition = position;
            return block;
        }

        void hit (const TransportReader::Block& block, int track, int sample, int repeats = 1)
        {
            output.followTransport (block, sample);
            StepHit h;
            h.track = track;
            h.sample = sample;
            h.stepLength = 0.25;
            h.repeats = repeats;
            output.stepHit (h);
        }

        std::vector<SentEvent> write (juce::MidiBuffer& midi)
        {
            output.writeTo (midi);
            std::vector<SentEvent> events;
            for (const auto event : midi)
            {
                const auto m = event.getMessage();
                events.push_back ({ event.samplePosition, m.getChannel(), m.getNoteNumber(), m.isNoteOn() ? m.getVelocity() : 0, m.isNoteOn() });
            }
            return events;
        }

        HitNoteOutput output;
    };
}

TEST (HitNoteOutput, ANoteEndsBeforeTheNextHitOfItsTrackAndAtItsLength)
{
    // Half a sixteenth at 120 BPM is 3000 samples; a roll of four's notes last 750.
    OutputUnderTest out;
    const auto block = out.running();
    out.output.beginBlock (true, HitNotes::NoteMap::voiceChannels);
    out.hit (block, 0, 100);
    out.hit (block, 1, 200, 4);
    out.hit (block, 0, 1100); // sooner than its note's length: the last note ends here
    out.output.endBlock (block, 8000);

    juce::MidiBuffer midi;
    const std::vector<SentEvent> expected {
        { 100, 1, 60, 100, true },
        { 200, 2, 60, 100, true },
        { 950, 2, 60, 0, false },
        { 1100, 1, 60, 0, false },
        { 1100, 1, 60, 100, true },
        { 4100, 1, 60, 0, false },
    };
    EXPECT_EQ (out.write (midi), expected);
}

TEST (HitNoteOutput, AFullBlockDropsNoteOnsButNeverTheirNoteOffs)
{
    OutputUnderTest out;
    const auto block = out.running();
    out.output.beginBlock (true, HitNotes::NoteMap::generalMidiDrums);
    for (int n = 0; n < HitNoteOutput::maximumEvents; ++n)
        out.hit (block, n % Sequencer::numTracks, n);
    out.output.endBlock (block, HitNoteOutput::maximumEvents);
    EXPECT_LE (out.output.getNumEvents(), HitNoteOutput::maximumEvents);

    // The notes left sounding end in the next block, at their lengths.
    juce::MidiBuffer midi;
    auto events = out.write (midi);
    out.output.beginBlock (true, HitNotes::NoteMap::generalMidiDrums);
    const auto next = out.running (HitNoteOutput::maximumEvents * block.quarterNotesPerSample);
    out.output.followTransport (next, 0);
    out.output.endBlock (next, blockSize * 8);
    const auto nextEvents = out.write (midi);
    events.insert (events.end(), nextEvents.begin(), nextEvents.end());

    std::map<int, int> sounding;
    int ons = 0;
    for (const auto& e : events)
    {
        sounding[e.note] += e.on ? 1 : -1;
        ons += e.on ? 1 : 0;
        EXPECT_EQ (e.channel, 10);
    }

    EXPECT_GT (ons, HitNoteOutput::maximumEvents / 3);
    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << "note " << note;
}

TEST (HitNoteOutput, HandsTheHostItsReservedRoomAndWritesThereAfterwards)
{
    OutputUnderTest out;
    const auto block = out.running();

    // A buffer with no room of its own gets the output's; the next block writes into it.
    juce::MidiBuffer host;
    for (int b = 0; b < 3; ++b)
    {
        out.output.beginBlock (true, HitNotes::NoteMap::voiceChannels);
        out.hit (block, 0, 10);
        out.output.endBlock (block, blockSize);
        host.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1), 0); // the host's incoming MIDI
        const auto* storage = host.data.begin();
        const auto events = out.write (host);
        ASSERT_FALSE (events.empty());
        EXPECT_TRUE (events.back().on && events.back().sample == 10) << "the hit alone, not the incoming note";
        EXPECT_EQ (events.size(), b == 0 ? 1u : 2u) << "the note before it ends there";
        if (b > 0)
        {
            EXPECT_EQ (host.data.begin(), storage) << "written where the host holds the room";
        }
    }
}
