/*
 * Drives the Copy, Paste and Clear menus of the voices and patterns, mainly by calling an item's
 * action without opening the menu, and reads the result back from the parameters and the menus.
 * items() turns a menu into plain data for expectMenus(), and choose() runs one item found by its
 * text. A voice action shows in the parameters at once, whereas an action on the selected pattern
 * reaches the ACTIVE parameters when the next audio block runs, so those tests check before and
 * after TestHost::runBlock(). Indices of controls count from 0, voice and track numbers in
 * parameter names from 1.
 */
#include "GuiTestSupport.h"
#include "base/ParameterIds.h"

using namespace ORB;

namespace
{
    using EditMenusInTheWindow = GuiTest::EditorTest;

    struct ItemState
    {
        juce::String text;
        bool enabled, ticked;
    };

    std::vector<ItemState> items (const juce::PopupMenu& menu)
    {
        std::vector<ItemState> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return result;
    }

    // Runs the action of the first item with this text. A disabled item or a missing text is a
    // fatal failure, but in GoogleTest that only returns from this function: the calling test goes
    // on.
    void choose (ORB::PopupButton& button, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (button.menu); it.next();)
        {
            if (it.getItem().text == text)
            {
                ASSERT_TRUE (it.getItem().isEnabled) << text;
                it.getItem().action();
                return;
            }
        }

        FAIL() << "no item " << text;
    }

    /** The voice or pattern menus of an editor, as one kind. */
    struct MenuKind
    {
        const char* name;
        int count;
        ORB::PopupButton& (*button) (ORBDrumAudioProcessorEditor&, int);
    };

    const MenuKind voiceMenus { "voice", 6, [] (ORBDrumAudioProcessorEditor& e, int i) -> ORB::PopupButton& { return EditorInspector (e).getVoiceControls (i).getMenuButton(); } };
    const MenuKind patternMenus { "pattern", 16, [] (ORBDrumAudioProcessorEditor& e, int i) -> ORB::PopupButton& { return EditorInspector (e).getPatternButton (i); } };

    // Pass -1 as tickedIndex when no menu may show a tick, since no index equals it. The tick
    // belongs on Copy, in the menu that was copied from, and Paste and Clear must not carry one.
    void expectMenus (ORBDrumAudioProcessorEditor& editor, const MenuKind& kind, bool pasteEnabled, int tickedIndex)
    {
        for (int i = 0; i < kind.count; ++i)
        {
            const auto state = items (kind.button (editor, i).menu);
            ASSERT_EQ (state.size(), 3u) << kind.name << " " << i;
            EXPECT_EQ (state[0].text, "Copy");
            EXPECT_EQ (state[1].text, "Paste");
            EXPECT_EQ (state[2].text, "Clear");
            EXPECT_TRUE (state[0].enabled && state[2].enabled) << kind.name << " " << i;
            EXPECT_EQ (state[1].enabled, pasteEnabled) << kind.name << " " << i;
            EXPECT_EQ (state[0].ticked, i == tickedIndex) << kind.name << " " << i;
            EXPECT_FALSE (state[1].ticked || state[2].ticked);
        }
    }

    // The voice counts from 1 here, one above the index of its controls: voiceId (2, "SOLO") gives
    // "VOICE2 SOLO", which goes with getVoiceControls (1).
    juce::String voiceId (int voice, const char* suffix) { return "VOICE" + juce::String (voice) + " " + suffix; }
    juce::String voiceId (int voice, VoiceParam p) { return ParameterIds::voice (voice, p); }
}

TEST_F (EditMenusInTheWindow, AFreshInstanceHasPasteDisabledEverywhere)
{
    expectMenus (*editor, voiceMenus, false, -1);
    expectMenus (*editor, patternMenus, false, -1);
}

TEST_F (EditMenusInTheWindow, ACopyEnablesPasteInEveryMenuOfItsKindAndTicksTheSource)
{
    struct Case
    {
        const MenuKind& copied;
        int source;
        const MenuKind& other;
    };

    for (const auto& c : { Case { voiceMenus, 1, patternMenus }, Case { patternMenus, 9, voiceMenus } })
    {
        // A new instance each time: its clipboards are empty.
        ORBDrumAudioProcessor fresh;
        auto freshEditor = std::make_unique<ORBDrumAudioProcessorEditor> (fresh);

        choose (c.copied.button (*freshEditor, c.source), "Copy");
        expectMenus (*freshEditor, c.copied, true, c.source);
        expectMenus (*freshEditor, c.other, false, -1);

        // A second copy within the same kind has to move the tick: pattern index 9 loses it and
        // index 0 gains it.
        choose (c.copied.button (*freshEditor, 0), "Copy");
        expectMenus (*freshEditor, c.copied, true, 0);
    }
}

