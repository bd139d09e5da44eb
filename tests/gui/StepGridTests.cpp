/*
 * Drives the open editor's step grid with made-up mouse events and compares what it shows with the
 * live track parameters, the pattern bank, the undo history and the gestures a host hears. A
 * pattern change takes three steps in order: the click, a processed block that switches, and the
 * editor's timer callback that binds the bars again. Recorders are made after the setup writes, so
 * they count just the action under test. Tracks, steps and patterns are indexed from 0 here, while
 * failure messages, tooltips and undo names count from 1 or use letters: index 5 is pattern F.
 */
#include "StepGridSupport.h"

#include <thread>

using namespace ORB;

namespace
{
    using StepGrid = GuiTest::StepGridTest;
    using GuiTest::click;

    juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    /** Pixels of the outline along the middle row, counted from the left edge. */
    int outlineWidth (const juce::Image& image, juce::Colour outline)
    {
        // The middle row crosses the left edge away from the corners, so the run of equal pixels
        // is the outline's thickness. A filled shape of the same colour never ends the run, and
        // the result is then the image width.
        const auto y = image.getHeight() / 2;
        int x = 0;
        while (x < image.getWidth() && pixel (image, x, y) == outline)
            ++x;
        return x;
    }

    juce::Image snapshot (juce::Component& c)
    {
        // A scale of 1 gives one image pixel per component unit, so the widths and positions in
        // the tests can be worked out from the component's size. Places that are not painted stay
        // transparent and compare equal to juce::Colour().
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
    }

    // These are compared exactly, without a tolerance, so a pixel blended by anti-aliasing counts
    // as a different colour.
    const juce::Colour nearBlack { 0xff141414 }, dusk { 0xff6d6d96 }, offWhite { 0xfff6f6f6 };
}

//==============================================================================
TEST_F (StepGrid, ClickingAStepTogglesItsMaskBitWithOneGesturePerClick)
{
    // All six masks start empty, because the checks below compare whole masks and not single bits.
    for (int t = 0; t < 6; ++t)
        TestHost::setPlain (processor, trackId (t, " MASK"), 0.0f);

    // Registered after the masks are emptied, so those writes are not in the counts.
    GuiTest::HostRecorder host (processor);
    const auto index = processor.getPatternModel().liveParameter (0, ModelValue::TrackValue::mask).getParameterIndex();

    click (stepButton (0, 2));
    EXPECT_EQ (mask (0), 0b100) << "step 3 is bit 2";
    EXPECT_TRUE (stepButton (0, 2).getToggleState());
    EXPECT_EQ (host.begins[index], 1);
    EXPECT_EQ (host.ends[index], 1);
    EXPECT_EQ (host.changes[index], 1);

    // The second click has to come back to 0 with a gesture of its own. The counts run on from the
    // first click, hence 2.
    click (stepButton (0, 2));
    EXPECT_EQ (mask (0), 0);
    EXPECT_FALSE (stepButton (0, 2).getToggleState());
    EXPECT_EQ (host.begins[index], 2);
    EXPECT_EQ (host.ends[index], 2);
    EXPECT_EQ (host.changes[index], 2);

    // Every track has its own mask; the last step is bit 15.
    for (int t = 0; t < 6; ++t)
    {
        // Spreads the clicks over the row: tracks 1 to 5 get step indices 1, 6, 11, 0 and 5, and
        // track 6 gets 15. A bit written to the wrong track or shifted by one shows up as a wrong
        // mask.
        const auto step = t == 5 ? 15 : (5 * t + 1) % 16;
        click (stepButton (t, step));

        // After each click the six masks are read again: tracks up to t hold their one bit and the
        // later ones are still 0, so a click that reached a neighbour fails here.
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ (mask (other), other <= t ? 1 << (other == 5 ? 15 : (5 * other + 1) % 16) : 0) << "track " << other + 1;
    }
}

