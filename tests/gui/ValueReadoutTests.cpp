// The window answers the gestures on its knobs and step bars: the value shows
// beside the control while it moves (the readout), and Alt-click or Ctrl-click
// (Cmd on macOS) puts it back to its default as one undoable step.

#include "StepGridSupport.h"
#include "base/ParameterIds.h"
#include "editor/ValueBubble.h"
#include "look/Palette.h"

#include <functional>

using namespace ORB;

namespace
{
    class Readout : public GuiTest::StepGridTest
    {
    protected:
        ValueBubble& bubble() { return EditorInspector (*editor).getValueBubble(); }
        ParameterSlider& knob (int voice, VoiceParam p) { return EditorInspector (*editor).getVoiceControls (voice).getKnob (p); }

        bool showsValueOf (const juce::Component& control) { return bubble().isVisible() && bubble().getControl() == &control; }

        /** What the bubble should say for a bar: its tooltip without the step's number. */
        static juce::String tooltipValue (juce::Slider& bar)
        {
            return bar.getTooltip().fromFirstOccurrenceOf (": ", false, false);
        }

        juce::Point<float> centre (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

        void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = GuiTest::leftButton)
        {
            pressedAt = at;
            c.mouseDown (GuiTest::mouseEvent (c, at, mods, at, false));
        }

        void dragUp (juce::Component& c, float pixels, juce::ModifierKeys mods = GuiTest::leftButton)
        {
            c.mouseDrag (GuiTest::mouseEvent (c, pressedAt.translated (0.0f, -pixels), mods, pressedAt, true));
        }

        void release (juce::Component& c)
        {
            c.mouseUp (GuiTest::mouseEvent (c, pressedAt, juce::ModifierKeys(), pressedAt, true));
        }

        /** One notch of the wheel; the slider takes two turns at the same moment for one. */
        void turnWheel (juce::Component& c, float deltaY, juce::ModifierKeys buttons = {})
        {
            wheelTime += juce::RelativeTime::milliseconds (50);
            const auto at = centre (c);
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = deltaY;
            c.mouseWheelMove (GuiTest::mouseEvent (c, at, buttons, at, false, wheelTime), wheel);
        }

        juce::RangedAudioParameter& voiceParameter (int voice, VoiceParam p)
        {
            return *processor.getValueTreeState().getParameter (ParameterIds::voice (voice + 1, p));
        }

        juce::Point<float> pressedAt;
        juce::Time wheelTime = juce::Time::getCurrentTime();
    };

    const juce::ModifierKeys altClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
    const juce::ModifierKeys commandClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };
}

TEST_F (Readout, AKnobShowsItsValueBesideItWhileItIsDraggedAndNotAfter)
{
    struct Case
    {
        int voice;
        VoiceParam parameter;
        float value;
        const char* shown;
    };

    // Every kind of knob, each in its own words.
    const Case cases[] {
        { 0, VoiceParam::level, 0.5f, "50 %" },
        { 1, VoiceParam::pan, 0.25f, "50 % left" },
        { 2, VoiceParam::frequencyStart, 440.0f, "440 Hz" },
        { 3, VoiceParam::frequencyEnd, 50.7614f, "50.8 Hz" },
        { 4, VoiceParam::ratio, 0.25f, "C:M 5:3" },
        { 5, VoiceParam::speed, 0.75f, "glide 500 ms" },
        { 0, VoiceParam::wave, 0.0f, "sine" },
        { 1, VoiceParam::feedback, 0.33f, "33 %" },
        { 2, VoiceParam::release1, 0.206878f, "207 ms" },
        { 3, VoiceParam::release2, 0.0123f, "12 ms" },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (VoiceParams::info (c.parameter).name) + " of voice " + juce::String (c.voice + 1);
        auto& parameter = voiceParameter (c.voice, c.parameter);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.value));
        auto& k = knob (c.voice, c.parameter);
        EXPECT_FALSE (bubble().isVisible()) << name;

        press (k, centre (k));
        EXPECT_TRUE (showsValueOf (k)) << name;
        EXPECT_EQ (bubble().getText(), juce::String (c.shown)) << name;

        // It follows the drag, in the words of the knob's tooltip.
        dragUp (k, 40.0f);
        EXPECT_NE (bubble().getText(), juce::String (c.shown)) << name << " moved";
        EXPECT_EQ (bubble().getText(), k.getTooltip()) << name;

        // Beside the knob, level with it, inside the window.
        EXPECT_FALSE (bubble().getBounds().intersects (k.getBounds())) << name;
        EXPECT_NEAR (bubble().getBounds().getCentreY(), k.getBounds().getCentreY(), 1) << name;
        EXPECT_TRUE (editor->getLocalBounds().contains (bubble().getBounds())) << name;

        release (k);
        EXPECT_FALSE (bubble().isVisible()) << name;
        EXPECT_EQ (bubble().getControl(), nullptr) << name;
    }
}

