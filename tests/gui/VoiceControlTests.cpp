/*
 * Drives the voice panels of a real editor window with simulated mouse gestures and checks the
 * result on both sides: the plain parameter values in the processor, and what the controls show.
 * Controls are looked up by their spoken names, such as "Voice 2 Level", and parameters by
 * matching ids, such as "VOICE2 LEVEL", so the two spellings must stay in step with the editor.
 * Some effects must be there as soon as a call returns, while others arrive through the message
 * queue. The tests pump that queue by hand, so the place of each dispatch call is part of what is
 * checked.
 */
#include "GuiTestSupport.h"
#include "editor/FrequencyLabel.h"
#include "editor/ParameterSlider.h"
#include "look/KiruneLookAndFeel.h"

using namespace ORB;

namespace
{
    using VoiceControlsInTheWindow = GuiTest::EditorTest;

    juce::Slider& knob (juce::Component& c)
    {
        auto* slider = dynamic_cast<juce::Slider*> (&c);
        EXPECT_NE (slider, nullptr);
        return *slider;
    }

    // One voice knob with the parameter it edits and the lane a right click on it should select.
    // The names leave out the voice number, so one row serves all six voices.
    struct LaneCase
    {
        const char* knobName;  // after "Voice n "
        const char* parameter; // after "VOICEn "
        Lane lane;
        // The lane box's own wording, which can differ from the knob's name: the knob "Start
        // Frequency" selects the lane "Frequency Start".
        const char* laneText;
    };

    const LaneCase laneCases[] {
        { "Level", "LEVEL", Lanes::modulationOf (VoiceParam::level), "Level" },
        { "Pan", "PAN", Lanes::modulationOf (VoiceParam::pan), "Pan" },
        { "Start Frequency", "FREQUENCY START", Lanes::modulationOf (VoiceParam::frequencyStart), "Frequency Start" },
        { "End Frequency", "FREQUENCY END", Lanes::modulationOf (VoiceParam::frequencyEnd), "Frequency End" },
        { "Ratio", "RATIO", Lanes::modulationOf (VoiceParam::ratio), "Ratio" },
        { "Speed", "SPEED", Lanes::modulationOf (VoiceParam::speed), "Speed" },
        { "Wave", "WAVE", Lanes::modulationOf (VoiceParam::wave), "Wave" },
        { "Feedback", "FEEDBACK", Lanes::modulationOf (VoiceParam::feedback), "Feedback" },
        { "Release 1", "RELEASE1", Lanes::modulationOf (VoiceParam::release1), "Release 1" },
        { "Release 2", "RELEASE2", Lanes::modulationOf (VoiceParam::release2), "Release 2" },
    };
}

TEST_F (VoiceControlsInTheWindow, RightClickingAKnobSelectsItsLaneWithoutMovingIt)
{
    // Delivers whatever is still queued before the first gesture, so that a late message cannot
    // change the lane between a drag and its checks.
    GuiTest::dispatchQueuedMessages();

    for (int voice = 1; voice <= 6; ++voice)
    {
        for (const auto& c : laneCases)
        {
            auto& slider = knob (control ("Voice " + juce::String (voice) + " " + c.knobName));
            // For voice 3 and the third row this gives "VOICE3 FREQUENCY START", while the knob is
            // found as "Voice 3 Start Frequency".
            const auto id = "VOICE" + juce::String (voice) + " " + c.parameter;
            const auto before = TestHost::plain (processor, id);

            // The same upward drag raises a value when made with the left button, so an unchanged
            // value here is down to the button and not to a gesture too small to count.
            GuiTest::dragUp (slider, GuiTest::rightButton);

            // Read before the queue is pumped: the lane box has to change within the gesture
            // itself.
            auto& lanes = EditorInspector (*editor).getLaneSelector();
            EXPECT_EQ (lanes.getSelectedLane(), c.lane) << id;
            EXPECT_EQ (lanes.getText(), juce::String (c.laneText)) << id;
            EXPECT_EQ (TestHost::plain (processor, id), before) << id;

            // The grid is allowed to follow later, through a queued message, so its bound lane is
            // checked only after this.
            GuiTest::dispatchQueuedMessages();
            EXPECT_EQ (EditorInspector (*editor).getBoundLane(), c.lane) << "the grid follows the lane box";
        }
    }
}

TEST_F (VoiceControlsInTheWindow, ALeftDragTurnsAKnobAndLeavesTheLaneAlone)
{
    GuiTest::dispatchQueuedMessages();
    auto& level = knob (control ("Voice 2 Level"));
    const auto before = TestHost::plain (processor, "VOICE2 LEVEL");

    GuiTest::dragUp (level, GuiTest::leftButton);

    EXPECT_GT (TestHost::plain (processor, "VOICE2 LEVEL"), before);
    // Nothing in this test selects a lane, so the box must still be on the gates.
    EXPECT_EQ (EditorInspector (*editor).getLaneSelector().getSelectedLane(), Lane::gates);
}

