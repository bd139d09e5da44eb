// Pattern changes from MIDI: notes 36..51 on the chosen channel select patterns
// A..P, at the next bar line of the host's song position or at once, to the sample.

#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double samplesPerQuarter = 24000.0; // 120 BPM
    constexpr int blockSize = 500;                // 48 blocks a quarter note, 192 a bar

    /** A processor whose pattern A is silent and whose pattern B plays track 1 on every
        step, so the first hit of track 1 shows when pattern B took over. Speed 7 ("x4")
        puts a step on every bar line; speed 10 ("x12") puts one every 2000 samples,
        between pattern A's own sixteenths. */
    struct PatternChangeRig
    {
        PatternChangeRig (int channel, bool atOnce, int speedOfB = 7)
        {
            p.setCurrentProgram (3); // Blank Slate: every pattern silent
            runBlock (p);

            const auto& bank = p.getPatternModel().getBank();
            bank.mask (1, 0).setValue (1.0f);
            bank.speed (1, 0).setValue ((float) (speedOfB - 1) / 9.0f);
            bank.length (1, 0).setValue (1.0f); // 16 steps

            const auto& settings = p.getSettings();
            auto& edits = p.getEdits();
            edits.setValue (ModelValue::host (settings.getPatternChannelSetting()), settings.normalisedChannel (channel));
            edits.setValue (ModelValue::host (settings.getChangeAtOnceSetting()), atOnce ? 1.0f : 0.0f);

            p.setPlayHead (&playHead);
            p.prepareToPlay (sampleRate, blockSize);
        }

        ~PatternChangeRig() { p.setPlayHead (nullptr); }

        /** Plays the block at song position blockIndex x blockSize samples, with MIDI. */
        void play (int blockIndex, const juce::MidiBuffer& midi = {})
        {
            playHead.ppq = blockIndex * blockSize / samplesPerQuarter;
            juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
            auto events = midi;
            p.processBlock (buffer, events);
            p.getPatternModel().deliverPendingParameterChanges();

            // Aux 1 is channel 2: voice 1 alone.
            aux1.insert (aux1.end(), buffer.getReadPointer (2), buffer.getReadPointer (2) + blockSize);
        }

        static juce::MidiBuffer note (int channel, int note, int sample)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), sample);
            return midi;
        }

        /** The output sample where voice 1 first sounds, or -1. */
        juce::int64 firstHit() const
        {
            for (size_t i = 0; i < aux1.size(); ++i)
                if (aux1[i] != 0.0f)
                    return (juce::int64) i;
            return -1;
        }

        int selected() { return (int) plain (p, ParameterIds::pattern); }

        ORBDrumAudioProcessor p;
        TestPlayHead playHead;
        std::vector<float> aux1;
    };
}

TEST (MidiPatternChange, AtOnceSwitchesAtTheNotesOwnSample)
{
    PatternChangeRig rig (9, true, 10);

    // Pattern B's step 8 opens its window at sample 14001 (its step length of 1/12 is a
    // float a little over 1/12) and keeps it open for 24 samples: a switch at sample
    // 14005 fires it right there, a sample later would fire one later. Pattern A's
    // sixteenths have no window open there, so nothing has been spent on them.
    const auto noteAt = 14005;
    for (int b = 0; b * blockSize <= noteAt + 2 * blockSize; ++b)
    {
        const auto inThisBlock = noteAt - b * blockSize;
        rig.play (b, juce::isPositiveAndBelow (inThisBlock, blockSize) ? PatternChangeRig::note (9, 37, inThisBlock) : juce::MidiBuffer());
    }

    EXPECT_EQ (rig.firstHit(), noteAt);
    EXPECT_EQ (rig.p.getPatternModel().getMirroredPattern(), 1);
    EXPECT_EQ (rig.selected(), 1) << "\"PATTERN\" follows, so the host and the window show the pattern that plays";
}

TEST (MidiPatternChange, AtTheNextBarLineAcrossBlocks)
{
    PatternChangeRig rig (16, false);

    // A note in the first bar; the second bar starts at sample 96000.
    for (int b = 0; b < 192 + 4; ++b)
    {
        rig.play (b, b == 6 ? PatternChangeRig::note (16, 37, 123) : juce::MidiBuffer());

        if (b < 192)
        {
            EXPECT_EQ (rig.selected(), 0) << "block " << b;
        }
    }

    EXPECT_EQ (rig.firstHit(), 96000);
    EXPECT_EQ (rig.selected(), 1);
}