TEST_F (StepGrid, HostAutomationOfAMaskSetsTheButtonsWithoutWritingBack)
{
    GuiTest::HostRecorder host (processor);
    const auto index = processor.getPatternModel().liveParameter (1, ModelValue::TrackValue::mask).getParameterIndex();
    // Bits 0, 2, 5 and 15, which is 32805. The pattern has no symmetry, so reversed or shifted
    // buttons cannot pass, and a float holds the number exactly.
    const auto automated = 0b1000000000100101;

    // From the message thread, then from another thread as a host's automation may.
    TestHost::setPlain (processor, trackId (1, " MASK"), (float) automated);

    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (stepButton (1, k).getToggleState(), ((automated >> k) & 1) != 0) << "step " << k + 1;

    // The join makes sure the write is over before the queue is dispatched. The buttons are read
    // only after that dispatch, since a change from another thread may reach them through the
    // message queue.
    std::thread ([this] { TestHost::setPlain (processor, trackId (1, " MASK"), (float) 0b11); }).join();
    GuiTest::dispatchQueuedMessages();

    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (stepButton (1, k).getToggleState(), k < 2) << "step " << k + 1;

    // A button that answered the automation by writing its own state would raise the count above 2
    // or open a gesture.
    EXPECT_EQ (host.changes[index], 2) << "the two automation changes and nothing else";
    // Reading an index the host never heard of is fine: the map's operator[] creates the entry
    // with 0.
    EXPECT_EQ (host.begins[index], 0);
    EXPECT_EQ (mask (1), 0b11);
}

//==============================================================================
TEST_F (StepGrid, EveryStepLaneShowsBarsThatEditTheSelectedPatternsValues)
{
    // The positions checked below are absolute, so they hold for this window size only.
    editor->setSize (1264, 948);
    // Any pattern but 0 would do. A bar still bound to pattern 0 would show the 0.99 written
    // there.
    choosePattern (6);

    for (const auto item : Lanes::all)
    {
        if (item == Lane::gates || item == Lane::repeats || item == Lane::condition)
            continue; // the lanes of values a bar shows in hundredths

        // Distinct values in the selected pattern, and others in pattern 0.
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < 16; ++k)
            {
                // Runs from 0.01 for track 1 step 1 to 0.96 for track 6 step 16, so no two bars
                // share a value and none equals the 0.99 of pattern 0.
                laneObject (item, 6, t, k).setValueNotifyingHost ((float) (16 * t + k + 1) / 100.0f);
                laneObject (item, 0, t, k).setValueNotifyingHost (0.99f);
            }

        selectLane (item);

        for (int t = 0; t < 6; ++t)
        {
            EXPECT_TRUE (row (t).showsBars());

            for (int k = 0; k < 16; ++k)
            {
                EXPECT_TRUE (bar (t, k).isVisible());
                EXPECT_FALSE (stepButton (t, k).isVisible());
                // Cells are 44 wide at a pitch of 54, which leaves gaps of 10. Track 6 step 16
                // lands at 54 * 16 = 864 and 578 + 54 * 5 = 848, the same place the gates lane
                // gives its button at the end of this test.
                EXPECT_EQ (bar (t, k).getBounds(), juce::Rectangle<int> (54 * (k + 1), 578 + 54 * t, 44, 44));
                EXPECT_NEAR (bar (t, k).getValue(), (16 * t + k + 1) / 100.0, 1.0e-6) << "lane " << item << " track " << t + 1 << " step " << k + 1;
            }
        }

        // This bar showed (16 * 3 + 9 + 1) / 100 = 0.58, so 0.5 is a real change. It must arrive
        // in pattern 6 and leave pattern 0 alone.
        bar (3, 9).setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (laneObject (item, 6, 3, 9).getValue(), 0.5f) << "lane " << item;
        EXPECT_FLOAT_EQ (laneObject (item, 0, 3, 9).getValue(), 0.99f) << "lane " << item;
    }

    selectLane (Lane::gates);
    EXPECT_FALSE (row (0).showsBars());
    EXPECT_TRUE (stepButton (0, 0).isVisible());
    EXPECT_FALSE (bar (0, 0).isVisible());
    EXPECT_EQ (stepButton (5, 15).getBounds(), juce::Rectangle<int> (864, 848, 44, 44));
}