TEST_F (VoiceControlsInTheWindow, TooltipsShowTheValueAsTheLanesWriteIt)
{
    struct Case
    {
        const char* knobName;
        const char* parameter;
        // In the parameter's own units, not normalised: releases are in seconds, so 0.206878 reads
        // "207 ms", and pan runs from 0 to 1 around 0.5, so 0.88 lies 0.38 of a half range of 0.5
        // to the right, "76 % right".
        float value;
        const char* tooltip;
    };

    // Every kind of knob, with the values that used to read "50.7614Hz", "206.878ms",
    // "0.99" and a bare "0" for a wave.
    const Case cases[] {
        { "Voice 1 Level", "VOICE1 LEVEL", 0.5f, "50 %" },
        { "Voice 1 Release 1", "VOICE1 RELEASE1", 0.1f, "100 ms" },
        { "Voice 2 Release 2", "VOICE2 RELEASE2", 0.206878f, "207 ms" },
        { "Voice 2 Release 2", "VOICE2 RELEASE2", 0.0123f, "12 ms" },
        { "Voice 3 Feedback", "VOICE3 FEEDBACK", 0.33f, "33 %" },
        { "Voice 4 Pan", "VOICE4 PAN", 0.25f, "50 % left" },
        { "Voice 4 Pan", "VOICE4 PAN", 0.5f, "centre" },
        { "Voice 4 Pan", "VOICE4 PAN", 0.88f, "76 % right" },
        { "Voice 5 Start Frequency", "VOICE5 FREQUENCY START", 440.0f, "440 Hz" },
        { "Voice 5 End Frequency", "VOICE5 FREQUENCY END", 50.7614f, "50.8 Hz" },
        { "Voice 6 Ratio", "VOICE6 RATIO", 0.99f, "C:M 9:9" },
        { "Voice 6 Ratio", "VOICE6 RATIO", 0.25f, "C:M 5:3" },
        { "Voice 6 Wave", "VOICE6 WAVE", 0.0f, "sine" },
        { "Voice 6 Wave", "VOICE6 WAVE", 1.0f, "ramp" },
        { "Voice 6 Speed", "VOICE6 SPEED", 0.75f, "glide 500 ms" },
        { "Voice 6 Speed", "VOICE6 SPEED", 0.0f, "no glide" },
        { "Voice 1 Filter Cutoff", "VOICE1 FILTER CUTOFF", 440.0f, "440 Hz" },
        { "Voice 1 Filter Cutoff", "VOICE1 FILTER CUTOFF", 52.37f, "52.4 Hz" },
        { "Voice 2 Filter Resonance", "VOICE2 FILTER RESONANCE", 0.5f, "50 %" },
        { "Voice 3 Filter Envelope", "VOICE3 FILTER ENVELOPE", 0.5f, "+3.0 oct" },
        { "Voice 3 Filter Envelope", "VOICE3 FILTER ENVELOPE", -0.25f, "-1.5 oct" },
        { "Voice 6 Drive", "VOICE6 DRIVE", 0.25f, "25 %" },
    };

    // JUCE creates accessibility handlers only for components inside a native window. Without this
    // the handler below would be null and the test would stop at its first row.
    putOnDesktop();

    for (const auto& c : cases)
    {
        // No messages are dispatched before the tooltip is read, so it must be up to date at once.
        // Rows that share a knob, such as the three for Voice 4 Pan, also show that a new value
        // replaces the old text.
        TestHost::setPlain (processor, c.parameter, c.value);
        auto& slider = knob (control (c.knobName));
        EXPECT_EQ (slider.getTooltip(), juce::String (c.tooltip)) << c.knobName;

        // Screen readers get the same text as the knob's help.
        auto* handler = slider.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getHelp(), juce::String (c.tooltip)) << c.knobName;
    }
}