TEST (MidiPatternChange, AtTheBarLineWhereTheHostLoopsBackTo)
{
    PatternChangeRig rig (7, false);

    // The host loops from 7.5 quarter notes back to 4 (a bar line); the note comes in
    // the looped bar, so the change waits for the loop's start, not for bar 3.
    const auto loopStart = 192, loopEnd = 360; // blocks at 4.0 and 7.5 quarter notes
    int position = 0, played = 0, changedAt = -1;

    while (played < loopEnd + 40)
    {
        rig.play (position, position == 254 ? PatternChangeRig::note (7, 37, 200) : juce::MidiBuffer());
        if (changedAt < 0 && rig.selected() == 1)
            changedAt = played;

        ++played;
        position = position + 1 == loopEnd ? loopStart : position + 1;
    }

    EXPECT_EQ (changedAt, loopEnd) << "the first block after the jump back";
    EXPECT_EQ (rig.firstHit(), (juce::int64) loopEnd * blockSize);
}

TEST (MidiPatternChange, OnlyItsChannelAndItsSixteenNotes)
{
    struct Case
    {
        int channel, note;
        bool selects;
    };
    for (const auto& c : { Case { 9, 36, true }, Case { 9, 51, true }, Case { 9, 35, false }, Case { 9, 52, false },
                           Case { 10, 40, false }, Case { 1, 40, false } })
    {
        PatternChangeRig rig (9, true);
        rig.play (0, PatternChangeRig::note (c.channel, c.note, 10));
        EXPECT_EQ (rig.p.getPatternModel().getMirroredPattern(), c.selects ? c.note - 36 : 0) << c.channel << " " << c.note;
    }

    // Off (the default): channel 9 is ignored like every channel above 6.
    PatternChangeRig off (0, true);
    off.play (0, PatternChangeRig::note (9, 40, 10));
    EXPECT_EQ (off.p.getPatternModel().getMirroredPattern(), 0);
}

TEST (MidiPatternChange, SettingsAreSavedOnlyWhenSetAndUndoable)
{
    ORBDrumAudioProcessor p;
    const auto defaults = saveState (p);
    const auto& settings = p.getSettings();
    auto& edits = p.getEdits();

    edits.setValue (ModelValue::host (settings.getPatternChannelSetting()), settings.normalisedChannel (12));
    edits.setValue (ModelValue::host (settings.getChangeAtOnceSetting()), 1.0f);
    edits.setValue (ModelValue::host (settings.getGeneralMidiExportSetting()), 1.0f);
    edits.setValue (ModelValue::host (settings.getGeneralMidiVoicesSetting()), 1.0f);

    const auto saved = saveState (p);
    const auto miscData = juce::ValueTree::readFromData (saved.getData(), saved.getSize()).getChildWithName ("miscData");
    EXPECT_EQ ((int) miscData["midiPatternChannel"], 12);
    EXPECT_EQ (miscData["midiPatternChange"].toString(), "now");
    EXPECT_EQ (miscData["midiExportNotes"].toString(), "gm");
    EXPECT_EQ (miscData["midiVoiceNotes"].toString(), "gm");

    ORBDrumAudioProcessor restored;
    restoreState (restored, saved);
    EXPECT_EQ (restored.getSettings().getPatternChannel(), 12);
    EXPECT_TRUE (restored.getSettings().changesAtOnce());
    EXPECT_TRUE (restored.getSettings().exportsGeneralMidiDrums());
    EXPECT_TRUE (restored.getSettings().voicesPlayFromGeneralMidiDrums());

    // A state without them (every older state) sets the defaults.
    restoreState (restored, defaults);
    EXPECT_EQ (restored.getSettings().getPatternChannel(), 0);
    EXPECT_FALSE (restored.getSettings().changesAtOnce());
    EXPECT_FALSE (restored.getSettings().voicesPlayFromGeneralMidiDrums());

    while (edits.undo())
    {
    }
    EXPECT_TRUE (saveState (p) == defaults) << "back at the defaults, nothing of them is saved";
}

