// The hits sent as MIDI through the built VST3's event output, as a host reads them:
// eight bars of factory kits with rolls and conditions added equal, note for note and
// tick for sample, what the MIDI export writes for the same bars of the same state.

#include "HostedPlugin.h"
#include "ModuleUnderTest.h"
#include "OfflineRender.h"

#include <gtest/gtest.h>

#include <map>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int ticksPerQuarterNote = 480;
    constexpr int bars = 8;

    struct Note
    {
        juce::int64 on, off; // ticks
        int channel, note, velocity;

        bool operator<(const Note& o) const
        {
            return std::tie (on, channel, note, off, velocity) < std::tie (o.on, o.channel, o.note, o.off, o.velocity);
        }

        bool operator== (const Note& o) const
        {
            return on == o.on && off == o.off && channel == o.channel && note == o.note && velocity == o.velocity;
        }
    };

    std::ostream& operator<< (std::ostream& out, const Note& n)
    {
        return out << "ch " << n.channel << " note " << n.note << " vel " << n.velocity << " ticks " << n.on << ".." << n.off;
    }

    /** Pairs each note-on with the next note-off of its channel and note; timeToTicks
        turns a time stamp into ticks, lengthToTicks a note's length. */
    template <typename Ticks, typename Length>
    std::vector<Note> pairNotes (const juce::MidiMessageSequence& events, Ticks timeToTicks, Length lengthToTicks)
    {
        std::vector<Note> notes;
        std::map<std::pair<int, int>, std::pair<double, int>> open; // its time stamp and velocity

        for (const auto* event : events)
        {
            const auto& m = event->message;
            if (! m.isNoteOnOrOff())
                continue;

            const auto key = std::make_pair (m.getChannel(), m.getNoteNumber());
            if (m.isNoteOn())
            {
                EXPECT_EQ (open.count (key), 0u) << "a note starts while its last still sounds, at " << m.getTimeStamp();
                open[key] = { m.getTimeStamp(), m.getVelocity() };
            }
            else if (const auto found = open.find (key); found != open.end())
            {
                const auto on = timeToTicks (found->second.first);
                notes.push_back ({ on, on + lengthToTicks (m.getTimeStamp() - found->second.first), key.first, key.second, found->second.second });
                open.erase (found);
            }
        }

        EXPECT_TRUE (open.empty()) << open.size() << " notes never end";
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    void setStep (juce::ValueTree& misc, int pattern, int track, int step, const juce::Identifier& property, const juce::var& value)
    {
        misc.getOrCreateChildWithName ("pattern" + juce::String (pattern + 1), nullptr)
            .getOrCreateChildWithName ("track" + juce::String (track + 1), nullptr)
            .getOrCreateChildWithName ("step" + juce::String (step + 1), nullptr)
            .setProperty (property, value, nullptr);
    }

    /** The kit's state with rolls and conditions on its playing pattern, no skip
        anywhere in it, and its hits sent as MIDI with the chosen notes. */
    juce::MemoryBlock withRollsAndConditions (const juce::MemoryBlock& kit, int pattern, bool generalMidi)
    {
        auto tree = juce::ValueTree::readFromData (kit.getData(), kit.getSize());
        auto misc = tree.getOrCreateChildWithName ("miscData", nullptr);
        misc.setProperty ("midiSendHits", "on", nullptr);
        if (generalMidi)
            misc.setProperty ("midiExportNotes", "gm", nullptr);

        const char* conditions[] { "1:2", "2:3", "first", "not first", "3:4", "not fill" };
        for (int t = 0; t < 6; ++t)
        {
            for (int s = 0; s < 16; ++s)
                setStep (misc, pattern, t, s, "Skip", 0.0);

            setStep (misc, pattern, t, (3 * t + 2) % 16, "Repeats", 2 + t % 4);
            setStep (misc, pattern, t, (5 * t + 8) % 16, "Repeats", 8);
            setStep (misc, pattern, t, (2 * t) % 16, "Condition", conditions[t]);
            setStep (misc, pattern, t, (7 * t + 4) % 16, "Condition", conditions[(t + 3) % 6]);
        }

        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    int playingPattern (const juce::MemoryBlock& state)
    {
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        for (const auto& child : tree)
            if (child.hasType ("PARAM") && child["id"].toString() == "PATTERN")
                return (int) child["value"];
        return 0;
    }
}

namespace
{
    /** Runs sabro-midi on a state file and reads back the notes it wrote. */
    std::vector<Note> exportedNotes (const juce::File& stateFile, const juce::StringArray& options)
    {
        const juce::TemporaryFile exportFile (".mid");
        juce::StringArray command { SABRO_MIDI_TOOL, "--preset", stateFile.getFullPathName(), "--out", exportFile.getFile().getFullPathName() };
        command.addArray (options);

        juce::ChildProcess exporter;
        EXPECT_TRUE (exporter.start (command));
        const auto output = exporter.readAllProcessOutput();
        exporter.waitForProcessToFinish (60000);
        EXPECT_EQ (exporter.getExitCode(), 0u) << output;

        juce::FileInputStream in (exportFile.getFile());
        juce::MidiFile file;
        EXPECT_TRUE (file.readFrom (in));
        juce::MidiMessageSequence exported;
        for (int t = 1; t < file.getNumTracks(); ++t)
            exported.addSequence (*file.getTrack (t), 0.0);
        exported.sort();
        return pairNotes (
            exported, [] (double tick) { return (juce::int64) tick; }, [] (double ticks) { return (juce::int64) ticks; });
    }

    std::vector<Note> notesStartingIn (const std::vector<Note>& notes, juce::int64 fromTick, juce::int64 toTick, juce::int64 shift = 0)
    {
        std::vector<Note> inside;
        for (auto note : notes)
        {
            if (note.on < fromTick || note.on >= toTick)
                continue;

            note.on += shift;
            note.off += shift;
            inside.push_back (note);
        }
        return inside;
    }
}

TEST (HitMidiOutVst3, EightBarsOfFactoryKitsWithRollsAndConditionsAreSentAsTheExportWritesThem)
{
    struct Case
    {
        const char* kit;
        bool generalMidi;
        double bpm;
        int blockSize;
    };
    const Case cases[] { { "QK808", false, 120.0, 512 }, { "House", true, 124.0, 256 }, { "Trance lead", false, 138.0, 1024 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kit);
        juce::String error;
        auto plugin = HostedPlugin::load (moduleUnderTest(), sampleRate, c.blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        const auto program = OfflineRender::findProgram (*plugin, c.kit);
        ASSERT_GE (program, 0);
        plugin->setCurrentProgram (program);
        const auto kit = HostedPlugin::componentState (*plugin);
        const auto pattern = playingPattern (kit);
        const auto state = withRollsAndConditions (kit, pattern, c.generalMidi);

        const juce::TemporaryFile stateFile (".bin");
        ASSERT_TRUE (stateFile.getFile().replaceWithData (state.getData(), state.getSize()));

        // The export of the same state, its pattern over the same bars.
        const auto expected = exportedNotes (stateFile.getFile(), { "--pattern", juce::String::charToString ((juce::juce_wchar) ('A' + pattern)), "--bars",
                                                                    juce::String (bars) });

        // The same state played by the VST3 from the song's start, its event output read.
        HostedPlugin::setComponentState (*plugin, state);
        OfflineRender::Settings settings;
        settings.sampleRate = sampleRate;
        settings.blockSize = c.blockSize;
        settings.bpm = c.bpm;
        settings.bars = bars;
        const auto result = OfflineRender::render (*plugin, settings);
        ASSERT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();

        // A sample's tick is the nearest one to its song position; a length in samples
        // is as many ticks at the tempo.
        const auto ticksPerSample = c.bpm / 60.0 / sampleRate * ticksPerQuarterNote;
        const auto toTicks = [ticksPerSample] (double samples) { return (juce::int64) std::lround (samples * ticksPerSample); };
        const auto sent = pairNotes (result.midiOut, toTicks, toTicks);

        // Every hit of the bars went out: notes that start after the last bar are none of the export's.
        std::vector<Note> inBars;
        std::copy_if (sent.begin(), sent.end(), std::back_inserter (inBars),
                      [] (const Note& n) { return n.on < (juce::int64) bars * 4 * ticksPerQuarterNote; });

        EXPECT_GT (expected.size(), 200u);
        ASSERT_EQ (inBars.size(), expected.size());
        for (size_t n = 0; n < expected.size(); ++n)
            ASSERT_EQ (inBars[n], expected[n]) << "note " << n;
    }
}

TEST (HitMidiOutVst3, AChainedKitPlaysInEachBarThePatternItsChainGivesAndFromAMiddleBarThatStretch)
{
    // QK808 with the chain A2 B1 C1 and no skip in those patterns, its hits sent as MIDI.
    // At 240 BPM: the module tells its host of each change of "PATTERN" from its
    // message thread, and the host hands that value back to it in a later block. This
    // offline render reaches the next bar line long before then, so each value comes
    // back after the chain has moved on, and must not take the chain back.
    constexpr int chainedBars = 8, ticksPerBar = 4 * ticksPerQuarterNote;
    static constexpr double bpm = 240.0;
    juce::String error;
    auto plugin = HostedPlugin::load (moduleUnderTest(), sampleRate, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setCurrentProgram (OfflineRender::findProgram (*plugin, "QK808"));

    const auto kit = HostedPlugin::componentState (*plugin);
    auto tree = juce::ValueTree::readFromData (kit.getData(), kit.getSize());
    auto misc = tree.getOrCreateChildWithName ("miscData", nullptr);
    misc.setProperty ("midiSendHits", "on", nullptr);
    for (int pattern = 0; pattern < 3; ++pattern)
        for (int t = 0; t < 6; ++t)
            for (int s = 0; s < 16; ++s)
                setStep (misc, pattern, t, s, "Skip", 0.0);

    juce::ValueTree chain ("chain", { { "on", 1 } });
    for (const auto& [letter, length] : { std::pair { "A", 2 }, { "B", 1 }, { "C", 1 } })
        chain.appendChild (juce::ValueTree ("entry", { { "pattern", letter }, { "bars", length } }), nullptr);
    misc.appendChild (chain, nullptr);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    const auto state = stream.getMemoryBlock();
    const juce::TemporaryFile stateFile (".bin");
    ASSERT_TRUE (stateFile.getFile().replaceWithData (state.getData(), state.getSize()));

    const auto renderFrom = [&] (int firstBar, int numBars) {
        HostedPlugin::setComponentState (*plugin, state);
        OfflineRender::Settings settings;
        settings.sampleRate = sampleRate;
        settings.bpm = bpm;
        settings.bars = numBars;
        settings.startPpq = firstBar * 4.0;
        const auto result = OfflineRender::render (*plugin, settings);
        EXPECT_TRUE (result.status.wasOk()) << result.status.getErrorMessage();

        // Ticks of the song from the render's first bar.
        const auto toTicks = [] (double samples) { return (juce::int64) std::lround (samples * bpm / 60.0 / sampleRate * ticksPerQuarterNote); };
        const auto notes = pairNotes (result.midiOut, toTicks, toTicks);
        return notesStartingIn (notes, 0, (juce::int64) numBars * ticksPerBar, (juce::int64) firstBar * ticksPerBar);
    };

    const auto whole = renderFrom (0, chainedBars);

    // Bar for bar, the notes of the pattern the chain gives (each pattern's passes
    // counted from the song's start, as its export over the same bars has them).
    std::map<char, std::vector<Note>> patternSongs;
    for (const auto letter : { 'A', 'B', 'C' })
        patternSongs[letter] = exportedNotes (stateFile.getFile(), { "--pattern", juce::String::charToString (letter), "--bars", juce::String (chainedBars) });

    const char chainOfBar[] { 'A', 'A', 'B', 'C', 'A', 'A', 'B', 'C' };
    for (int bar = 0; bar < chainedBars; ++bar)
    {
        SCOPED_TRACE ("bar " + std::to_string (bar));
        const auto expected = notesStartingIn (patternSongs[chainOfBar[bar]], bar * ticksPerBar, (bar + 1) * ticksPerBar);
        EXPECT_FALSE (expected.empty());
        EXPECT_EQ (notesStartingIn (whole, bar * ticksPerBar, (bar + 1) * ticksPerBar), expected);
    }

    // The export of the chain is its first pass, and the second is the same.
    const auto exportedChain = exportedNotes (stateFile.getFile(), { "--chain" });
    EXPECT_EQ (notesStartingIn (whole, 0, 4 * ticksPerBar), exportedChain);
    EXPECT_EQ (notesStartingIn (whole, 4 * ticksPerBar, 8 * ticksPerBar, -4 * ticksPerBar), exportedChain);

    // sabro-host render --chain plays the chain once through: four bars (at its own
    // 120 BPM), then the tail;
    // switched off, the chain would not play, and the render is refused.
    {
        const juce::TemporaryFile wav (".wav");
        juce::ChildProcess renderer;
        ASSERT_TRUE (renderer.start (juce::StringArray { SABRO_HOST_TOOL, "render", "--chain", "--preset", stateFile.getFile().getFullPathName(),
                                                         "--module", moduleUnderTest().getFullPathName(), "--out", wav.getFile().getFullPathName() }));
        const auto output = renderer.readAllProcessOutput();
        renderer.waitForProcessToFinish (60000);
        ASSERT_EQ (renderer.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("4 bars of 4/4 from PPQ 0")) << output;
        EXPECT_TRUE (output.contains ("Samples:     432000 (384000 playing")) << output;

        chain.setProperty ("on", 0, nullptr);
        juce::MemoryOutputStream off;
        tree.writeToStream (off);
        const juce::TemporaryFile offFile (".bin");
        ASSERT_TRUE (offFile.getFile().replaceWithData (off.getData(), off.getDataSize()));

        juce::ChildProcess refused;
        ASSERT_TRUE (refused.start (juce::StringArray { SABRO_HOST_TOOL, "render", "--chain", "--preset", offFile.getFile().getFullPathName(), "--out",
                                                        wav.getFile().getFullPathName() }));
        const auto message = refused.readAllProcessOutput();
        refused.waitForProcessToFinish (60000);
        EXPECT_EQ (refused.getExitCode(), 2u) << message;
        EXPECT_TRUE (message.contains ("is switched off, so it would not play")) << message;
    }

    // Started at bar 3 (C), and at bar 5 (in A's second bar): that stretch of the whole.
    for (const auto firstBar : { 3, 5 })
    {
        SCOPED_TRACE ("from bar " + std::to_string (firstBar));
        EXPECT_EQ (renderFrom (firstBar, chainedBars - firstBar), notesStartingIn (whole, firstBar * ticksPerBar, chainedBars * ticksPerBar));
    }
}
