// Every message-thread operation that touches the patterns, with an audio block
// injected at each place where the operation hands something to the audio
// thread. Whatever the place, the result must be one that a block before or after
// the operation gives: no pattern stores another's values, no edit is lost, and
// once a block has run the live track values are the selected pattern's.

#include "support/InterleavingHarness.h"
#include "support/TestPlayHead.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

#include <set>

using namespace ORB;

using namespace TestHost;

namespace
{
    /** QK808 playing pattern F, with gates and a length of its own, so that the
        live values differ from every other pattern's. */
    juce::MemoryBlock startState()
    {
        ORBDrumAudioProcessor p;
        runBlock (p);
        p.getEdits().selectPattern (5);
        runBlock (p);
        p.getEdits().toggleStep (1, 3);
        p.getEdits().toggleStep (2, 9);
        p.getEdits().changeLength (3, -5);
        runBlock (p);
        return saveState (p);
    }

    int mirroredPattern (ORBDrumAudioProcessor& p)
    {
        return p.getPatternModel().getMirroredPattern();
    }

    std::vector<InterleavingHarness::Operation> operations (InterleavingHarness& harness)
    {
        const auto other = programState (11, 2);   // IDMHop, pattern C
        const auto another = programState (0, 12); // 1 Taiko, pattern M

        auto& out = harness.output;
        using P = ORBDrumAudioProcessor;

        return {
            { "host restores a state", {}, [other] (P& p) { p.setStateInformation (other.getData(), (int) other.getSize()); } },
            { "host changes the program", {}, [] (P& p) { p.setCurrentProgram (11); } },
            { "browser loads a preset", {}, [other] (P& p) { p.getEdits().loadState (other, "IDMHop"); } },
            { "undo of a preset load", [other] (P& p) { p.getEdits().loadState (other, "IDMHop"); }, [] (P& p) { p.getEdits().undo(); } },
            { "redo of a preset load", [another] (P& p) { p.getEdits().loadState (another, "Taiko"); p.getEdits().undo(); },
              [] (P& p) { p.getEdits().redo(); } },
            { "paste into the playing pattern", [] (P& p) { p.getEdits().copyPattern (0); },
              [] (P& p) { p.getEdits().pastePattern (mirroredPattern (p)); } },
            { "paste into another pattern", [] (P& p) { p.getEdits().copyPattern (5); }, [] (P& p) { p.getEdits().pastePattern (1); } },
            { "clear the playing pattern", {}, [] (P& p) { p.getEdits().clearPattern (mirroredPattern (p)); } },
            { "select a pattern", {}, [] (P& p) { p.getEdits().selectPattern (9); } },
            { "select a pattern, then click a step and a length", {}, [] (P& p) {
                 p.getEdits().selectPattern (9);
                 p.getEdits().toggleStep (0, 3);
                 p.getEdits().changeLength (2, -1);
             } },
            { "undo of a pattern selection", [] (P& p) { p.getEdits().selectPattern (9); }, [] (P& p) { p.getEdits().undo(); } },
            { "host automates the pattern", {}, [] (P& p) { setPlain (p, ParameterIds::pattern, 3.0f); } },
            { "swing of the playing pattern", {}, [] (P& p) { p.getEdits().setValue (ModelValue::swing (5), 0.6f); } },
            { "a sequencer setting", {}, [] (P& p) { p.getEdits().setValue (ModelValue::host (p.getSettings().getChangeAtOnceSetting()), 1.0f); } },
            { "a voice's choke group", {}, [] (P& p) { p.getEdits().setValue (ModelValue::host (p.getSettings().getChokeGroupSetting (2)), 1.0f); } },
            { "a step's repeats in the playing pattern", {}, [] (P& p) { p.getEdits().setValue (ModelValue::stepValue (5, 1, 3, ModelValue::repeatsField), 3.0f / 7.0f); } },
            { "a step's condition in the playing pattern", {}, [] (P& p) { p.getEdits().setValue (ModelValue::stepValue (5, 2, 9, ModelValue::conditionField), 1.0f); } },
            { "clear a track's repeats", {}, [] (P& p) { p.getEdits().clear (5, 1, Lane::repeats); } },
            { "a step of the playing pattern", {}, [] (P& p) { p.getEdits().toggleStep (4, 6); } },
            { "a length of the playing pattern", {}, [] (P& p) { p.getEdits().changeLength (0, 3); } },
            { "clear a track's gates", {}, [] (P& p) { p.getEdits().clear (5, 2, Lane::gates); } },
            { "undo of a step after a switch", [] (P& p) { p.getEdits().toggleStep (0, 3); setPlain (p, ParameterIds::pattern, 9.0f); }, [] (P& p) { p.getEdits().undo(); } },
            { "save", {}, [&out] (P& p) { p.getStateInformation (out); } },
        };
    }