TEST_F (StepGrid, DelayBarsAreBoundAgainAfterAPatternSwitch)
{
    // The same track and step in two patterns, with different values, so the bar's number tells
    // which pattern it is bound to.
    auto& time0 = laneObject (Lane::delay, 0, 2, 4);
    auto& time3 = laneObject (Lane::delay, 3, 2, 4);
    time0.setValueNotifyingHost (0.25f);
    time3.setValueNotifyingHost (0.75f);

    selectLane (Lane::delay);
    EXPECT_FLOAT_EQ ((float) bar (2, 4).getValue(), 0.25f);

    choosePattern (3);
    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 3);
    EXPECT_FLOAT_EQ ((float) bar (2, 4).getValue(), 0.75f);

    // Editing after the switch checks the other direction of the binding: showing pattern 3 while
    // still writing to pattern 0 would pass the test above but not this one.
    GuiTest::dragUp (bar (2, 4), GuiTest::leftButton);
    EXPECT_FLOAT_EQ (time3.getValue(), (float) bar (2, 4).getValue());
    EXPECT_NE (time3.getValue(), 0.75f) << "the drag moved the bar";
    EXPECT_FLOAT_EQ (time0.getValue(), 0.25f) << "pattern 0 is not touched";

    choosePattern (0);
    EXPECT_FLOAT_EQ ((float) bar (2, 4).getValue(), 0.25f);
}

TEST_F (StepGrid, ALaneChangeDuringADragLetsTheDragFinishOnItsOwnValue)
{
    selectLane (Lane::delay);
    auto& before = laneObject (Lane::delay, 0, 0, 0);
    auto& after = laneObject (Lane::delay, 5, 0, 0);
    before.setValueNotifyingHost (0.5f);
    after.setValueNotifyingHost (0.125f);

    // Listens from here on, after the starting value is set, so one single change means the drag
    // reached the new pattern's value.
    GuiTest::ObjectRecorder untouched (after);
    auto& slider = bar (0, 0);
    auto& history = processor.getEdits().getHistory();
    history.clear();

    // The drag is split in two so the pattern can switch while the button is held. Both halves
    // measure from the bar's centre, so the release is 10 pixels above the press, not 15.
    GuiTest::pressAndDrag (slider, 5.0f);
    choosePattern (5);
    GuiTest::dragFurtherAndRelease (slider, 10.0f);

    EXPECT_GT (before.getValue(), 0.5f) << "the whole drag edited the value it started on";
    EXPECT_EQ (untouched.changes, 0);
    // The drag becomes a history step at its end, so it lies on top of the pattern selection that
    // was clicked while it ran.
    EXPECT_EQ (history.getUndoName(), "Track 1 Step 1 Delay");

    // Released: the bar now shows and edits pattern 5.
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.125f);
    GuiTest::dragUp (slider, GuiTest::leftButton);
    EXPECT_GT (after.getValue(), 0.125f);

    // Each drag is one step, undone on the value it edited.
    ASSERT_TRUE (history.undo());
    // Compared exactly: undo has to bring back the stored number itself, not one close to it.
    EXPECT_EQ (after.getValue(), 0.125f);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (before.getValue(), 0.5f);
    EXPECT_EQ (history.getUndoName(), "Select Pattern F") << "the click on F came in the middle of the first drag";

    // Into the gates lane in the middle of a drag: the bar is hidden, its drag still ends as a step.
    juce::RangedAudioParameter& level = processor.getPatternModel().getBank().modulation (5, 1, 3, 0);
    // Only the two drags were undone, not the selection of pattern F, so the bars are still bound
    // to pattern index 5. The last argument 0 has to be the level's index, as the bar dragged
    // below belongs to the level lane.
    const auto levelBefore = level.getValue();
    selectLane (Lanes::modulationOf (VoiceParam::level));
    GuiTest::pressAndDrag (bar (1, 3), 5.0f);
    selectLane (Lane::gates);
    // The mouse events go straight to the hidden bar, as they do for a component that was pressed
    // before it disappeared.
    GuiTest::dragFurtherAndRelease (bar (1, 3), 10.0f);
    EXPECT_FALSE (bar (1, 3).isVisible());
    EXPECT_GT (level.getValue(), levelBefore);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (level.getValue(), levelBefore);
}