TEST_F (EditMenusInTheWindow, AReopenedEditorKeepsPasteEnabledWithoutATick)
{
    choose (EditorInspector (*editor).getVoiceControls (1).getMenuButton(), "Copy");
    choose (EditorInspector (*editor).getPatternButton (2), "Copy");

    // The old editor goes before the new one opens, while the processor stays. What was copied
    // outlives the window, the tick does not.
    editor.reset();
    openEditor();

    expectMenus (*editor, voiceMenus, true, -1);
    expectMenus (*editor, patternMenus, true, -1);
}

TEST_F (EditMenusInTheWindow, VoiceCopyAndPasteMovesTheSoundButNotMuteOrSolo)
{
    // In VoiceParam order: level, pan, start, end, ratio, speed, wave, feedback, releases, algorithm.
    const float values[] { 0.8f, 0.2f, 333.0f, 77.0f, 0.6f, 0.4f, 0.3f, 0.7f, 0.05f, 0.5f, 1.0f };
    // Each value is picked by the parameter's index, so values needs an entry for each index in
    // the table. It has 11 entries, and an index of 11 would read past its end.
    for (const auto& info : VoiceParams::table)
        TestHost::setPlain (processor, voiceId (2, info.parameter), values[VoiceParams::index (info.parameter)]);

    // Voices 5 and 2 get opposite settings, so a paste that carried mute or solo along would flip
    // the values checked below.
    TestHost::setPlain (processor, voiceId (5, "TOGGLE"), 0.0f);
    TestHost::setPlain (processor, voiceId (5, "SOLO"), 1.0f);
    TestHost::setPlain (processor, voiceId (2, "TOGGLE"), 1.0f);
    TestHost::setPlain (processor, voiceId (2, "SOLO"), 0.0f);

    choose (EditorInspector (*editor).getVoiceControls (1).getMenuButton(), "Copy");
    choose (EditorInspector (*editor).getVoiceControls (4).getMenuButton(), "Paste");

    for (const auto& info : VoiceParams::table)
        EXPECT_NEAR (TestHost::plain (processor, voiceId (5, info.parameter)), TestHost::plain (processor, voiceId (2, info.parameter)), 1.0e-3f) << info.name;

    EXPECT_EQ (TestHost::plain (processor, voiceId (5, "TOGGLE")), 0.0f);
    EXPECT_EQ (TestHost::plain (processor, voiceId (5, "SOLO")), 1.0f);

    // The knobs follow the pasted values.
    EXPECT_NEAR (EditorInspector (*editor).getVoiceControls (4).getKnob (VoiceParam::level).getValue(), 0.8, 1.0e-6);
}

TEST_F (EditMenusInTheWindow, VoiceClearResetsTheSoundToItsDefaults)
{
    TestHost::setPlain (processor, voiceId (3, "LEVEL"), 0.9f);
    TestHost::setPlain (processor, voiceId (3, "RELEASE1"), 0.5f);

    choose (EditorInspector (*editor).getVoiceControls (2).getMenuButton(), "Clear");

    EXPECT_FLOAT_EQ (TestHost::plain (processor, voiceId (3, "LEVEL")), 0.5f);
    EXPECT_NEAR (TestHost::plain (processor, voiceId (3, "RELEASE1")), 0.1f, 1.0e-5f);
}

