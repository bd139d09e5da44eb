// The window against the audio thread: what it reads of the live values, when it
// rebinds, and how it keeps a gesture whole while patterns switch under it.

#include "StepGridSupport.h"
#include "support/HandOverObserver.h"
#include "base/ParameterIds.h"

using namespace ORB;

namespace
{
    using WindowHandOver = GuiTest::StepGridTest;

    int integerOf (const juce::RangedAudioParameter& p) { return TestHost::integer (p); }

    /** A drag across a control in several moves, as a mouse gives them. */
    void dragInSteps (juce::Component& target, int moves, juce::Point<float> by)
    {
        const auto start = target.getLocalBounds().getCentre().toFloat();
        target.mouseDown (GuiTest::mouseEvent (target, start, GuiTest::leftButton, start, false));

        for (int i = 1; i <= moves; ++i)
            target.mouseDrag (GuiTest::mouseEvent (target, start + by * ((float) i / (float) moves), GuiTest::leftButton, start, true));

        target.mouseUp (GuiTest::mouseEvent (target, start + by, juce::ModifierKeys(), start, true));
    }
}

TEST_F (WindowHandOver, ASwitchWhileTheLanesAreBeingBoundIsNotLost)
{
    selectLane (Lane::delay);
    editor->timerCallback();

    // The host switches to C; while the window binds its lanes to C, a MIDI note
    // (or the host's automation) switches on to H.
    TestHost::setPlain (processor, ParameterIds::pattern, 2.0f);
    TestHost::runBlock (processor);

    {
        bool switched = false;
        const HandOverObserver midway ([&] (const juce::String& place) {
            if (place == "window: binding lanes" && ! std::exchange (switched, true))
            {
                TestHost::setPlain (processor, ParameterIds::pattern, 7.0f);
                TestHost::runBlock (processor);
            }
        });

        editor->timerCallback();
        ASSERT_TRUE (switched);
    }

    editor->timerCallback();
    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 7);
    EXPECT_EQ (EditorInspector (*editor).getSwingSlider().getPattern(), 7);

    // And the bars edit H's values, not C's.
    auto& onH = laneObject (Lane::delay, 7, 0, 0);
    auto& onC = laneObject (Lane::delay, 2, 0, 0);
    const auto cBefore = onC.getValue();
    GuiTest::dragUp (bar (0, 0), GuiTest::leftButton);
    EXPECT_GT (onH.getValue(), 0.0f);
    EXPECT_EQ (onC.getValue(), cBefore);
}

TEST_F (WindowHandOver, ADragIsOneStepOnThePatternItStartedOnWhateverSwitchesUnderIt)
{
    auto& history = processor.getEdits().getHistory();
    auto& swing = EditorInspector (*editor).getSwingSlider();
    const auto& bank = processor.getPatternModel().getBank();
    const auto swingA = bank.swing (0).getValue();
    const auto swingD = bank.swing (3).getValue();

    // A drag in many moves, with the pattern switching in the middle of it.
    history.clear();
    const auto start = swing.getLocalBounds().getCentre().toFloat();
    swing.mouseDown (GuiTest::mouseEvent (swing, start, GuiTest::leftButton, start, false));
    for (int i = 1; i <= 6; ++i)
    {
        if (i == 3)
            choosePattern (3);
        swing.mouseDrag (GuiTest::mouseEvent (swing, start.translated (4.0f * (float) i, 0.0f), GuiTest::leftButton, start, true));
    }
    swing.mouseUp (GuiTest::mouseEvent (swing, start.translated (24.0f, 0.0f), juce::ModifierKeys(), start, true));

    EXPECT_NE (bank.swing (0).getValue(), swingA) << "the drag went on editing pattern A";
    EXPECT_EQ (bank.swing (3).getValue(), swingD);
    EXPECT_EQ (history.getNumSteps(), 2) << "the pattern click and the one drag";
    EXPECT_EQ (history.getUndoName(), "Pattern A Swing");
    EXPECT_EQ (swing.getPattern(), 3) << "released, the bar shows the pattern now selected";

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (bank.swing (0).getValue(), swingA);

    // Every kind of dragged control: a drag in many moves is one step.
    selectLane (Lane::skip);
    struct Case
    {
        const char* name;
        juce::Component* control;
        juce::Point<float> by;
    };
    const Case cases[] {
        { "swing", &swing, { 30.0f, 0.0f } },
        { "bar", &bar (2, 5), { 0.0f, -40.0f } },
        { "knob", &control ("Voice 2 Level"), { 0.0f, -60.0f } },
    };

    for (const auto& c : cases)
    {
        history.clear();
        dragInSteps (*c.control, 8, c.by);
        EXPECT_EQ (history.getNumSteps(), 1) << c.name;
    }
}