TEST_F (VoiceControlsInTheWindow, FrequencyLabelsShowWholeHertzUntilOneSecondAfterTheLastChange)
{
    struct Case
    {
        const char* label;
        const char* parameter;
        // The fractions tell cutting off from rounding: 2999.9 must read "2999 Hz", where rounding
        // would give 3000.
        float value;
        const char* shown;
        // The text at rest, expected both before the change and after the timer has fired.
        const char* caption;
    };

    const Case cases[] {
        { "Voice 1 start frequency readout", "VOICE1 FREQUENCY START", 150.7f, "150 Hz", "Start" },
        { "Voice 6 end frequency readout", "VOICE6 FREQUENCY END", 2999.9f, "2999 Hz", "End" },
        { "Voice 3 end frequency readout", "VOICE3 FREQUENCY END", 20.0f, "20 Hz", "End" },
    };

    for (const auto& c : cases)
    {
        auto* label = dynamic_cast<ORB::FrequencyLabel*> (&control (c.label));
        ASSERT_NE (label, nullptr) << c.label;
        EXPECT_EQ (label->getText(), juce::String (c.caption));

        // Host automation reaches the knob, and the knob the label.
        TestHost::setPlain (processor, c.parameter, c.value);
        EXPECT_EQ (label->getText(), juce::String (c.shown)) << c.label;
        EXPECT_TRUE (label->isTimerRunning());
        EXPECT_EQ (label->getTimerInterval(), 1000);

        // Calls the timer's callback directly instead of waiting a second. The callback must also
        // stop the timer, so the caption is restored once per change.
        label->timerCallback();
        EXPECT_EQ (label->getText(), juce::String (c.caption)) << c.label;
        EXPECT_FALSE (label->isTimerRunning());
    }
}

TEST_F (VoiceControlsInTheWindow, MuteIsLitWithTheSoloButtonsOnColoursWhileTheVoiceIsOff)
{
    // Voice 2 is off and soloed, voice 3 is on and not soloed, so one voice has both buttons lit
    // and the other has both unlit.
    TestHost::setPlain (processor, "VOICE2 TOGGLE", 0.0f);
    TestHost::setPlain (processor, "VOICE2 SOLO", 1.0f);
    TestHost::setPlain (processor, "VOICE3 TOGGLE", 1.0f);
    TestHost::setPlain (processor, "VOICE3 SOLO", 0.0f);

    // A pixel inside each button, clear of its letter.
    auto pixel = [] (juce::Component& c) {
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (3, c.getHeight() / 2);
    };

    auto& mutedVoice = control ("Voice 2 mute");
    auto& soloedVoice = control ("Voice 2 solo");
    auto& soundingVoice = control ("Voice 3 mute");
    auto& unsoloedVoice = control ("Voice 3 solo");

    EXPECT_EQ (pixel (mutedVoice), pixel (soloedVoice));
    EXPECT_EQ (pixel (soundingVoice), pixel (unsoloedVoice));
    // Without this the two checks above would also pass if every button were painted alike.
    EXPECT_NE (pixel (mutedVoice), pixel (soundingVoice));

    auto& muteButton = dynamic_cast<juce::Button&> (mutedVoice);
    auto& soloButton = dynamic_cast<juce::Button&> (soloedVoice);
    // The colours are swapped because the mute button's toggle state is the voice's on switch: it
    // is lit when its toggle is off, so its "off" text colour must be the solo button's "on"
    // colour.
    EXPECT_EQ (muteButton.findColour (juce::TextButton::textColourOffId), soloButton.findColour (juce::TextButton::textColourOnId));
    EXPECT_EQ (muteButton.findColour (juce::TextButton::textColourOnId), soloButton.findColour (juce::TextButton::textColourOffId));
}

TEST_F (VoiceControlsInTheWindow, ButtonsAndTheAlgorithmBoxEditTheirParameters)
{
    auto& mute = dynamic_cast<juce::Button&> (control ("Voice 4 mute"));
    auto& solo = dynamic_cast<juce::Button&> (control ("Voice 4 solo"));
    auto& algorithm = dynamic_cast<juce::ComboBox&> (control ("Voice 4 algorithm"));

    // The voice has to be on first, since setToggleState notifies only when the state changes. The
    // synchronous notification then lets the parameter be read on the next line.
    TestHost::setPlain (processor, "VOICE4 TOGGLE", 1.0f);
    mute.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (TestHost::plain (processor, "VOICE4 TOGGLE"), 0.0f) << "the mute button's state is the voice's on switch";

    solo.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (TestHost::plain (processor, "VOICE4 SOLO"), 1.0f);

    // ComboBox ids start at 1, because 0 means nothing is selected, while the parameter counts
    // from 0: id 2 gives the value 1.
    algorithm.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (TestHost::plain (processor, "VOICE4 ALGO"), 1.0f);
    TestHost::setPlain (processor, "VOICE4 ALGO", 0.0f);
    EXPECT_EQ (algorithm.getText(), juce::String ("FM"));
    EXPECT_EQ (algorithm.getNumItems(), 2);
}

namespace
{
    const char* const characterKnobs[] { "Filter Cutoff", "Filter Resonance", "Filter Envelope", "Drive" };

    // Flips a voice's panel to its other page, so a second call turns it back. triggerClick only
    // posts the click, and the page has not turned until the queue is dispatched.
    void turnPage (juce::Component& menuButton)
    {
        dynamic_cast<juce::Button&> (menuButton).triggerClick();
        GuiTest::dispatchQueuedMessages();
    }
}

