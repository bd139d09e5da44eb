// A track's "Even hits..." panel, opened from the dice's menu: the grid previews the
// gates it would give, Cancel leaves the track alone, OK sets that track's mask in the
// selected pattern as one undo step.

#include "StepGridSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace ORB;

namespace
{
    using GuiTest::click;

    /** One way a person closes the panel: a button, a key, a click elsewhere. */
    struct Way
    {
        const char* name;
        std::function<void (EvenHitsChooser&)> act;
    };

    class EvenHitsMenu : public GuiTest::StepGridTest
    {
    protected:
        EvenHitsChooser& chooser (int track) { return row (track).getEvenHitsChooser(); }

        /** Opens the panel as a person does: the dice's menu, then its item. */
        void openFromMenu (int track)
        {
            ASSERT_TRUE (GuiTest::choose (row (track).getDiceButton().menuToShow(), TrackControls::evenHitsItemText()));
            ASSERT_TRUE (chooser (track).isVisible());
        }

        void choose (int track, int hits, int rotation)
        {
            chooser (track).getHitsSlider().setValue (hits, juce::sendNotificationSync);
            chooser (track).getRotationSlider().setValue (rotation, juce::sendNotificationSync);
        }

        /** The gates a row's step buttons show, as a person reads them ("x..x..x."). */
        std::string shownGates (int track)
        {
            std::string steps;
            for (int k = 0; k < 16; ++k)
                steps += stepButton (track, k).getToggleState() ? 'x' : '.';
            return steps;
        }

        std::string shownGatesOnBars (int track)
        {
            std::string steps;
            for (int k = 0; k < 16; ++k)
                steps += row (track).getStepSlider (k).isGateOn() ? 'x' : '.';
            return steps;
        }

        static std::string written (int mask)
        {
            std::string steps;
            for (int k = 0; k < 16; ++k)
                steps += ((mask >> k) & 1) != 0 ? 'x' : '.';
            return steps;
        }

        void setLiveTrack (int track, int maskValue, int lengthValue)
        {
            TestHost::setPlain (processor, trackId (track, " MASK"), (float) maskValue);
            TestHost::setPlain (processor, trackId (track, " LENGTH"), (float) lengthValue);
        }

        /** Every value of a pattern's track but its mask: its speed, length and the step values. */
        std::vector<float> otherValues (int pattern, int track)
        {
            auto& model = processor.getPatternModel();
            std::vector<float> values { model.read (ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::speed)),
                                        model.read (ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::length)) };
            for (int k = 0; k < 16; ++k)
                for (int field = 0; field < ModelValue::numStepFields; ++field)
                    values.push_back (model.read (ModelValue::stepValue (pattern, track, k, field)));
            return values;
        }

        std::vector<int> everyStoredMask()
        {
            processor.getPatternModel().syncBank();
            std::vector<int> masks;
            for (int pattern = 0; pattern < 16; ++pattern)
                for (int t = 0; t < 6; ++t)
                    masks.push_back (TestHost::integer (processor.getPatternModel().getBank().mask (pattern, t)));
            return masks;
        }
    };
}