TEST_F (WindowHandOver, WithoutAudioAClickedLetterShowsItsPatternAndTakesTheEditsThatFollow)
{
    // Audio ran once, then stopped (no sound card, or a host that stopped processing).
    // Pattern B has gates and a delay of its own, so the window shows which one it binds.
    const auto& bank = processor.getPatternModel().getBank();
    const auto maskOfA = integerOf (bank.mask (0, 0));
    const auto maskOfB = maskOfA ^ 0x0f0f;
    bank.mask (1, 0).setValue (bank.mask (1, 0).convertTo0to1 ((float) maskOfB));
    auto& delayOfA = laneObject (Lane::delay, 0, 0, 2);
    auto& delayOfB = laneObject (Lane::delay, 1, 0, 2);
    delayOfB.setValueNotifyingHost (0.75f);
    delayOfA.setValueNotifyingHost (0.25f);
    const auto delayA = delayOfA.getValue();

    // The letter B, and no block, no timer tick: the grid shows B at once.
    GuiTest::click (EditorInspector (*editor).getPatternButton (1));
    EXPECT_TRUE (EditorInspector (*editor).getPatternButton (1).getToggleState());
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (stepButton (0, s).getToggleState(), ((maskOfB >> s) & 1) != 0) << "step " << s + 1;

    // A step click lands in B.
    GuiTest::click (stepButton (0, 5));
    EXPECT_EQ (integerOf (bank.mask (1, 0)), maskOfB ^ (1 << 5));
    EXPECT_EQ (integerOf (bank.mask (0, 0)), maskOfA);

    // Back to A in a step lane, again without audio: the bars show A's values at
    // once, and a drag lands in A.
    selectLane (Lane::delay);
    EXPECT_FLOAT_EQ ((float) bar (0, 2).getValue(), 0.75f);
    GuiTest::click (EditorInspector (*editor).getPatternButton (0));
    EXPECT_EQ (EditorInspector (*editor).getLanePattern(), 0);
    EXPECT_FLOAT_EQ ((float) bar (0, 2).getValue(), delayA);
    GuiTest::dragUp (bar (0, 2), GuiTest::leftButton);
    EXPECT_NE (delayOfA.getValue(), delayA);
    EXPECT_EQ (delayOfB.getValue(), 0.75f);

    // And the gates are A's, where a click lands.
    selectLane (Lane::gates);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (stepButton (0, s).getToggleState(), ((maskOfA >> s) & 1) != 0) << "step " << s + 1;
    GuiTest::click (stepButton (0, 9));
    EXPECT_EQ (integerOf (bank.mask (0, 0)), maskOfA ^ (1 << 9));
    EXPECT_EQ (integerOf (bank.mask (1, 0)), maskOfB ^ (1 << 5));

    // When audio comes back, it plays what the window shows.
    TestHost::runBlock (processor);
    editor->timerCallback();
    EXPECT_EQ (processor.getPatternModel().getMirroredPattern(), 0);
    EXPECT_EQ (integerOf (processor.getPatternModel().liveParameter (0, ModelValue::TrackValue::mask)), maskOfA ^ (1 << 9));
    EXPECT_EQ (integerOf (bank.mask (1, 0)), maskOfB ^ (1 << 5));
}