TEST (MidiPatternChange, ARestoreRightAfterAChangeFromMidiBringsTheStatesPattern)
{
    // The audio thread has chosen pattern B from MIDI, and the message thread has not
    // yet told anyone; a state with pattern A selected is restored just then.
    PatternChangeRig rig (9, true);
    const auto saved = saveState (rig.p);
    const auto selected = [&rig] { return integer (rig.p.getPatternModel().getSelectedPatternParameter()); };
    ASSERT_EQ (selected(), 0);

    juce::AudioBuffer<float> buffer (rig.p.getTotalNumOutputChannels(), blockSize);
    auto midi = PatternChangeRig::note (9, 37, 0);
    rig.p.processBlock (buffer, midi);
    ASSERT_EQ (selected(), 1);

    restoreState (rig.p, saved);
    EXPECT_EQ (selected(), 0);

    runBlock (rig.p);
    EXPECT_EQ (rig.p.getPatternModel().getMirroredPattern(), 0);
}

namespace
{
    /** A processor playing at 120 BPM with its pattern channel on 9, for the fill note. */
    struct FillNoteRig
    {
        FillNoteRig()
        {
            setPatternChannel (9);
            p.setPlayHead (&playHead);
            p.prepareToPlay (sampleRate, blockSize);
            play();
        }

        ~FillNoteRig() { p.setPlayHead (nullptr); }

        void setPatternChannel (int channel)
        {
            const auto& settings = p.getSettings();
            p.getEdits().setValue (ModelValue::host (settings.getPatternChannelSetting()), channel == 0 ? 0.0f : settings.normalisedChannel (channel));
        }

        void play (juce::MidiBuffer midi = {})
        {
            juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
            p.processBlock (buffer, midi);
            p.getPatternModel().deliverPendingParameterChanges();
            if (playHead.playing)
                playHead.advance (blockSize, sampleRate);
        }

        static juce::MidiBuffer message (const juce::MidiMessage& m)
        {
            juce::MidiBuffer midi;
            midi.addEvent (m, 10);
            return midi;
        }

        const FillSwitch& fill() { return p.getEngine().getFillSwitch(); }

        ORBDrumAudioProcessor p;
        TestPlayHead playHead;
    };
}