TEST_F (Readout, AStepBarShowsWhatTheStepWillPlayWhileItIsDragged)
{
    // Track 1's voice: the knobs a step's amount moves from.
    for (const auto& [p, value] : { std::pair { VoiceParam::frequencyStart, 100.0f }, { VoiceParam::level, 0.5f }, { VoiceParam::pan, 0.5f }, { VoiceParam::wave, 0.0f }, { VoiceParam::release2, 0.1f } })
        voiceParameter (0, p).setValueNotifyingHost (voiceParameter (0, p).convertTo0to1 (value));

    struct Case
    {
        Lane lane;
        float amount;
        const char* shown;
    };

    // A press on a bar sets the amount under the mouse; each press is where the amount lies.
    const Case cases[] {
        { Lane::delay, 0.25f, "25 %" },
        { Lane::skip, 0.5f, "50 %" },
        { Lanes::modulationOf (VoiceParam::level), 0.5f, "75 %" },
        { Lanes::modulationOf (VoiceParam::pan), 0.5f, "50 % right" },
        { Lanes::modulationOf (VoiceParam::frequencyStart), 0.5f, "548 Hz" }, // 100 Hz half way to 3000 Hz in the logarithm
        { Lanes::modulationOf (VoiceParam::wave), 0.5f, "quarter pulses" },
        { Lanes::modulationOf (VoiceParam::release2), 0.5f, "550 ms" },
    };

    for (const auto& c : cases)
    {
        selectLane (c.lane);
        auto& b = bar (0, 4);
        laneObject (c.lane, 0, 0, 4).setValueNotifyingHost (c.amount);

        press (b, { (float) b.getWidth() * 0.5f, (float) b.getPositionOfValue (c.amount) });
        ASSERT_FLOAT_EQ ((float) b.getValue(), c.amount) << c.lane << ": the press moved the bar";
        EXPECT_TRUE (showsValueOf (b)) << c.lane;
        EXPECT_EQ (bubble().getText(), juce::String (c.shown)) << c.lane;

        dragUp (b, 8.0f);
        EXPECT_GT (b.getValue(), c.amount) << c.lane;
        EXPECT_EQ (bubble().getText(), tooltipValue (b)) << c.lane;
        EXPECT_FALSE (bubble().getBounds().intersects (b.getBounds())) << c.lane;

        release (b);
        EXPECT_FALSE (bubble().isVisible()) << c.lane;
    }
}

TEST_F (Readout, AWheelTurnShowsTheValueUntilAMomentAfterTheLastTurn)
{
    selectLane (Lane::delay);
    auto& level = knob (1, VoiceParam::level);
    auto& delayBar = bar (2, 6);

    const std::pair<juce::Slider*, std::function<juce::String()>> controls[] {
        { &level, [&] { return level.getTooltip(); } },
        { &delayBar, [&] { return tooltipValue (delayBar); } },
    };

    for (const auto& [control, expected] : controls)
    {
        const auto title = control->getTitle();
        const auto before = control->getValue();

        turnWheel (*control, 0.1f);
        EXPECT_GT (control->getValue(), before) << title;
        EXPECT_TRUE (showsValueOf (*control)) << title;
        EXPECT_EQ (bubble().getText(), expected()) << title;
        EXPECT_TRUE (bubble().isTimerRunning()) << title;
        EXPECT_EQ (bubble().getTimerInterval(), ValueBubble::hideDelayMs) << title;

        // Another turn within the moment: the new value, and the moment starts again.
        const auto first = bubble().getText();
        turnWheel (*control, 0.1f);
        EXPECT_NE (bubble().getText(), first) << title;
        EXPECT_EQ (bubble().getText(), expected()) << title;
        EXPECT_TRUE (showsValueOf (*control)) << title;

        bubble().timerCallback();
        EXPECT_FALSE (bubble().isVisible()) << title;
        EXPECT_EQ (bubble().getControl(), nullptr) << title;
    }
}

