// MIDI learn in the window: a right click on a knob, the swing bar, a speed box or
// a control of a voice's filter and drive opens its menu; "Learn MIDI CC" makes the next controller move the control as the
// window shows it, the menu then names the controller, and "Forget MIDI CC" ends it.

#include "StepGridSupport.h"
#include "editor/MidiLearnMenu.h"

using namespace ORB;

namespace
{
    using MidiLearnInTheWindow = GuiTest::StepGridTest;
    using GuiTest::choose, GuiTest::isEnabled, GuiTest::isTicked;

    /** Whether the menu has an item of that text, whatever it does. */
    bool hasItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return true;
        return false;
    }

    /** A controller, then the message thread's hand-over, which the window hears. */
    void controllerBlock (ORBDrumAudioProcessor& p, int channel, int number, int value)
    {
        TestHost::runControllerBlock (p, channel, number, value, 10);
        p.getMidiLearn().followAudioThread();
    }
}

TEST_F (MidiLearnInTheWindow, ARightClickOpensTheMenuAndALearntControllerMovesTheControlAsShown)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component&()> component;
        int control;
        std::function<double()> shown; // what the control shows: its value, or its item
        double atTop, atBottom;
    };

    EditorInspector inspector (*editor);
    auto& knob = inspector.getVoiceControls (2).getKnob (VoiceParam::feedback);
    auto& swing = inspector.getSwingSlider();
    auto& speed = inspector.getTrackControls (4).getSpeedBox();
    auto& character = inspector.getVoiceControls (1);
    character.showCharacter (true);
    auto& cutoff = character.getCharacterKnob (CharacterParam::cutoff);
    auto& filterMode = character.getFilterModeBox();
    const Case cases[] {
        { "voice 3's feedback knob", [&]() -> juce::Component& { return knob; }, MidiLearn::knobControl (2, VoiceParam::feedback),
          [&] { return knob.getValue(); }, knob.getMaximum(), knob.getMinimum() },
        { "the swing bar", [&]() -> juce::Component& { return swing; }, MidiLearn::swingControl, [&] { return swing.getValue(); }, 0.75, 0.5 },
        { "track 5's speed box", [&]() -> juce::Component& { return speed; }, MidiLearn::speedControl (4),
          [&] { return (double) speed.getSelectedItemIndex(); }, 9.0, 0.0 }, // "x12" .. "/2"
        { "voice 2's cutoff knob", [&]() -> juce::Component& { return cutoff; }, MidiLearn::characterControl (1, CharacterParam::cutoff),
          [&] { return cutoff.getValue(); }, cutoff.getMaximum(), cutoff.getMinimum() },
        { "voice 2's filter mode box", [&]() -> juce::Component& { return filterMode; }, MidiLearn::characterControl (1, CharacterParam::filterMode),
          [&] { return (double) filterMode.getSelectedItemIndex(); }, 3.0, 0.0 }, // "High-pass" .. "Off"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The right click opens a menu and leaves the control where it was.
        const auto before = c.shown();
        GuiTest::dragUp (c.component(), GuiTest::rightButton);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
        EXPECT_EQ (c.shown(), before);

        auto menu = inspector.createLearnMenu (c.control);
        EXPECT_FALSE (isEnabled (menu, MidiLearnMenu::forgetText)) << "nothing to forget yet";
        ASSERT_TRUE (choose (menu, MidiLearnMenu::learnText));
        EXPECT_TRUE (isTicked (inspector.createLearnMenu (c.control), MidiLearnMenu::learnText)) << "ticked while it waits";

        // The ends of the range, as far as a parameter kept in single precision maps
        // them back (an exponential cutoff reaches 20000 Hz less a hundredth).
        const auto atEnd = [] (double shown, double end) { return std::abs (shown - end) <= 1.0e-6 * std::max (1.0, std::abs (end)); };
        controllerBlock (processor, 1, 74, 127);
        EXPECT_PRED2 (atEnd, c.shown(), c.atTop);
        controllerBlock (processor, 1, 74, 0);
        EXPECT_PRED2 (atEnd, c.shown(), c.atBottom);

        menu = inspector.createLearnMenu (c.control);
        EXPECT_TRUE (hasItem (menu, "CC 74 ch 1"));
        EXPECT_FALSE (isTicked (menu, MidiLearnMenu::learnText));
        ASSERT_TRUE (choose (menu, MidiLearnMenu::forgetText));

        controllerBlock (processor, 1, 74, 127);
        EXPECT_PRED2 (atEnd, c.shown(), c.atBottom) << "forgotten, the controller moves nothing";
        EXPECT_FALSE (hasItem (inspector.createLearnMenu (c.control), "CC 74 ch 1"));
    }

    // The knob's right click also chose its lane, as before; the filter and drive have no lane.
    EXPECT_EQ (inspector.getLaneSelector().getSelectedLane(), Lanes::modulationOf (VoiceParam::feedback));
}