TEST_F (StepGrid, ClosingTheWindowDuringADragRecordsTheDrag)
{
    selectLane (Lane::skip);
    auto& dragged = laneObject (Lane::skip, 0, 4, 11);
    dragged.setValueNotifyingHost (0.25f);
    auto& history = processor.getEdits().getHistory();
    history.clear();

    GuiTest::pressAndDrag (bar (4, 11), 5.0f);
    // No release is ever sent, so the destruction of the window has to end the drag and record it.
    // After this line row, bar and stepButton must not be used, because they dereference the
    // editor. The value and the history belong to the processor and live on.
    editor.reset();

    EXPECT_GT (dragged.getValue(), 0.25f);
    EXPECT_EQ (history.getNumSteps(), 1);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (dragged.getValue(), 0.25f);
}

//==============================================================================
TEST_F (StepGrid, StepsPaintTheirGateLengthAndPlayingMark)
{
    editor->setSize (1264, 948);
    TestHost::setPlain (processor, trackId (0, " MASK"), (float) 0b01);
    // With a length of 8, index 7 is the last step that plays and index 8 the first one beyond.
    TestHost::setPlain (processor, trackId (0, " LENGTH"), 8.0f);
    editor->resized();
    EditorInspector (*editor).setPlayingStep (0, 2);

    // Width 44: outlines of 44 * 5 / 32 = 6 pixels; a step that is on is filled.
    struct Case
    {
        int step;
        juce::Colour centre, outline;
        int width;
    };
    // The step that is on gives a width of 44 because its fill has the outline's colour and the
    // count runs to the far edge. The others are transparent in the centre, and only the colour of
    // their 6 pixels tells playing from beyond the length.
    for (const auto c : { Case { 0, nearBlack, nearBlack, 44 },     // on
                          Case { 1, juce::Colour(), nearBlack, 6 }, // off
                          Case { 2, juce::Colour(), offWhite, 6 },  // off, playing
                          Case { 8, juce::Colour(), dusk, 6 } })    // beyond the length
    {
        const auto image = snapshot (stepButton (0, c.step));
        EXPECT_EQ (pixel (image, 22, 22), c.centre) << "step " << c.step + 1;
        EXPECT_EQ (outlineWidth (image, c.outline), c.width) << "step " << c.step + 1;
    }
}

TEST_F (StepGrid, BarsOfStepsWhoseGateIsOffHaveAThinnerOutline)
{
    editor->setSize (1264, 948);
    TestHost::setPlain (processor, trackId (0, " MASK"), (float) 0b01);
    // Keeps both steps within the length, as a step beyond it would have a different outline
    // colour and the count would be 0.
    TestHost::setPlain (processor, trackId (0, " LENGTH"), 16.0f);

    // Empty bars keep the middle row clear, so the count stops at the inner edge of the outline.
    for (int k = 0; k < 2; ++k)
        processor.getPatternModel().getBank().stepTime (0, 0, k).setValueNotifyingHost (0.0f);

    selectLane (Lane::delay);

    // Width 44: 44 * 5 / 32 = 6 pixels with the gate on, 44 * 3 / 32 = 4 without.
    EXPECT_EQ (outlineWidth (snapshot (bar (0, 0)), nearBlack), 6);
    EXPECT_EQ (outlineWidth (snapshot (bar (0, 1)), nearBlack), 4);

    // Half a bar of a silent step: (44 + 4 - 10) / 2 = 19 pixels ending 3 above the bottom.
    bar (0, 1).setValue (0.5, juce::sendNotificationSync);
    // The bar ends at row 44 - 3 = 41 and is 19 high, so it starts at row 22. Rows 21 and 23 lie
    // on either side of that edge.
    const auto half = snapshot (bar (0, 1));
    EXPECT_EQ (pixel (half, 22, 21), juce::Colour());
    EXPECT_EQ (pixel (half, 22, 23), nearBlack);

    EditorInspector (*editor).setPlayingStep (0, 1);
    EXPECT_EQ (outlineWidth (snapshot (bar (0, 1)), offWhite), 4) << "the playing mark keeps the outline's width";
}