TEST_F (Readout, ADragRightAfterAWheelTurnKeepsItsValueInView)
{
    auto& wheeled = knob (0, VoiceParam::level);
    auto& dragged = knob (0, VoiceParam::pan);

    turnWheel (wheeled, 0.1f);
    ASSERT_TRUE (showsValueOf (wheeled));

    // The moment of the wheel passes during the drag: the dragged knob's value stays.
    press (dragged, centre (dragged));
    EXPECT_TRUE (showsValueOf (dragged));
    EXPECT_FALSE (bubble().isTimerRunning());

    // A wheel turn in the middle of the drag (the button held) does not cut it short either.
    turnWheel (dragged, 0.1f, GuiTest::leftButton);
    EXPECT_FALSE (bubble().isTimerRunning());
    dragUp (dragged, 20.0f);
    EXPECT_TRUE (showsValueOf (dragged));
    EXPECT_EQ (bubble().getText(), dragged.getTooltip());

    release (dragged);
    EXPECT_FALSE (bubble().isVisible());
}

TEST_F (Readout, TheReadoutScalesWithTheWindowAndStaysInsideIt)
{
    struct Size
    {
        int width, height;
    };

    std::vector<int> heights;

    for (const auto size : { Size { ORBDrumAudioProcessorEditor::minimumWidth, ORBDrumAudioProcessorEditor::minimumHeight },
                             Size { ORBDrumAudioProcessorEditor::maximumWidth, ORBDrumAudioProcessorEditor::maximumHeight } })
    {
        editor->setSize (size.width, size.height);

        // The window's first knob has room on its right; its last knob has none and
        // shows its value on its left.
        auto& first = knob (0, VoiceParam::level);
        press (first, centre (first));
        EXPECT_GE (bubble().getX(), first.getRight()) << size.width;
        EXPECT_TRUE (editor->getLocalBounds().contains (bubble().getBounds())) << size.width;

        // Drawn in the window's dark colour behind light text.
        const auto snapshot = editor->createComponentSnapshot (bubble().getBounds());
        EXPECT_EQ (snapshot.getPixelAt (juce::roundToInt (bubble().getTextHeight() * 0.2f), bubble().getHeight() / 2), Palette::nearBlack) << size.width;
        heights.push_back (bubble().getHeight());
        release (first);

        auto& last = knob (5, VoiceParam::release2);
        press (last, centre (last));
        EXPECT_LE (bubble().getRight(), last.getX()) << size.width;
        EXPECT_TRUE (editor->getLocalBounds().contains (bubble().getBounds())) << size.width;
        release (last);
    }

    const auto scale = (double) ORBDrumAudioProcessorEditor::maximumHeight / ORBDrumAudioProcessorEditor::minimumHeight;
    EXPECT_NEAR (heights[1] / (double) heights[0], scale, 0.1);
}

TEST_F (Readout, AResizeInTheMiddleOfADragTakesTheReadoutAlong)
{
    editor->setSize (ORBDrumAudioProcessorEditor::minimumWidth, ORBDrumAudioProcessorEditor::minimumHeight);
    auto& level = knob (2, VoiceParam::level);
    press (level, centre (level));
    const auto smallHeight = bubble().getHeight();

    // Hosts resize the window whenever they like, also while the mouse is down.
    editor->setSize (ORBDrumAudioProcessorEditor::maximumWidth, ORBDrumAudioProcessorEditor::maximumHeight);
    EXPECT_TRUE (showsValueOf (level));
    EXPECT_GT (bubble().getHeight(), smallHeight);
    EXPECT_GE (bubble().getX(), level.getRight());
    EXPECT_NEAR (bubble().getBounds().getCentreY(), level.getBounds().getCentreY(), 1);

    release (level);
}

