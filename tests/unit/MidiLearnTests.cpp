// MIDI learn: a controller learnt by a knob, the swing, a track's speed or a voice's
// filter and drive moves it
// over its whole range from the controller's own sample, one controller one control,
// saved with the state and kept by the instance across programs, presets and undo.

#include "host/OnsetDetector.h"
#include "support/ProcessorRunner.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ORB;

using namespace TestHost;

namespace
{
    juce::MidiBuffer controller (int channel, int number, int value, int sample = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), sample);
        return midi;
    }

    /** One block with the given MIDI, and no message thread after it. */
    void block (ORBDrumAudioProcessor& p, juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 64);
        p.processBlock (buffer, midi);
    }

    /** Learns a controller as the window's menu does: the next message moves the control. */
    void learn (ORBDrumAudioProcessor& p, int control, int channel, int number, int value = 64)
    {
        p.getMidiLearn().learn (control);
        block (p, controller (channel, number, value));
        p.getMidiLearn().followAudioThread();
    }

    /** The object a control moves now: its host parameter, or the selected pattern's swing. */
    juce::RangedAudioParameter& objectOf (ORBDrumAudioProcessor& p, int control)
    {
        if (control == MidiLearn::swingControl)
            return p.getPatternModel().getBank().swing (p.getPatternModel().getSelectedPattern());

        if (control >= MidiLearn::firstCharacterControl)
        {
            const auto index = control - MidiLearn::firstCharacterControl;
            return *p.getValueTreeState().getParameter (ParameterIds::voice (index / CharacterParams::count + 1,
                                                                             static_cast<CharacterParam> (index % CharacterParams::count)));
        }

        if (control >= MidiLearn::speedControl (0))
            return p.getPatternModel().liveParameter (control - MidiLearn::speedControl (0), ModelValue::TrackValue::speed);

        const auto voice = control / VoiceParams::numKnobs;
        return *p.getValueTreeState().getParameter (ParameterIds::voice (voice + 1, static_cast<VoiceParam> (control % VoiceParams::numKnobs)));
    }

    /** Where a controller's value puts an object: the value over the normalised range,
        snapped as the object's range snaps it. */
    float movedTo (const juce::RangedAudioParameter& object, int value)
    {
        return object.convertTo0to1 (object.convertFrom0to1 ((float) value / 127.0f));
    }

    using Controller = MidiLearn::Controller;
}