//==============================================================================
TEST_F (StepGrid, TheDiceInAStepLaneGivesAllSixteenStepsOfItsRowANewValue)
{
    for (const auto item : { Lane::delay, Lane::skip, Lanes::modulationOf (VoiceParam::pan) })
    {
        // Not a value the dice can throw (a multiple of 1/32767).
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < 16; ++k)
                laneObject (item, 0, t, k).setValueNotifyingHost (0.123456f);

        selectLane (item);

        auto& history = processor.getEdits().getHistory();
        // Cleared for each lane, so the count of one below belongs to this throw alone.
        history.clear();

        click (row (2).getDiceButton());

        // One comparison covers both halves of the rule: the sixteen values of track 3 must differ
        // from the start value and those of the other five tracks must still equal it.
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ (laneObject (item, 0, t, k).getValue() != 0.123456f, t == 2) << "lane " << item << " track " << t + 1 << " step " << k + 1;

        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ ((float) bar (2, k).getValue(), laneObject (item, 0, 2, k).getValue()) << "the bars show the new values";

        // One throw is one step, and undoing it brings back all sixteen values.
        EXPECT_EQ (history.getNumSteps(), 1);
        ASSERT_TRUE (history.undo());
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (laneObject (item, 0, 2, k).getValue(), 0.123456f) << "step " << k + 1;
    }
}

TEST_F (StepGrid, TheDiceInTheGatesLaneThrowsOneMaskForTheLiveAndTheStoredTrack)
{
    choosePattern (2);
    // A reference to the bank's mask for pattern 3 track 5, so each reading below sees the current
    // value.
    const auto& stored = processor.getPatternModel().getBank().mask (2, 4);
    const auto maskBefore = mask (4);

    int everyStep = 0;
    bool changed = false;

    // Sixty-four throws: each step comes on in one of them but with odds of 2^-64.
    for (int i = 0; i < 64; ++i)
    {
        // No block is processed between the throws, so the click itself has to write both the live
        // mask and the stored one.
        click (row (4).getDiceButton());
        EXPECT_EQ (TestHost::integer (stored), mask (4));
        everyStep |= mask (4);
        changed = changed || mask (4) != maskBefore;

        // ASSERT ends the test at the first mismatch, which avoids up to a thousand repeated
        // failures from the loops.
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ (stepButton (4, k).getToggleState(), ((mask (4) >> k) & 1) != 0);
    }

    EXPECT_TRUE (changed);
    EXPECT_EQ (everyStep, 0xffff) << "step 16 can come on too";
    EXPECT_FALSE (row (4).getDiceButton().getToggleState()) << "the dice never stays pressed";
}