TEST_F (EvenHitsMenu, TheDiceMenuThrowsAsAClickDoesOrOpensThePanelOfItsOwnTrack)
{
    for (const auto lane : { Lane::gates, Lane::delay })
    {
        selectLane (lane);
        const auto menu = row (3).getDiceButton().menuToShow();
        const auto throwText = lane == Lane::gates ? "Random gates" : "Random \"Delay\" values";
        EXPECT_TRUE (GuiTest::isEnabled (menu, throwText)) << lane;
        EXPECT_TRUE (GuiTest::isEnabled (menu, TrackControls::evenHitsItemText())) << lane;
    }

    // The throw of the menu is the dice's own: one named step on the row's track.
    selectLane (Lane::gates);
    auto& history = processor.getEdits().getHistory();
    history.clear();
    setLiveTrack (3, 0, 16);
    for (int i = 0; i < 8 && mask (3) == 0; ++i)
        ASSERT_TRUE (GuiTest::choose (row (3).getDiceButton().menuToShow(), "Random gates"));
    EXPECT_NE (mask (3), 0);
    EXPECT_EQ (history.getUndoName(), "Dice on Track 4 Gates");

    openFromMenu (3);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ (chooser (t).isVisible(), t == 3) << "track " << t + 1;
    EXPECT_EQ (chooser (3).getHits(), 6) << "the first choice for 16 steps";
    EXPECT_EQ (chooser (3).getRotation(), 0);

    // The bars reach as far as the track's length; one step has no rotation.
    for (const auto trackLength : { 16, 5, 1 })
    {
        click (chooser (3).getCancelButton());
        TestHost::setPlain (processor, trackId (3, " LENGTH"), (float) trackLength);
        openFromMenu (3);
        EXPECT_EQ (chooser (3).getHitsSlider().getMaximum(), (double) trackLength);
        EXPECT_EQ (chooser (3).getRotationSlider().isEnabled(), trackLength > 1);
        if (trackLength > 1)
        {
            EXPECT_EQ (chooser (3).getRotationSlider().getMaximum(), (double) trackLength - 1.0);
        }
        EXPECT_EQ (chooser (3).getHits(), std::min (6, trackLength)) << "the last choice, within the length";
    }

    // Over the buttons right of the grid, clear of every step of its row.
    const auto panel = chooser (3).getBounds();
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE (panel.intersects (stepButton (3, k).getBounds())) << "step " << k + 1;
    EXPECT_TRUE (editor->getLocalBounds().contains (panel));
}