    std::string differenceAt (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        size_t i = 0;
        while (i < a.getSize() && i < b.getSize() && a[i] == b[i])
            ++i;
        return "states differ from byte " + std::to_string (i) + " of " + std::to_string (a.getSize());
    }
}

// The operations of the two longest tests are shared out among a few parts, each
// a test of its own, so that the parts run side by side: part p takes every
// operation whose index leaves p when divided by the number of parts.
class HandOverPart : public ::testing::TestWithParam<int>
{
public:
    static constexpr int count = 4;

    template <typename Operations, typename Function>
    void forEachOperationOfThisPart (const Operations& all, Function&& function)
    {
        int taken = 0;
        for (auto o = (size_t) GetParam(); o < all.size(); o += (size_t) count, ++taken)
            function ((int) o, all[o]);

        EXPECT_GT (taken, 0) << "a part without operations";
    }
};

INSTANTIATE_TEST_SUITE_P (HandOver, HandOverPart, ::testing::Range (0, HandOverPart::count));

TEST_P (HandOverPart, ABlockAtAnyPlaceOfAnOperationLeavesWhatABlockBeforeOrAfterIt)
{
    InterleavingHarness harness (startState());

    forEachOperationOfThisPart (operations (harness), [&] (int, const InterleavingHarness::Operation& operation) {
        SCOPED_TRACE (operation.name.toStdString());

        const auto sequential = harness.sequentialResults (operation);
        ASSERT_TRUE (sequential[0].liveMatchesSelected);

        const auto places = harness.places (operation);
        ASSERT_FALSE (places.isEmpty()) << "the operation hands nothing over";

        for (int i = 0; i < places.size(); ++i)
        {
            SCOPED_TRACE ("block at " + places[i].toStdString());
            const auto result = harness.runWithBlockAt (operation, i);

            // Blocks compared by size first: the framework's comparison of two empty
            // blocks hands null pointers to memcmp, which the sanitizers refuse.
            const auto same = [] (const juce::MemoryBlock& a, const juce::MemoryBlock& b) {
                return a.getSize() == b.getSize() && (a.isEmpty() || a == b);
            };
            const auto matches = [&] (const InterleavingHarness::Result& r) {
                return same (r.state, result.state) && same (r.actOutput, result.actOutput);
            };

            EXPECT_TRUE (matches (sequential[0]) || matches (sequential[1])) << differenceAt (result.state, sequential[0].state);
            EXPECT_TRUE (result.liveMatchesSelected);
        }
    });
}

TEST (HandOver, AStateRestoredWhileABlockRunsKeepsEveryPatternItBrought)
{
    // The block runs after the new patterns have been read but before the reload was
    // asked for: it must not store the restored live values into the pattern that
    // was playing before.
    InterleavingHarness harness (startState());
    const auto other = programState (11, 2);
    const InterleavingHarness::Operation restore { "restore", {}, [other] (ORBDrumAudioProcessor& p) { p.setStateInformation (other.getData(), (int) other.getSize()); } };

    const auto places = harness.places (restore);
    const auto afterPatterns = places.indexOf ("state restore: patterns read");
    ASSERT_GE (afterPatterns, 0);

    const auto result = harness.runWithBlockAt (restore, afterPatterns);

    ORBDrumAudioProcessor reference;
    reference.setStateInformation (other.getData(), (int) other.getSize());
    runBlock (reference);

    const auto& bank = harness.getProcessor().getPatternModel().getBank();
    for (int t = 0; t < Sequencer::numTracks; ++t)
        EXPECT_EQ (integer (bank.mask (5, t)), integer (reference.getPatternModel().getBank().mask (5, t))) << "track " << t + 1;

    EXPECT_EQ (result.state, saveState (reference));
}