//==============================================================================
TEST_F (StepGrid, LengthButtonsStopAtSixteenAndOneAndDimTheStepsAtOnce)
{
    struct Case
    {
        int start;
        bool plus;
        int expected;
    };

    for (const auto lane : { Lane::gates, Lanes::modulationOf (VoiceParam::level) })
    {
        selectLane (lane);

        // Both limits are tried from the outside and the inside: 16 stays 16 with plus but goes to
        // 15 with minus, and 1 stays 1 with minus but goes to 2 with plus.
        for (const auto c : { Case { 16, true, 16 }, Case { 16, false, 15 }, Case { 1, false, 1 },
                              Case { 1, true, 2 }, Case { 5, false, 4 }, Case { 8, true, 9 } })
        {
            TestHost::setPlain (processor, trackId (3, " LENGTH"), (float) c.start);
            EditorInspector (*editor).layoutTrackRow (3);

            GuiTest::HostRecorder host (processor);
            const auto index = processor.getPatternModel().liveParameter (3, ModelValue::TrackValue::length).getParameterIndex();
            click (c.plus ? row (3).getPlusButton() : row (3).getMinusButton());

            const auto label = juce::String (c.start) + (c.plus ? " +" : " -") + " in lane " + juce::String (Lanes::boxName (lane));
            EXPECT_EQ (length (3), c.expected) << label;
            // At a limit, where start and expected are equal, the host must not hear an empty
            // gesture. Otherwise it hears one pair.
            EXPECT_EQ (host.begins[index], c.start == c.expected ? 0 : 1) << label;
            EXPECT_EQ (host.ends[index], c.start == c.expected ? 0 : 1) << label;

            for (int k = 0; k < 16; ++k)
            {
                // Read straight after the click, with no layout and no message dispatch in
                // between. A length of 15 marks index 15 alone as beyond. The gates lane shows
                // buttons and the level lane bars, so each is asked in the lane where it is
                // visible.
                const auto beyond = lane == Lane::gates ? row (3).getStepButton (k).isBeyondLength()
                                                        : row (3).getStepSlider (k).isBeyondLength();
                EXPECT_EQ (beyond, k >= c.expected) << label << ", step " << k + 1;
            }
        }
    }
}

TEST_F (StepGrid, ClearEmptiesTheGatesAndAlternatesItsStateOnlyInTheGatesLane)
{
    choosePattern (1);
    auto& clear = row (0).getClearButton();
    const auto& stored = processor.getPatternModel().getBank().mask (1, 0);

    // Four rounds take the button through both of its states twice.
    for (int i = 0; i < 4; ++i)
    {
        const auto wasOn = clear.getToggleState();
        TestHost::setPlain (processor, trackId (0, " MASK"), (float) 0b1011);
        // The live mask and the bank's copy are both filled again in each round, so a clear that
        // emptied only one of them is caught. The conversion is needed because the setter takes a
        // value from 0 to 1, not the plain mask.
        const_cast<juce::RangedAudioParameter&> (stored).setValueNotifyingHost (stored.convertTo0to1 ((float) 0b1011));

        click (clear);
        EXPECT_EQ (mask (0), 0);
        EXPECT_EQ (TestHost::integer (stored), 0);
        EXPECT_NE (clear.getToggleState(), wasOn) << "click " << i + 1;
    }

    selectLane (Lane::skip);
    for (int k = 0; k < 16; ++k)
    {
        processor.getPatternModel().getBank().stepSkip (1, 0, k).setValueNotifyingHost (0.5f);
        processor.getPatternModel().getBank().stepSkip (1, 1, k).setValueNotifyingHost (0.5f);
    }

    // The second click finds the values already at zero and must leave the button's state alone as
    // well.
    for (int i = 0; i < 2; ++i)
    {
        const auto state = clear.getToggleState();
        click (clear);
        EXPECT_EQ (clear.getToggleState(), state) << "a step lane's clear does not toggle";
    }

    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (laneObject (Lane::skip, 1, 0, k).getValue(), 0.0f) << "step " << k + 1;
        EXPECT_EQ (laneObject (Lane::skip, 1, 1, k).getValue(), 0.5f) << "track 2 is not touched";
        EXPECT_EQ (bar (0, k).getValue(), 0.0);
    }
}