TEST (WindowBeforeAudio, ClicksShowAndTheSpeedBoxFollowsTheLiveValuesBeforeAnyAudioRuns)
{
    // A host that has not started processing yet, or the Standalone app without a
    // sound card: a reload is pending, the live values wait for the first block.
    ORBDrumAudioProcessor processor;
    {
        ORBDrumAudioProcessorEditor editor (processor);
        editor.stopTimer();
        GuiTest::dispatchQueuedMessages();

        const auto& bank = processor.getPatternModel().getBank();
        const auto pattern = integerOf (processor.getPatternModel().getSelectedPatternParameter());
        auto& row = EditorInspector (editor).getTrackControls (0);

        // A step click stays on the button, and lands in the bank the reload copies.
        auto& step = row.getStepButton (6);
        const auto wasOn = step.getToggleState();
        GuiTest::click (step);
        GuiTest::dispatchQueuedMessages();
        EXPECT_NE (step.getToggleState(), wasOn);
        EXPECT_EQ (((integerOf (bank.mask (pattern, 0)) >> 6) & 1) != 0, ! wasOn);

        // So does a length click.
        const auto length = integerOf (bank.length (pattern, 1));
        GuiTest::click (EditorInspector (editor).getTrackControls (1).getMinusButton());
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (integerOf (bank.length (pattern, 1)), length - 1);
        EXPECT_EQ (integerOf (processor.getPatternModel().liveParameter (1, ModelValue::TrackValue::length)), length - 1);

        // The speed box shows the live speed and follows the host's automation of it.
        auto& speed = row.getSpeedBox();
        TestHost::setPlain (processor, "ACTIVE TRACK 1 SPEED", 3.0f);
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (speed.getSelectedItemIndex(), 2);

        // The first block keeps every click.
        TestHost::runBlock (processor);
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (((integerOf (processor.getPatternModel().liveParameter (0, ModelValue::TrackValue::mask)) >> 6) & 1) != 0, ! wasOn);
        EXPECT_EQ (step.getToggleState(), ! wasOn);
        EXPECT_EQ (integerOf (processor.getPatternModel().liveParameter (1, ModelValue::TrackValue::length)), length - 1);

        // And a later switch moves the box to the new pattern's speed.
        bank.speed (9, 0).setValue (bank.speed (9, 0).convertTo0to1 (9.0f));
        TestHost::setPlain (processor, ParameterIds::pattern, 9.0f);
        TestHost::runBlock (processor);
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (speed.getSelectedItemIndex(), 8);
    }
    GuiTest::dispatchQueuedMessages();
}

TEST_F (WindowHandOver, ALearntControllerWhileTheLanesAreBeingBoundMovesTheSwingTheBarShows)
{
    auto& learn = processor.getMidiLearn();
    const auto controllerBlock = [this] (int value) { TestHost::runControllerBlock (processor, 1, 21, value); };

    learn.learn (MidiLearn::swingControl);
    controllerBlock (0);
    learn.followAudioThread();
    editor->timerCallback();

    // The host switches to C; while the window binds its lanes to C, the controller
    // turns the swing up, before the message thread has told anyone.
    TestHost::setPlain (processor, ParameterIds::pattern, 2.0f);
    TestHost::runBlock (processor);
    {
        bool moved = false;
        const HandOverObserver midway ([&] (const juce::String& place) {
            if (place == "window: binding lanes" && ! std::exchange (moved, true))
                controllerBlock (127);
        });

        editor->timerCallback();
        ASSERT_TRUE (moved);
    }

    learn.followAudioThread();
    editor->timerCallback();

    const auto& bank = processor.getPatternModel().getBank();
    auto& swing = EditorInspector (*editor).getSwingSlider();
    EXPECT_EQ (swing.getPattern(), 2);
    EXPECT_EQ (bank.swing (2).getValue(), 1.0f) << "the selected pattern's swing moved";
    EXPECT_EQ (swing.getValue(), 0.75) << "and the bar shows it";
    EXPECT_EQ (bank.swing (0).getValue(), 0.0f) << "pattern A's swing, which the controller left, stays where it put it";
}