TEST (HandOver, AnEditRightAfterAPatternSelectionLandsInTheSelectedPatternWithAudioOrWithout)
{
    // A click on a letter, then at once a click on a step and on a length: the edits
    // belong to the pattern the window now shows, whether an audio block runs before
    // them, at any place of the selection, or not at all (no sound card).
    InterleavingHarness harness (startState());
    auto& p = harness.getProcessor();
    using P = ORBDrumAudioProcessor;

    struct Case
    {
        const char* what;
        InterleavingHarness::Step prepare;
        InterleavingHarness::Step select;
        int selected, left; // the pattern selected, the pattern left
    };
    const Case cases[] {
        { "a click on J", {}, [] (P& q) { q.getEdits().selectPattern (9); }, 9, 5 },
        { "the undo of a click on J", [] (P& q) { q.getEdits().selectPattern (9); }, [] (P& q) { q.getEdits().undo(); }, 5, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const InterleavingHarness::Operation operation { c.what, c.prepare, [&c] (P& q) {
                                                            c.select (q);
                                                            q.getEdits().toggleStep (0, 3);
                                                            q.getEdits().changeLength (2, -1);
                                                        } };

        // What each pattern holds once the selection alone has settled.
        harness.sequentialResults ({ "selection alone", c.prepare, c.select });
        const auto& bank = p.getPatternModel().getBank();
        const auto maskOfSelected = integer (bank.mask (c.selected, 0)), lengthOfSelected = integer (bank.length (c.selected, 2));
        const auto maskOfLeft = integer (bank.mask (c.left, 0)), lengthOfLeft = integer (bank.length (c.left, 2));

        const auto expectEditsInSelected = [&] (const std::string& when) {
            SCOPED_TRACE (when);
            EXPECT_EQ (integer (bank.mask (c.selected, 0)), maskOfSelected ^ (1 << 3));
            EXPECT_EQ (integer (bank.length (c.selected, 2)), lengthOfSelected - 1);
            EXPECT_EQ (integer (bank.mask (c.left, 0)), maskOfLeft);
            EXPECT_EQ (integer (bank.length (c.left, 2)), lengthOfLeft);
        };

        // No audio at all: the bank and the live values already hold the edits, and
        // the window's live values are the selected pattern's.
        const auto places = harness.places (operation);
        ASSERT_FALSE (places.isEmpty());
        expectEditsInSelected ("without a block");
        EXPECT_EQ (p.getPatternModel().getLivePattern(), c.selected);
        EXPECT_EQ (integer (p.getPatternModel().liveParameter (0, ModelValue::TrackValue::mask)), maskOfSelected ^ (1 << 3));
        EXPECT_EQ (integer (p.getPatternModel().liveParameter (2, ModelValue::TrackValue::length)), lengthOfSelected - 1);

        // A block at each place, and one after all.
        for (int i = 0; i < places.size(); ++i)
        {
            harness.runWithBlockAt (operation, i);
            expectEditsInSelected ("block at " + places[i].toStdString());
        }
    }
}

namespace
{
    /** A controller that moves a control, and the message thread's hand-over after it. */
    void moveController (ORBDrumAudioProcessor& p, int number, int value)
    {
        runControllerBlock (p, 1, number, value);
        p.getMidiLearn().followAudioThread();
    }

    /** The start state with CC 20 learnt by voice 1's level and CC 21 by the swing. */
    juce::MemoryBlock learntState()
    {
        ORBDrumAudioProcessor p;
        restoreState (p, startState());
        runBlock (p);
        p.getMidiLearn().learn (MidiLearn::knobControl (0, VoiceParam::level));
        moveController (p, 20, 10);
        p.getMidiLearn().learn (MidiLearn::swingControl);
        moveController (p, 21, 10);
        return saveState (p);
    }

    /** How many of `all` arriving controllers are tried at each place: every one
        unless SABRO_HANDOVER_ARRIVALS_PER_PLACE asks for fewer. The sanitizer stage,
        many times slower, tries one, a different one from place to place and from
        operation to operation, so it still runs every place of every operation and
        every controller; the plain suite tries every pair. */
    int arrivalsPerPlace (int all)
    {
        const auto asked = juce::SystemStats::getEnvironmentVariable ("SABRO_HANDOVER_ARRIVALS_PER_PLACE", {}).getIntValue();
        return asked > 0 ? juce::jmin (asked, all) : all;
    }

    /** Whether arrival `arrival` of `all` is tried at place `place` of operation
        `operation`, when `perPlace` of them are tried at each place. */
    bool triesArrival (int arrival, int all, int perPlace, int operation, int place)
    {
        return (place + operation + all - arrival) % all < perPlace;
    }
}

TEST_P (HandOverPart, AControllerArrivingAtAnyPlaceOfAnOperationMovesWhatItMovesBeforeOrAfterIt)
{
    // A block with a controller at each place of every operation on the mappings, and
    // of the restores that replace them or the values they move: the saved result
    // (values and mappings) is one a controller before or after the operation gives.
    InterleavingHarness harness (learntState());

    // Another kit whose state learnt CC 20 for voice 2's pan and CC 22 for track 3's speed.
    const auto otherLearnt = [] {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (11);
        runBlock (p);
        p.getMidiLearn().learn (MidiLearn::knobControl (1, VoiceParam::pan));
        moveController (p, 20, 100);
        p.getMidiLearn().learn (MidiLearn::speedControl (2));
        moveController (p, 22, 100);
        return saveState (p);
    }();

    const auto level = MidiLearn::knobControl (0, VoiceParam::level);
    const auto pan = MidiLearn::knobControl (1, VoiceParam::pan);
    using P = ORBDrumAudioProcessor;
    const std::vector<InterleavingHarness::Operation> operations {
        { "learn a controller another control follows", {}, [pan] (P& p) { p.getMidiLearn().learn (pan); } },
        { "hand over a controller just learnt", [pan] (P& p) { p.getMidiLearn().learn (pan); runControllerBlock (p, 1, 20, 90); },
          [] (P& p) { p.getMidiLearn().followAudioThread(); } },
        { "stop waiting", [pan] (P& p) { p.getMidiLearn().learn (pan); }, [pan] (P& p) { p.getMidiLearn().stopLearning (pan); } },
        { "forget", {}, [level] (P& p) { p.getMidiLearn().forget (level); } },
        { "host restores a state with other mappings", {}, [otherLearnt] (P& p) { p.setStateInformation (otherLearnt.getData(), (int) otherLearnt.getSize()); } },
        { "host changes the program", {}, [] (P& p) { p.setCurrentProgram (11); } },
        { "undo of a preset load", [otherLearnt] (P& p) { p.getEdits().loadState (otherLearnt, "IDMHop"); }, [] (P& p) { p.getEdits().undo(); } },
        { "select a pattern (the swing moved is the selected one's)", {}, [] (P& p) { p.getEdits().selectPattern (9); } },
        { "save", {}, [&harness] (P& p) { p.getStateInformation (harness.output); } },
    };

    struct Arrival
    {
        const char* what;
        int number;
    };
    const Arrival arrivals[] {
        { "CC 20 (voice 1's level, the other kit's pan)", 20 },
        { "CC 21 (the swing)", 21 },
        { "CC 22 (the other kit's speed)", 22 },
    };

    ORBDrumAudioProcessor reopened;
    constexpr auto numArrivals = (int) std::size (arrivals);
    const auto perPlace = arrivalsPerPlace (numArrivals);
    std::vector<std::set<int>> placesTried (operations.size()), arrivalsTried (operations.size());
    std::vector<int> placeCounts (operations.size());

    for (int a = 0; a < numArrivals; ++a)
    {
        const auto& arrival = arrivals[a];
        SCOPED_TRACE (arrival.what);
        harness.blockMidi.clear();
        harness.blockMidi.addEvent (juce::MidiMessage::controllerEvent (1, arrival.number, 77), 0); // a value no kit holds

        forEachOperationOfThisPart (operations, [&] (int o, const InterleavingHarness::Operation& operation) {
            SCOPED_TRACE (operation.name.toStdString());
            const auto sequential = harness.sequentialResults (operation);
            const auto places = harness.places (operation);
            ASSERT_FALSE (places.isEmpty()) << "the operation hands nothing over";
            placeCounts[(size_t) o] = places.size();

            for (int i = 0; i < places.size(); ++i)
            {
                if (! triesArrival (a, numArrivals, perPlace, o, i))
                    continue;

                placesTried[(size_t) o].insert (i);
                arrivalsTried[(size_t) o].insert (a);
                SCOPED_TRACE ("block at " + places[i].toStdString());
                const auto result = harness.runWithBlockAt (operation, i);
                EXPECT_TRUE (result.state == sequential[0].state || result.state == sequential[1].state)
                    << differenceAt (result.state, sequential[0].state);

                // And what plays is what is saved: no value the controller set hides
                // behind a value the state kept from a restore. (A restore replaces
                // every value, so one instance serves every reopening.)
                restoreState (reopened, result.state);
                for (auto* parameter : harness.getProcessor().getParameters())
                {
                    const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    const auto* saved = reopened.getValueTreeState().getParameter (ranged->paramID);
                    EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), saved->convertFrom0to1 (saved->getValue()), 1.0e-4f) << ranged->paramID;
                }
            }
        });
    }

    // However few controllers are tried at each place, every place of every operation
    // has had one, and every controller has come in every operation with places enough.
    forEachOperationOfThisPart (operations, [&] (int o, const InterleavingHarness::Operation& operation) {
        SCOPED_TRACE (operation.name.toStdString());
        EXPECT_EQ ((int) placesTried[(size_t) o].size(), placeCounts[(size_t) o]);
        EXPECT_EQ ((int) arrivalsTried[(size_t) o].size(), juce::jmin (numArrivals, placeCounts[(size_t) o] * perPlace));
    });

    // The two results differ where they should: a controller after the learning moves
    // the control that learnt it.
    harness.blockMidi.clear();
    harness.blockMidi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    const auto learnt = harness.sequentialResults (operations[0]);
    EXPECT_FALSE (learnt[0].state == learnt[1].state);
}