//==============================================================================
TEST_F (StepGrid, ClickingTheSelectedPatternsButtonChangesNothing)
{
    choosePattern (4);
    GuiTest::HostRecorder host (processor);
    const auto index = processor.getPatternModel().getSelectedPatternParameter().getParameterIndex();

    click (EditorInspector (*editor).getPatternButton (4));
    TestHost::runBlock (processor);

    EXPECT_EQ (TestHost::plain (processor, "PATTERN"), 4.0f);
    // The counts cannot be negative, so a sum of 0 means there was no change, no begin and no end.
    EXPECT_EQ (host.changes[index] + host.begins[index] + host.ends[index], 0);
    // The exchange reads the flag and leaves it false, so the check after the next click sees only
    // that click's switch. The editor's timer is not called in between, so the flag is read just
    // as the block left it.
    EXPECT_FALSE (processor.getWindowFeed().patternSwitched.exchange (false));

    for (int p = 0; p < 16; ++p)
        EXPECT_EQ (EditorInspector (*editor).getPatternButton (p).getToggleState(), p == 4) << "pattern " << p;

    // Another pattern's button: one gesture and a switch.
    click (EditorInspector (*editor).getPatternButton (9));
    TestHost::runBlock (processor);
    EXPECT_EQ (TestHost::plain (processor, "PATTERN"), 9.0f);
    EXPECT_EQ (host.begins[index], 1);
    EXPECT_EQ (host.ends[index], 1);
    EXPECT_TRUE (processor.getWindowFeed().patternSwitched.load());

    for (int p = 0; p < 16; ++p)
        EXPECT_EQ (EditorInspector (*editor).getPatternButton (p).getToggleState(), p == 9) << "pattern " << p;
}

TEST_F (StepGrid, PatternButtonsFollowThePatternParameter)
{
    // Neither a block nor the editor's timer runs before the buttons are read, so they have to
    // follow the parameter by themselves.
    TestHost::setPlain (processor, "PATTERN", 12.0f);

    for (int p = 0; p < 16; ++p)
        EXPECT_EQ (EditorInspector (*editor).getPatternButton (p).getToggleState(), p == 12) << "pattern " << p;

    EXPECT_EQ (EditorInspector (*editor).getPatternButton (12).getComponentID(), "PATTERN_LOAD");
}

TEST_F (StepGrid, TheSpeedBoxNamesEverySpeed)
{
    const char* names[] { "/2", "/1.5", "x1", "x1.5", "x2", "x3", "x4", "x6", "x8", "x12" };

    for (int speed = 1; speed <= 10; ++speed)
    {
        // Speeds count from 1 and the array from 0, so speed 7 is names[6], \"x4\". The box uses
        // the same numbers as item IDs, which in JUCE must not be 0.
        TestHost::setPlain (processor, trackId (5, " SPEED"), (float) speed);
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (row (5).getSpeedBox().getText(), juce::String (names[speed - 1])) << "speed " << speed;
    }

    // The loop left the speed at 10, so choosing 7 is a real change, and the synchronous
    // notification writes the parameter before the call returns.
    row (5).getSpeedBox().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (TestHost::plain (processor, trackId (5, " SPEED")), 7.0f) << "x4 is speed 7";
}

//==============================================================================
TEST_F (StepGrid, AfterASwitchTheBarsShowTheNewPatternsGatesAtOnce)
{
    // A has bits 0, 2, 4 and 6, D has bits 9, 11, 13 and 15. They share none, so gates left over
    // from A would be wrong on eight steps.
    const int maskOfA = 0b0000000001010101, maskOfD = 0b1010101000000000;
    TestHost::setPlain (processor, trackId (0, " MASK"), (float) maskOfA);
    auto& storedD = processor.getPatternModel().getBank().mask (3, 0);
    // Plain setValue tells no listeners, so the window gets no early notice of the stored mask and
    // has to pick it up at the switch.
    storedD.setValue (storedD.convertTo0to1 ((float) maskOfD));
    selectLane (Lane::delay);

    // The host's next block switches; the live mask's listeners hear of it only from
    // the message thread's own timer, which has not run yet when the window's does.
    click (EditorInspector (*editor).getPatternButton (3));
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    editor->timerCallback();

    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (row (0).getStepSlider (k).isGateOn(), ((maskOfD >> k) & 1) != 0) << "step " << k + 1;
        EXPECT_EQ (stepButton (0, k).getToggleState(), ((maskOfD >> k) & 1) != 0) << "step " << k + 1;
    }

    // And they follow the mask while the lane stays bound.
    TestHost::setPlain (processor, trackId (0, " MASK"), 1.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (row (0).getStepSlider (k).isGateOn(), k == 0) << "step " << k + 1;
}