TEST_F (Readout, AltOrCtrlClickPutsAKnobOrABarBackToItsDefaultAsOneUndoStep)
{
    struct Case
    {
        const char* step; // the undo step's name
        Lane lane;        // where the control shows
        std::function<juce::Slider&()> control;
        std::function<juce::RangedAudioParameter&()> object;
        float away;            // a normalised value other than the default
        int gesturesHostHears; // host parameters only: the pattern bank's objects are no host's
    };

    // Knobs of every range (linear, logarithmic, the release curve), the bars of a
    // plain, a counted and a modulation lane, and the swing bar.
    const Case cases[] {
        { "Voice 2 Pan", Lane::gates, [&]() -> juce::Slider& { return knob (1, VoiceParam::pan); }, [&]() -> juce::RangedAudioParameter& { return voiceParameter (1, VoiceParam::pan); }, 0.2f, 1 },
        { "Voice 3 Start Frequency", Lane::gates, [&]() -> juce::Slider& { return knob (2, VoiceParam::frequencyStart); }, [&]() -> juce::RangedAudioParameter& { return voiceParameter (2, VoiceParam::frequencyStart); }, 0.9f, 1 },
        { "Voice 6 Release 1", Lane::gates, [&]() -> juce::Slider& { return knob (5, VoiceParam::release1); }, [&]() -> juce::RangedAudioParameter& { return voiceParameter (5, VoiceParam::release1); }, 0.7f, 1 },
        { "Track 3 Step 7 Delay", Lane::delay, [&]() -> juce::Slider& { return bar (2, 6); }, [&]() -> juce::RangedAudioParameter& { return laneObject (Lane::delay, 0, 2, 6); }, 0.375f, 0 },
        { "Track 1 Step 16 Repeats", Lane::repeats, [&]() -> juce::Slider& { return bar (0, 15); }, [&]() -> juce::RangedAudioParameter& { return laneObject (Lane::repeats, 0, 0, 15); }, 4.0f / 7.0f, 0 },
        { "Track 6 Step 1 Wave", Lanes::modulationOf (VoiceParam::wave), [&]() -> juce::Slider& { return bar (5, 0); }, [&]() -> juce::RangedAudioParameter& { return laneObject (Lanes::modulationOf (VoiceParam::wave), 0, 5, 0); }, 0.6f, 0 },
        { "Pattern A Swing", Lane::gates, [&]() -> juce::Slider& { return EditorInspector (*editor).getSwingSlider(); }, [&]() -> juce::RangedAudioParameter& { return processor.getPatternModel().getBank().swing (0); }, 0.8f, 0 },
    };

    auto& history = processor.getEdits().getHistory();

    for (const auto& c : cases)
    {
        selectLane (c.lane);
        auto& control = c.control();
        auto& object = c.object();

        for (const auto mods : { altClick, commandClick })
        {
            const auto what = juce::String (c.step) + (mods.isAltDown() ? " (Alt)" : " (Ctrl)");
            object.setValueNotifyingHost (c.away);
            const auto away = object.getValue();
            ASSERT_NE (away, object.getDefaultValue()) << what;
            ASSERT_FALSE (history.canUndo()) << what;
            GuiTest::ObjectRecorder gestures (object);

            // The press resets; the drag after it moves nothing and shows no value.
            press (control, centre (control), mods);
            dragUp (control, 40.0f, mods);
            EXPECT_FALSE (bubble().isVisible()) << what;
            release (control);

            EXPECT_EQ (object.getValue(), object.getDefaultValue()) << what;
            EXPECT_FLOAT_EQ ((float) control.getValue(), object.convertFrom0to1 (object.getDefaultValue())) << what;
            EXPECT_EQ (gestures.begins, c.gesturesHostHears) << what;
            EXPECT_EQ (gestures.ends, c.gesturesHostHears) << what;
            EXPECT_EQ (history.getUndoName(), juce::String (c.step)) << what;

            // Once at the default, another reset changes nothing and is no step: one
            // undo goes back to the value before the first.
            press (control, centre (control), mods);
            release (control);

            EXPECT_TRUE (processor.getEdits().undo()) << what;
            EXPECT_EQ (object.getValue(), away) << what;
            EXPECT_FALSE (history.canUndo()) << what << ": the reset was one step";
        }
    }
}

TEST_F (Readout, TheOtherPressesOfAKnobStayWhatTheyWere)
{
    auto& pan = knob (3, VoiceParam::pan);
    auto& parameter = voiceParameter (3, VoiceParam::pan);
    parameter.setValueNotifyingHost (0.25f);

    // A right-click with Alt held is still the right-click: the knob's lane, no reset.
    const juce::ModifierKeys altRightClick { juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier };
    press (pan, centre (pan), altRightClick);
    release (pan);
    EXPECT_EQ (EditorInspector (*editor).getLaneSelector().getSelectedLane(), Lanes::modulationOf (VoiceParam::pan));
    EXPECT_EQ (parameter.getValue(), 0.25f);
    EXPECT_FALSE (bubble().isVisible());

    // Shift is no reset key: a shift-drag turns the knob.
    const juce::ModifierKeys shiftClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
    press (pan, centre (pan), shiftClick);
    dragUp (pan, 40.0f, shiftClick);
    EXPECT_TRUE (showsValueOf (pan));
    release (pan);
    EXPECT_GT (parameter.getValue(), 0.25f);
    EXPECT_NE (parameter.getValue(), parameter.getDefaultValue());
    EXPECT_EQ (processor.getEdits().getHistory().getUndoName(), "Voice 4 Pan");
}