TEST (FillNote, EndsWhereItsNoteOffMayNeverComeAndTheWindowsFillStays)
{
    // E2 is held on the pattern channel; then something happens after which no note-off
    // for it can be counted on. The fill the note holds ends; one latched in the window
    // is the user's and stays, as does one held there with the mouse.
    using Rig = FillNoteRig;
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> then;
        bool noteStillHolds;
    };

    const auto controller = [] (int channel, int number) {
        return [channel, number] (Rig& rig) { rig.play (Rig::message (juce::MidiMessage::controllerEvent (channel, number, 0))); };
    };

    const Case cases[] {
        { "its own note-off", [] (Rig& rig) { rig.play (Rig::message (juce::MidiMessage::noteOff (9, FillSwitch::midiNote))); }, false },
        { "All Notes Off on the pattern channel", controller (9, 123), false },
        { "All Sound Off on the pattern channel", controller (9, 120), false },
        { "Omni Off on the pattern channel", controller (9, 124), false },
        { "Omni On on the pattern channel", controller (9, 125), false },
        { "Mono On on the pattern channel", controller (9, 126), false },
        { "Poly On on the pattern channel", controller (9, 127), false },
        { "All Notes Off on a voice's channel", controller (1, 123), true },
        { "All Notes Off on another channel above the voices", controller (10, 123), true },
        { "Reset All Controllers on the pattern channel", controller (9, 121), true },
        { "the sustain pedal on the pattern channel", controller (9, 64), true },
        { "the pattern channel changed", [] (Rig& rig) { rig.setPatternChannel (12); rig.play(); }, false },
        { "the pattern channel switched off", [] (Rig& rig) { rig.setPatternChannel (0); rig.play(); }, false },
        { "the pattern channel changed, then E2 on the new one",
          [] (Rig& rig) {
              rig.setPatternChannel (12);
              rig.play (Rig::message (juce::MidiMessage::noteOn (12, FillSwitch::midiNote, (juce::uint8) 100)));
          },
          true },
        { "the transport stopped",
          [] (Rig& rig) {
              rig.playHead.playing = false;
              rig.play();
          },
          false },
        { "the transport stopped, E2 played again in its first stopped block, then playing again",
          [] (Rig& rig) {
              // The stop comes at the block's start, before the note in the block: the
              // note played while stopped holds fill into the next play.
              rig.playHead.playing = false;
              rig.play (Rig::message (juce::MidiMessage::noteOn (9, FillSwitch::midiNote, (juce::uint8) 100)));
              rig.playHead.playing = true;
              rig.play();
          },
          true },
        { "the host restored a state with the same pattern channel",
          [] (Rig& rig) {
              const auto saved = saveState (rig.p);
              rig.p.setStateInformation (saved.getData(), (int) saved.getSize());
              rig.play();
          },
          false },
        { "the host changed the program",
          [] (Rig& rig) {
              rig.p.setCurrentProgram (2);
              rig.play();
          },
          false },
        { "a pattern switch", [] (Rig& rig) { rig.p.getEdits().selectPattern (4); rig.play(); }, true },
        { "a block without events", [] (Rig& rig) { rig.play(); }, true },
    };

    for (const auto& c : cases)
    {
        for (const auto windowFill : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (windowFill ? ", fill also latched in the window" : ""));
            Rig rig;
            rig.play (Rig::message (juce::MidiMessage::noteOn (9, FillSwitch::midiNote, (juce::uint8) 100)));
            ASSERT_TRUE (rig.fill().isOnFromMidi());
            rig.p.getEngine().getFillSwitch().setLatched (windowFill);

            c.then (rig);
            EXPECT_EQ (rig.fill().isOnFromMidi(), c.noteStillHolds);
            EXPECT_EQ (rig.fill().isLatched(), windowFill);
            EXPECT_EQ (rig.fill().isOn(), c.noteStillHolds || windowFill);
        }
    }

    // A fill held down with the mouse is not the note's either.
    Rig rig;
    rig.p.getEngine().getFillSwitch().setHeld (true);
    controller (9, 123) (rig);
    rig.setPatternChannel (0);
    rig.playHead.playing = false;
    rig.play();
    EXPECT_TRUE (rig.fill().isHeld());
    EXPECT_TRUE (rig.fill().isOn());
}

TEST (MidiPatternChange, VoicesPlayedFromTheDrumsKeepTheirTuningAndChannel10StaysThePatternsWhereItSelectsThem)
{
    // A drum's note names its voice and leaves it at its own tuning: the snare's note
    // on channel 10 sounds as a note on channel 2 does where notes keep the tuning.
    const auto voice2 = [] (bool fromDrums, int channel, int note) {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (3); // Blank Slate: the sequencer plays nothing
        auto& edits = p.getEdits();
        const auto& settings = p.getSettings();
        edits.setValue (ModelValue::host (settings.getGeneralMidiVoicesSetting()), fromDrums ? 1.0f : 0.0f);
        edits.setValue (ModelValue::host (settings.getOwnTuningSetting()), 1.0f);
        p.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
        auto midi = PatternChangeRig::note (channel, note, 0);
        p.processBlock (buffer, midi);
        return std::vector<float> (buffer.getReadPointer (4), buffer.getReadPointer (4) + blockSize); // Aux 2
    };

    const auto snare = voice2 (true, 10, 38);
    EXPECT_TRUE (std::any_of (snare.begin(), snare.end(), [] (float x) { return x != 0.0f; }));
    EXPECT_EQ (snare, voice2 (false, 2, 60));

    // A state that has both on channel 10 (the window never lets it happen): the
    // pattern changes keep the channel, and the drums' notes select patterns.
    PatternChangeRig rig (10, true);
    rig.p.getEdits().setValue (ModelValue::host (rig.p.getSettings().getGeneralMidiVoicesSetting()), 1.0f);
    rig.play (0, PatternChangeRig::note (10, 37, 0)); // voice 6's clap is 39; 37 selects B
    EXPECT_EQ (rig.p.getPatternModel().getMirroredPattern(), 1);
    rig.play (1, PatternChangeRig::note (10, 38, 0));
    EXPECT_EQ (rig.p.getPatternModel().getMirroredPattern(), 2);
}