TEST_F (StepGrid, ADoubleClickResetsNeitherAKnobNorABar)
{
    selectLane (Lane::delay);
    // 0.375 here and 0.25 for the knob are exact in binary, so the checks at the end can compare
    // without a tolerance.
    laneObject (Lane::delay, 0, 2, 6).setValueNotifyingHost (0.375f);
    TestHost::setPlain (processor, "VOICE2 PAN", 0.25f);

    juce::Slider& knob = EditorInspector (*editor).getVoiceControls (1).getKnob (VoiceParam::pan);
    for (auto* slider : { &knob, &bar (2, 6) })
    {
        const auto before = slider->getValue();
        EXPECT_FALSE (slider->isDoubleClickReturnEnabled());

        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        // Called directly on the slider, so its own handler is tested as well as JUCE's
        // double-click setting.
        slider->mouseDoubleClick (GuiTest::mouseEvent (*slider, centre, GuiTest::leftButton, centre, false));
        EXPECT_EQ (slider->getValue(), before) << slider->getTitle();
    }

    EXPECT_EQ (TestHost::plain (processor, "VOICE2 PAN"), 0.25f);
    EXPECT_EQ (laneObject (Lane::delay, 0, 2, 6).getValue(), 0.375f);
}

TEST_F (StepGrid, BarTooltipsSayWhatTheStepPlays)
{
    // Track 1's voice: the knobs a step's amount moves from.
    for (const auto& [suffix, value] : { std::pair { " FREQUENCY START", 100.0f }, { " LEVEL", 0.5f }, { " PAN", 0.5f }, { " RATIO", 0.0f }, { " SPEED", 0.0f }, { " WAVE", 0.0f }, { " RELEASE2", 0.1f } })
        TestHost::setPlain (processor, juce::String ("VOICE1") + suffix, value);

    struct Case
    {
        Lane item;
        float amount;
        const char* text;
    };
    // Delay and skip show the amount itself. The others move from the knob towards the end of its
    // range: level goes from 0.5 half way to 1, which is 75 %, release from 0.1 half way to 1,
    // which is 0.55 or 550 ms, and frequency to the root of 100 * 3000, about 548. Pan at 0.5 is
    // the centre, so half way to 1 reads as 50 % right.
    for (const auto& c : { Case { Lane::delay, 0.43f, "Step 5: 43 %" },
                           Case { Lane::skip, 0.25f, "Step 5: 25 %" },
                           Case { Lanes::modulationOf (VoiceParam::level), 0.5f, "Step 5: 75 %" },
                           Case { Lanes::modulationOf (VoiceParam::pan), 0.5f, "Step 5: 50 % right" },
                           Case { Lanes::modulationOf (VoiceParam::pan), 0.0f, "Step 5: centre" },
                           Case { Lanes::modulationOf (VoiceParam::frequencyStart), 0.5f, "Step 5: 548 Hz" }, // 100 Hz towards 3000 Hz, half way in the logarithm
                           Case { Lanes::modulationOf (VoiceParam::ratio), 0.12f, "Step 5: C:M 2:2" },
                           Case { Lanes::modulationOf (VoiceParam::speed), 0.75f, "Step 5: glide 500 ms" },
                           Case { Lanes::modulationOf (VoiceParam::speed), 0.0f, "Step 5: no glide" },
                           Case { Lanes::modulationOf (VoiceParam::wave), 1.0f, "Step 5: ramp" },
                           Case { Lanes::modulationOf (VoiceParam::release2), 0.5f, "Step 5: 550 ms" } })
    {
        laneObject (c.item, 0, 0, 4).setValueNotifyingHost (c.amount);
        selectLane (c.item);
        EXPECT_EQ (bar (0, 4).getTooltip(), c.text) << "lane " << c.item;
    }
}