TEST_F (EditMenusInTheWindow, PasteOrClearOnTheSelectedPatternReloadsItAtTheNextBlock)
{
    struct Case
    {
        const char* item;
        int expectedMask, expectedLength, expectedSpeed;
    };

    // Pattern D gets settings of its own to copy from.
    processor.getPatternModel().getBank().mask (3, 0).setValueNotifyingHost ((float) 0x5555 / 65535.0f);
    // The host's range of 0 to 1 covers lengths 1 to 16 in 15 steps and speeds from 1 in 9 steps:
    // 4 / 15 gives 1 + 4 = 5, and 2 / 9 gives 1 + 2 = 3.
    processor.getPatternModel().getBank().trackSetting (3, 0, PatternBank::lengthSetting).setValueNotifyingHost (4.0f / 15.0f); // 5
    processor.getPatternModel().getBank().trackSetting (3, 0, PatternBank::speedSetting).setValueNotifyingHost (2.0f / 9.0f);   // 3

    for (const auto& c : { Case { "Paste", 0x5555, 5, 3 }, Case { "Clear", 0, 8, 7 } })
    {
        // Live values that neither case expects, set again on each pass, so a reload cannot be
        // mistaken for what was there before.
        TestHost::setPlain (processor, "ACTIVE TRACK 1 MASK", 0x00ff);
        TestHost::setPlain (processor, "ACTIVE TRACK 1 LENGTH", 16);
        TestHost::setPlain (processor, "ACTIVE TRACK 1 SPEED", 10);
        ASSERT_EQ (processor.getPatternModel().getMirroredPattern(), 0);

        choose (EditorInspector (*editor).getPatternButton (3), "Copy");
        choose (EditorInspector (*editor).getPatternButton (0), c.item);

        EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 1 MASK"), (float) 0x00ff) << c.item << ": nothing before the next block";
        // After the edit no pattern counts as mirrored, so the next block loads the selected one
        // again and sets this back to 0.
        EXPECT_EQ (processor.getPatternModel().getMirroredPattern(), -1) << c.item;

        processor.getWindowFeed().patternSwitched.store (false);
        TestHost::runBlock (processor);

        EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 1 MASK"), (float) c.expectedMask) << c.item;
        EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 1 LENGTH"), (float) c.expectedLength) << c.item;
        EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 1 SPEED"), (float) c.expectedSpeed) << c.item;
        EXPECT_EQ (processor.getPatternModel().getMirroredPattern(), 0);
        EXPECT_TRUE (processor.getWindowFeed().patternSwitched.load()) << "the editor rebinds its lanes after this";

        // The button's own click re-applies the same pattern.
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (TestHost::plain (processor, "PATTERN"), 0.0f);
    }
}

TEST_F (EditMenusInTheWindow, ClearOnAnotherPatternChangesNothingUntilItIsSelected)
{
    TestHost::setPlain (processor, "ACTIVE TRACK 2 MASK", 0x0f0f);
    processor.getPatternModel().getBank().mask (6, 1).setValueNotifyingHost ((float) 0x1234 / 65535.0f);

    choose (EditorInspector (*editor).getPatternButton (6), "Clear");
    EXPECT_EQ (processor.getPatternModel().getMirroredPattern(), 0);

    TestHost::runBlock (processor);
    EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 2 MASK"), (float) 0x0f0f);

    // Selecting index 6 is what brings the cleared mask in: the live mask goes from 0x0f0f to 0,
    // not to the 0x1234 stored earlier.
    TestHost::setPlain (processor, "PATTERN", 6.0f);
    TestHost::runBlock (processor);
    EXPECT_EQ (TestHost::plain (processor, "ACTIVE TRACK 2 MASK"), 0.0f);
}

TEST_F (EditMenusInTheWindow, ALeftClickOnAVoiceButtonDoesNothingAndARightClickOpensItsMenu)
{
    const auto before = TestHost::saveState (processor);
    auto& button = EditorInspector (*editor).getVoiceControls (0).getMenuButton();

    // triggerClick() only posts the click, so the queue is dispatched before its effect is
    // checked.
    button.triggerClick();
    GuiTest::dispatchQueuedMessages();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu from a left click";

    const auto centre = button.getLocalBounds().getCentre().toFloat();
    button.mouseDown (GuiTest::mouseEvent (button, centre, GuiTest::rightButton, centre, false));
    // mouseUp() is protected in juce::Button but public in juce::Component, hence the cast. The
    // call is virtual and still reaches the button's own handler.
    static_cast<juce::Component&> (button).mouseUp (GuiTest::mouseEvent (button, centre, {}, centre, false));
    // dismissAllActiveMenus() returns true if a menu was open and also closes it, so this line is
    // both the check and the cleanup.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the right click opened the menu";
    EXPECT_FALSE (button.getToggleState());

    // Comparing the whole saved state catches a change to any saved value, not just to the
    // button's toggle.
    EXPECT_EQ (TestHost::saveState (processor), before);
}