TEST_F (EvenHitsMenu, ThePreviewShowsTheTracksGatesAsTheyWouldBecomeAndCancelShowsThemAsTheyAre)
{
    const Way ways[] = {
        { "Cancel", [] (EvenHitsChooser& c) { click (c.getCancelButton()); } },
        { "Escape", [] (EvenHitsChooser& c) { EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "a click elsewhere", [] (EvenHitsChooser& c) { c.inputAttemptWhenModal(); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        selectLane (Lane::gates);
        for (int t = 0; t < 6; ++t)
            setLiveTrack (t, 0b1111000000001111, 8);
        auto& history = processor.getEdits().getHistory();
        history.clear();

        openFromMenu (1);
        choose (1, 3, 1);

        // Steps 1..8 preview 3 of 8 one step later; 9..16, beyond the length, keep theirs.
        EXPECT_EQ (shownGates (1), ".x..x..x....xxxx");
        EXPECT_EQ (mask (1), 0b1111000000001111) << "a preview writes nothing";
        for (const auto t : { 0, 2, 5 })
            EXPECT_EQ (shownGates (t), "xxxx........xxxx") << "track " << t + 1;

        // Every new choice is previewed; in a bar lane, as the gates the bars mark.
        choose (1, 5, 0);
        EXPECT_EQ (shownGates (1), "x.xx.xx.....xxxx");
        selectLane (Lane::delay);
        EXPECT_EQ (shownGatesOnBars (1), "x.xx.xx.....xxxx");

        // A mask changed meanwhile (the host's automation) is previewed afresh.
        TestHost::setPlain (processor, trackId (1, " MASK"), 0.0f);
        EXPECT_EQ (shownGatesOnBars (1), "x.xx.xx.........");

        way.act (chooser (1));
        EXPECT_FALSE (chooser (1).isVisible());
        EXPECT_EQ (shownGatesOnBars (1), written (0));
        selectLane (Lane::gates);
        EXPECT_EQ (shownGates (1), written (0));
        EXPECT_EQ (mask (1), 0);
        EXPECT_EQ (history.getNumSteps(), 0) << "nothing to undo";
    }
}

TEST_F (EvenHitsMenu, OkSetsTheMaskOfThatTrackInTheSelectedPatternOnlyAsOneUndoStep)
{
    const Way ways[] = {
        { "OK", [] (EvenHitsChooser& c) { click (c.getOkButton()); } },
        { "Enter", [] (EvenHitsChooser& c) { EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        choosePattern (2);
        for (int t = 0; t < 6; ++t)
            setLiveTrack (t, 0b1010101010101010, 16);
        TestHost::setPlain (processor, trackId (4, " LENGTH"), 12.0f);
        for (int k = 0; k < 16; ++k)
            laneObject (Lane::delay, 2, 4, k).setValueNotifyingHost ((float) k / 20.0f);

        auto& history = processor.getEdits().getHistory();
        history.clear();
        auto masks = everyStoredMask();
        const auto others = otherValues (2, 4);

        openFromMenu (4);
        choose (4, 7, 0);
        way.act (chooser (4));

        // 7 of 12 over steps 1..12, then steps 13..16 as they were.
        constexpr int expected = 0b1010010110101101;
        EXPECT_FALSE (chooser (4).isVisible());
        EXPECT_EQ (written (mask (4)), "x.xx.x.xx.x..x.x");
        EXPECT_EQ (shownGates (4), written (expected));
        masks[2 * 6 + 4] = expected;
        EXPECT_EQ (everyStoredMask(), masks) << "no other track, no other pattern";
        EXPECT_EQ (otherValues (2, 4), others) << "the track's other values stay";

        EXPECT_EQ (history.getNumSteps(), 1);
        EXPECT_EQ (history.getUndoName(), "Even Hits 7 of 12 on Track 5");
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (mask (4), 0b1010101010101010);
        EXPECT_EQ (shownGates (4), written (0b1010101010101010));

        // The panel offers the last choice again.
        openFromMenu (4);
        EXPECT_EQ (chooser (4).getHits(), 7);
        click (chooser (4).getCancelButton());
    }
}

TEST_F (EvenHitsMenu, APatternSwitchedWhileThePanelShowsIsTheOneThePreviewAndOkAreFor)
{
    choosePattern (0);
    setLiveTrack (0, 0, 8);
    choosePattern (5);
    setLiveTrack (0, 0b1111111100000000, 8);
    choosePattern (0);
    auto& history = processor.getEdits().getHistory();
    history.clear();

    openFromMenu (0);
    choose (0, 3, 0);
    EXPECT_EQ (shownGates (0), "x..x..x.........");

    // The host switches to pattern F (as a MIDI pattern change would) with the panel open.
    TestHost::setPlain (processor, "PATTERN", 5.0f);
    TestHost::runBlock (processor);
    editor->timerCallback();
    EXPECT_EQ (shownGates (0), "x..x..x.xxxxxxxx");

    click (chooser (0).getOkButton());
    EXPECT_EQ (TestHost::integer (processor.getPatternModel().getBank().mask (0, 0)), 0) << "pattern A as it was";
    EXPECT_EQ (written (mask (0)), "x..x..x.xxxxxxxx");
    EXPECT_EQ (history.getNumSteps(), 1);
}

TEST_F (EvenHitsMenu, AWindowClosedWithThePanelOpenLeavesTheTrackAsItWas)
{
    setLiveTrack (2, 0b1001, 8);
    auto& history = processor.getEdits().getHistory();
    history.clear();

    openFromMenu (2);
    choose (2, 8, 0);
    EXPECT_EQ (shownGates (2), "xxxxxxxx........");

    editor.reset();
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (mask (2), 0b1001);
    EXPECT_EQ (history.getNumSteps(), 0);

    // A window opened again starts without the panel.
    openEditor();
    GuiTest::dispatchQueuedMessages();
    EXPECT_FALSE (chooser (2).isVisible());
    EXPECT_EQ (shownGates (2), "x..x............");
}