TEST (MidiLearn, ALearntControllerMovesItsControlOverTheWholeRangeAtOnce)
{
    struct Case
    {
        const char* what;
        int control, channel, number;
    };
    const Case cases[] {
        { "a knob", MidiLearn::knobControl (0, VoiceParam::level), 1, 74 },
        { "a knob of a logarithmic range", MidiLearn::knobControl (4, VoiceParam::frequencyStart), 16, 0 },
        { "the last knob", MidiLearn::knobControl (5, VoiceParam::release2), 3, 119 },
        { "the swing", MidiLearn::swingControl, 10, 1 },
        { "a track's speed, on the pattern channel", MidiLearn::speedControl (3), 9, 21 },
        { "a filter mode, a choice of four", MidiLearn::characterControl (0, CharacterParam::filterMode), 1, 70 },
        { "a cutoff, an exponential range", MidiLearn::characterControl (2, CharacterParam::cutoff), 2, 74 },
        { "a bipolar envelope amount", MidiLearn::characterControl (3, CharacterParam::envelopeAmount), 1, 71 },
        { "the last voice's drive, the last control", MidiLearn::characterControl (5, CharacterParam::drive), 16, 118 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor p;
        p.getEdits().setValue (ModelValue::host (p.getSettings().getPatternChannelSetting()), p.getSettings().normalisedChannel (9));
        runBlock (p);

        learn (p, c.control, c.channel, c.number);
        ASSERT_EQ (p.getMidiLearn().controllerOf (c.control), (Controller { c.channel, c.number }));

        // Each value moves the control at once, before the message thread has run: 0 and
        // 127 are the ends of its range, as the host's automation would set them.
        auto& object = objectOf (p, c.control);
        for (const auto value : { 0, 127, 1, 100 })
        {
            block (p, controller (c.channel, c.number, value));
            EXPECT_EQ (object.getValue(), movedTo (object, value)) << "value " << value;
        }

        // Another channel, or another controller, is not it; nor does it select a pattern.
        block (p, controller (c.channel % 16 + 1, c.number, 0));
        block (p, controller (c.channel, (c.number + 1) % 120, 0));
        EXPECT_EQ (object.getValue(), movedTo (object, 100));
        EXPECT_EQ (p.getPatternModel().getSelectedPattern(), 0);
    }
}

TEST (MidiLearn, TheNextHitPlaysWhatTheControllerSet)
{
    // Voice 1's level learnt on CC 7, then turned to 0 halfway through a block in the
    // first bar at 120 BPM: the kick sounds as before until then, its next hit and every
    // one after it are silent, and the other voices play on. Nothing of the message
    // thread runs in between.
    ORBDrumAudioProcessor p, reference;
    learn (p, MidiLearn::knobControl (0, VoiceParam::level), 1, 7, 127);
    setPlain (reference, "VOICE1 LEVEL", 1.0f);
    block (reference, controller (1, 7, 127));

    ProcessorRunner played (p, 48000.0, 480), heard (reference, 48000.0, 480);
    played.play (100);
    heard.play (100);
    played.play (1, controller (1, 7, 0, 240));
    heard.play (1);
    played.play (99);
    heard.play (99);

    const auto& kick = played.channel (2);
    const auto atController = 100 * 480 + 240;
    EXPECT_TRUE (std::equal (kick.begin(), kick.begin() + atController, heard.channel (2).begin())) << "until the controller, as before";

    juce::AudioBuffer<float> referenceKick (1, (int) heard.channel (2).size());
    referenceKick.copyFrom (0, 0, heard.channel (2).data(), referenceKick.getNumSamples());
    const auto hits = OnsetDetector().detect (referenceKick, 48000.0);
    const auto next = std::find_if (hits.begin(), hits.end(), [&] (int hit) { return hit >= atController; });
    ASSERT_NE (next, hits.end()) << "the kick plays after the controller";

    EXPECT_EQ (ProcessorRunner::firstSoundingSample (kick, (size_t) *next), -1) << "no hit from the controller on sounds";
    EXPECT_EQ (played.channel (4), heard.channel (4)) << "voice 2 is not moved";
}

TEST (MidiLearn, ALearntFilterOrDriveSoundsAsTheHostWouldSetIt)
{
    // Voice 1's drive and voice 2's cutoff turned by their controllers before the song
    // plays: every hit sounds as the same values set by the host, and not as before.
    struct Case
    {
        const char* what;
        CharacterParam parameter;
        int voice, value;
        float plain;
    };
    const Case cases[] {
        { "voice 1's drive fully up", CharacterParam::drive, 0, 127, 1.0f },
        { "voice 2's filter mode to high-pass", CharacterParam::filterMode, 1, 127, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor learnt, set, untouched;
        const auto control = MidiLearn::characterControl (c.voice, c.parameter);
        learn (learnt, control, 1, 20, c.value);
        setPlain (set, ParameterIds::voice (c.voice + 1, c.parameter), c.plain);
        ASSERT_EQ (objectOf (learnt, control).getValue(), objectOf (set, control).getValue());

        ProcessorRunner played (learnt, 48000.0, 480), heard (set, 48000.0, 480), before (untouched, 48000.0, 480);
        for (auto* runner : { &played, &heard, &before })
            runner->play (100);

        const auto bus = 2 + 2 * c.voice;
        EXPECT_EQ (played.channel (bus), heard.channel (bus));
        EXPECT_NE (played.channel (bus), before.channel (bus)) << "the value changes the voice's sound";
    }
}

TEST (MidiLearn, OneControllerMovesOneControl)
{
    ORBDrumAudioProcessor p;
    auto& learnt = p.getMidiLearn();
    const auto level = MidiLearn::knobControl (0, VoiceParam::level);
    const auto pan = MidiLearn::knobControl (1, VoiceParam::pan);

    // A controller learnt by another control leaves the first.
    learn (p, level, 1, 74);
    learn (p, pan, 1, 74);
    EXPECT_FALSE (learnt.controllerOf (level).has_value());
    EXPECT_EQ (learnt.controllerOf (pan), (Controller { 1, 74 }));

    const auto levelBefore = objectOf (p, level).getValue();
    block (p, controller (1, 74, 0));
    EXPECT_EQ (objectOf (p, pan).getValue(), 0.0f);
    EXPECT_EQ (objectOf (p, level).getValue(), levelBefore);

    // A control that learns another controller follows that one alone.
    learn (p, pan, 2, 10, 30);
    EXPECT_EQ (learnt.controllerOf (pan), (Controller { 2, 10 }));
    block (p, controller (1, 74, 127));
    EXPECT_EQ (objectOf (p, pan).getValue(), movedTo (objectOf (p, pan), 30));

    // While it waits, the first controller that arrives is the one it learns, even one
    // that moves another control; later ones move what they moved before.
    learn (p, level, 5, 5);
    learnt.learn (pan);
    block (p, controller (3, 3, 127));
    block (p, controller (5, 5, 0));
    EXPECT_EQ (objectOf (p, level).getValue(), 0.0f);
    learnt.followAudioThread();
    EXPECT_EQ (learnt.controllerOf (pan), (Controller { 3, 3 }));
    EXPECT_EQ (learnt.controllerOf (level), (Controller { 5, 5 }));
}

TEST (MidiLearn, WhatIsNeverLearntAndHowWaitingEnds)
{
    const auto level = MidiLearn::knobControl (2, VoiceParam::level);

    struct Case
    {
        const char* what;
        std::function<void (ORBDrumAudioProcessor&)> meanwhile; // while waiting, before CC 30 on channel 4
        bool learnsCC30;
    };
    const Case cases[] {
        { "the channel mode messages, which hosts send at a stop", [] (ORBDrumAudioProcessor& p) {
             for (int number = 120; number < 128; ++number)
                 block (p, controller (4, number, 0));
         },
          true },
        { "notes, pitch bend and aftertouch", [] (ORBDrumAudioProcessor& p) {
             juce::MidiBuffer midi;
             midi.addEvent (juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100), 0);
             midi.addEvent (juce::MidiMessage::pitchWheel (4, 0), 1);
             midi.addEvent (juce::MidiMessage::channelPressureChange (4, 90), 2);
             block (p, midi);
         },
          true },
        { "choosing the item again stops the waiting", [level] (ORBDrumAudioProcessor& p) { p.getMidiLearn().stopLearning (level); }, false },
        { "forgetting stops it too", [level] (ORBDrumAudioProcessor& p) { p.getMidiLearn().forget (level); }, false },
        { "another control's learning takes the waiting over", [] (ORBDrumAudioProcessor& p) {
             p.getMidiLearn().learn (MidiLearn::swingControl);
         },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor p;
        p.getMidiLearn().learn (level);
        c.meanwhile (p);
        block (p, controller (4, 30, 0));
        p.getMidiLearn().followAudioThread();

        EXPECT_EQ (p.getMidiLearn().controllerOf (level).has_value(), c.learnsCC30);
        EXPECT_EQ (p.getMidiLearn().isLearning (level), false);
        EXPECT_EQ (objectOf (p, level).getValue() == 0.0f, c.learnsCC30);
    }
}

TEST (MidiLearn, ForgettingEndsIt)
{
    ORBDrumAudioProcessor p;
    const auto speed = MidiLearn::speedControl (0);
    learn (p, speed, 1, 20, 0);
    const auto before = objectOf (p, speed).getValue();

    p.getMidiLearn().forget (speed);
    block (p, controller (1, 20, 127));
    EXPECT_FALSE (p.getMidiLearn().controllerOf (speed).has_value());
    EXPECT_EQ (objectOf (p, speed).getValue(), before);
}

TEST (MidiLearn, MappingsAreSavedAddedToTheStateAndComeBackWithTheHostsRestore)
{
    ORBDrumAudioProcessor p;
    const auto withoutMappings = saveState (p);
    const auto level = MidiLearn::knobControl (0, VoiceParam::level);
    const auto speed = MidiLearn::speedControl (5);
    const auto cutoff = MidiLearn::characterControl (2, CharacterParam::cutoff);

    learn (p, level, 1, 74);
    learn (p, MidiLearn::swingControl, 16, 119);
    learn (p, speed, 2, 0);
    learn (p, cutoff, 3, 71);
    const auto saved = saveState (p);

    const auto node = juce::ValueTree::readFromData (saved.getData(), saved.getSize()).getChildWithName ("miscData").getChildWithName ("midiLearn");
    ASSERT_EQ (node.getNumChildren(), 4);
    EXPECT_EQ (node.getChild (0)["control"].toString(), "VOICE1 LEVEL");
    EXPECT_EQ ((int) node.getChild (0)["channel"], 1);
    EXPECT_EQ ((int) node.getChild (0)["number"], 74);
    EXPECT_EQ (node.getChild (1)["control"].toString(), "swing");
    EXPECT_EQ (node.getChild (2)["control"].toString(), ParameterIds::track (6, Sequencer::speed.idSuffix));
    EXPECT_EQ (node.getChild (3)["control"].toString(), "VOICE3 FILTER CUTOFF");
    EXPECT_EQ ((int) node.getChild (3)["channel"], 3);
    EXPECT_EQ ((int) node.getChild (3)["number"], 71);

    // Reopened: the mappings play and the state saves again as it was.
    ORBDrumAudioProcessor reopened;
    restoreState (reopened, saved);
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (level), (Controller { 1, 74 }));
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (MidiLearn::swingControl), (Controller { 16, 119 }));
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (cutoff), (Controller { 3, 71 }));
    EXPECT_TRUE (saveState (reopened) == saved);
    block (reopened, controller (1, 74, 0));
    block (reopened, controller (3, 71, 127));
    EXPECT_EQ (objectOf (reopened, level).getValue(), 0.0f);
    EXPECT_EQ (objectOf (reopened, cutoff).getValue(), 1.0f);

    // They are the instance's, not the kit's, and no edit: programs, presets and their
    // undo keep them.
    reopened.setCurrentProgram (11);
    reopened.getEdits().loadState (programState (0, 0), "Taiko");
    reopened.getEdits().undo();
    reopened.getEdits().loadProgram (5);
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (level), (Controller { 1, 74 }));
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (speed), (Controller { 2, 0 }));
    EXPECT_EQ (reopened.getMidiLearn().controllerOf (cutoff), (Controller { 3, 71 }));

    // The host's restore of a state without them (every older one) leaves none, and a
    // state without them saves byte for byte as before.
    restoreState (reopened, withoutMappings);
    EXPECT_FALSE (reopened.getMidiLearn().controllerOf (level).has_value());
    EXPECT_TRUE (saveState (reopened) == withoutMappings);

    // With every mapping forgotten, nothing of them is saved: the state is the one with
    // them, less their node.
    for (const auto control : { level, (int) MidiLearn::swingControl, speed, cutoff })
        p.getMidiLearn().forget (control);
    auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    auto miscData = tree.getChildWithName ("miscData");
    miscData.removeChild (miscData.getChildWithName ("midiLearn"), nullptr);
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    EXPECT_TRUE (saveState (p) == stream.getMemoryBlock());
}