TEST (HandOver, ABlockAtAnyPlaceOfAChainEditOrARestorePlaysTheOldChainOrTheNew)
{
    // A1 B1 playing in bar 2 (A); the edit makes it C2 D2 (D there). A block that took
    // up half of the edit would play the first entry new and the second old: C2 B1,
    // B in bar 2. The play head stands at the same place every block, so each block
    // is a relocation and takes the bar's pattern at once.
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (3);
    runBlock (p);
    p.getPatternModel().getChain().set ({ { 0, 1 }, { 1, 1 } }, true);

    TestPlayHead head;
    head.ppq = 8.5;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 32);

    const auto playedNow = [&p] {
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 32);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return p.getPatternModel().playingPattern(); // as the audio thread sees it, passing no place
    };

    ASSERT_EQ (playedNow(), 0);

    // The new chain arrives by an edit and by a restore of a state that holds it.
    ORBDrumAudioProcessor source;
    source.setCurrentProgram (3);
    source.getPatternModel().getChain().set ({ { 2, 2 }, { 3, 2 } }, true);
    runBlock (source);
    const auto restored = saveState (source);

    using Change = std::function<void()>;
    const std::pair<const char*, Change> changes[] {
        { "edit", [&p] { p.getEdits().getChain().set ({ { 2, 2 }, { 3, 2 } }, true); } },
        { "restore", [&p, &restored] { restoreState (p, restored); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        p.getPatternModel().getChain().set ({ { 0, 1 }, { 1, 1 } }, true);
        ASSERT_EQ (playedNow(), 0);

        juce::StringArray places;
        std::vector<int> played;
        {
            const HandOverObserver observer ([&] (const juce::String& place) {
                places.add (place);
                played.push_back (playedNow());
            });
            change();
        }

        EXPECT_TRUE (places.contains ("pattern chain: publishing")) << places.joinIntoString (", ").toStdString();
        for (size_t i = 0; i < played.size(); ++i)
        {
            // Inside a restore the mirror is held, so what plays stays until it ends.
            EXPECT_TRUE (played[i] == 0 || played[i] == 3 || played[i] < 0) << "at " << places[(int) i] << ": " << played[i];
        }

        EXPECT_EQ (playedNow(), 3) << "after the change, D";
    }

    p.setPlayHead (nullptr);
}