TEST_F (VoiceControlsInTheWindow, AClickOnTheVoiceNumberTurnsToTheFilterAndDriveAndBack)
{
    for (int v = 1; v <= 6; ++v)
    {
        const auto voice = "Voice " + juce::String (v) + " ";
        auto& menu = control (voice + "menu");
        auto& level = control (voice + "Level");
        auto& mode = control (voice + "filter mode");
        // Each pass relies on starting from the first page, which is why the loop turns the page
        // back at its end.
        ASSERT_TRUE (level.isVisible());
        ASSERT_FALSE (mode.isVisible());

        turnPage (menu);
        EXPECT_FALSE (level.isVisible()) << v;
        EXPECT_FALSE (control (voice + "start frequency readout").isVisible()) << v;
        EXPECT_TRUE (mode.isVisible()) << v;
        for (const auto* name : characterKnobs)
            EXPECT_TRUE (control (voice + name).isVisible()) << voice << name;

        // The other panels stay where they were.
        if (v < 6)
        {
            EXPECT_TRUE (control ("Voice " + juce::String (v + 1) + " Level").isVisible());
        }

        turnPage (menu);
        EXPECT_TRUE (level.isVisible()) << v;
        EXPECT_FALSE (mode.isVisible()) << v;
        EXPECT_FALSE (control (voice + "Drive").isVisible()) << v;
    }
}

TEST_F (VoiceControlsInTheWindow, TheFilterAndDriveFitTheirPanelAtTheSmallestSize)
{
    editor->setSize (821, 616);

    for (int v = 1; v <= 6; ++v)
    {
        const auto voice = "Voice " + juce::String (v) + " ";
        turnPage (control (voice + "menu"));

        // The menu button's left edge and the algorithm box's right edge serve as the panel's
        // sides. Positions are relative to a control's parent, so the comparisons need these
        // controls to share one.
        const auto left = control (voice + "menu").getX();
        const auto right = control (voice + "algorithm").getRight();
        const auto knobSize = control (voice + "Level").getBounds().getWidth();

        // The mode box goes in first, so areas[0] is the box and areas[1] to areas[4] are the
        // knobs.
        std::vector<juce::Rectangle<int>> areas { control (voice + "filter mode").getBounds() };
        for (const auto* name : characterKnobs)
        {
            const auto bounds = control (voice + name).getBounds();
            EXPECT_EQ (bounds.getWidth(), knobSize) << voice << name << ": as legible as the other knobs";
            areas.push_back (bounds);
        }

        // Within the panel, below its buttons, clear of each other.
        for (size_t i = 0; i < areas.size(); ++i)
        {
            EXPECT_GE (areas[i].getX(), left) << voice << i;
            EXPECT_LE (areas[i].getRight(), right) << voice << i;
            EXPECT_GE (areas[i].getY(), control (voice + "algorithm").getBottom()) << voice << i;
            // Starting at i + 1 compares each pair once, ten pairs for the five areas. Rectangles
            // that merely touch do not intersect.
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE (areas[i].intersects (areas[j])) << voice << i << " " << j;
        }

        EXPECT_GE (areas[0].getHeight(), 20) << "the mode box's text stays readable";
    }
}

TEST_F (VoiceControlsInTheWindow, TheFilterModeBoxEditsItsParameter)
{
    auto& mode = dynamic_cast<juce::ComboBox&> (control ("Voice 4 filter mode"));
    EXPECT_EQ (mode.getNumItems(), 4);
    mode.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (TestHost::plain (processor, "VOICE4 FILTER MODE"), 2.0f);
    EXPECT_EQ (mode.getText(), juce::String ("Band-pass"));

    // The other direction: a change of the parameter must show in the box without a dispatch.
    TestHost::setPlain (processor, "VOICE4 FILTER MODE", 3.0f);
    EXPECT_EQ (mode.getText(), juce::String ("High-pass"));
}

TEST_F (VoiceControlsInTheWindow, EachTurnOfAFilterOrDriveKnobIsOneUndoStep)
{
    GuiTest::dispatchQueuedMessages();
    turnPage (control ("Voice 2 menu"));

    for (const auto* name : characterKnobs)
    {
        auto& slider = knob (control (juce::String ("Voice 2 ") + name));
        const auto before = slider.getValue();

        GuiTest::dragUp (slider, GuiTest::leftButton);
        const auto turned = slider.getValue();
        // Shows that the drag did something, so that the undo below has a turn of this knob to
        // take back.
        EXPECT_GT (turned, before) << name;

        processor.getEdits().undo();
        GuiTest::dispatchQueuedMessages();
        // If the drag had been recorded as several steps, one undo would stop at a value in
        // between.
        EXPECT_EQ (slider.getValue(), before) << name << ": one undo takes the whole turn back";

        processor.getEdits().redo();
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (slider.getValue(), turned) << name;
    }
}