TEST (MidiLearn, DamagedMappingsInAStateAreNoMappings)
{
    ORBDrumAudioProcessor p;
    learn (p, MidiLearn::knobControl (0, VoiceParam::level), 1, 74);
    auto tree = juce::ValueTree::readFromData (saveState (p).getData(), saveState (p).getSize());
    auto node = tree.getChildWithName ("miscData").getChildWithName ("midiLearn");

    const auto add = [&node] (const juce::var& control, const juce::var& channel, const juce::var& number) {
        juce::ValueTree mapping ("controller");
        mapping.setProperty ("control", control, nullptr).setProperty ("channel", channel, nullptr).setProperty ("number", number, nullptr);
        node.appendChild (mapping, nullptr);
    };
    add ("VOICE1 PAN", 0, 10);          // no channel 0
    add ("VOICE1 RATIO", 17, 10);       // nor 17
    add ("VOICE1 WAVE", 1, 120);        // a mode message
    add ("VOICE1 FEEDBACK", 1, 10.5);   // no whole number
    add ("VOICE1 FEEDBACK", "one", 10); // no number at all
    add ("PATTERN", 1, 11);             // no control that learns
    add ("VOICE2 LEVEL", 1, 74);        // a later mapping of CC 74 takes it over
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);

    ORBDrumAudioProcessor restored;
    restoreState (restored, stream.getMemoryBlock());
    auto& learnt = restored.getMidiLearn();

    int mapped = 0;
    for (int c = 0; c < MidiLearn::numControls; ++c)
        mapped += learnt.controllerOf (c).has_value() ? 1 : 0;
    EXPECT_EQ (mapped, 1);
    EXPECT_EQ (learnt.controllerOf (MidiLearn::knobControl (1, VoiceParam::level)), (Controller { 1, 74 }));
}
