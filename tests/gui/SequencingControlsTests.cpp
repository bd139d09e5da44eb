// The window's controls for choke groups, repeats, conditions, fill and one-shots.

#include "StepGridSupport.h"
#include "base/StepCondition.h"
#include "plugin/OneShot.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace ORB;

namespace
{
    using SequencingControls = GuiTest::StepGridTest;
    using GuiTest::choose, GuiTest::isTicked, GuiTest::click;

    /** Whatever opens on a right click of a voice's number, submenus included. */
    juce::PopupMenu voiceMenu (ORBDrumAudioProcessorEditor& editor, int voice)
    {
        // The menu is fetched at each call and returned by value, so a check sees the ticks as
        // they stand now, not those from before a choice.
        return EditorInspector (editor).getVoiceControls (voice).getMenuButton().menuToShow();
    }
}

TEST_F (SequencingControls, AVoicesChokeGroupIsChosenInItsMenuAndShownUnderItsNumber)
{
    // Voices count from 0 here, so index 3 is the "Voice 4" of the undo name. The badge is held by
    // reference and must follow each later change and undo by itself.
    auto& badge = EditorInspector (*editor).getVoiceControls (3).getChokeGroupBadge();
    EXPECT_EQ (badge.getGroup(), 0);
    EXPECT_TRUE (isTicked (voiceMenu (*editor, 3), "None"));

    ASSERT_TRUE (choose (voiceMenu (*editor, 3), "Group 2"));
    EXPECT_EQ (processor.getSettings().getChokeGroup (3), 2);
    EXPECT_EQ (badge.getGroup(), 2);
    EXPECT_TRUE (isTicked (voiceMenu (*editor, 3), "Group 2"));
    EXPECT_FALSE (isTicked (voiceMenu (*editor, 3), "None"));
    EXPECT_EQ (processor.getEdits().getHistory().getUndoName(), "Voice 4 Choke Group");

    // The menu's own items stay as they were, the panel's page and the group after them.
    const auto menu = voiceMenu (*editor, 3);
    // The iterator refers to the menu, which is why the menu is kept in a local variable. It stays
    // at the top level, so the groups inside "Choke group" are not listed.
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::StringArray texts;
    while (items.next())
        texts.add (items.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Copy", "Paste", "Clear", "", "Filter and drive", "Choke group" }));

    // That item turns the panel to its filter and drive, ticked while it shows them.
    auto& panel = EditorInspector (*editor).getVoiceControls (3);
    ASSERT_TRUE (choose (voiceMenu (*editor, 3), "Filter and drive"));
    EXPECT_TRUE (panel.showsCharacter());
    EXPECT_TRUE (panel.getFilterModeBox().isVisible());
    EXPECT_TRUE (isTicked (voiceMenu (*editor, 3), "Filter and drive"));
    // The item works as a toggle: the first choice shows the page, the second turns back.
    ASSERT_TRUE (choose (voiceMenu (*editor, 3), "Filter and drive"));
    EXPECT_FALSE (panel.showsCharacter());

    // The dots run down from the number, left of the Level knob, inside the panel;
    // undo takes them away.
    editor->setSize (1264, 948);
    // Panels start at x = 10 and repeat every 209 pixels; the badge sits 5 pixels inside its own,
    // so voice index 3 has it at 10 + 627 + 5 = 642.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (10 + 3 * 209 + 5, 58, 11, 41));
    // One undo reaches the choke group, so turning the panel's page twice has left no steps in the
    // history.
    ASSERT_TRUE (processor.getEdits().undo());
    EXPECT_EQ (badge.getGroup(), 0);
}

TEST_F (SequencingControls, TheFillButtonHoldsFillWhilePressedAndAModifierClickLatchesIt)
{
    auto& fill = EditorInspector (*editor).getFillButton();
    const auto& fillSwitch = processor.getEngine().getFillSwitch();
    const auto centre = fill.getLocalBounds().getCentre().toFloat();
    // The left button is added to whatever modifiers are given: press ({}) is a plain click and
    // press with Shift is a Shift-click.
    const auto press = [&] (juce::ModifierKeys mods) {
        fill.mouseDown (GuiTest::mouseEvent (fill, centre, mods.withFlags (juce::ModifierKeys::leftButtonModifier), centre, false));
    };
    // The release carries no modifiers, so whether fill latches has to be settled when the button
    // goes down, not when it comes up.
    const auto release = [&] { fill.mouseUp (GuiTest::mouseEvent (fill, centre, {}, centre, false)); };

    editor->setSize (1264, 948);
    EXPECT_EQ (fill.getBounds(), juce::Rectangle<int> (12, 532, 38, 32));

    press ({});
    EXPECT_TRUE (fillSwitch.isOn());
    EXPECT_TRUE (fill.getToggleState());
    release();
    EXPECT_FALSE (fillSwitch.isOn());
    EXPECT_FALSE (fill.getToggleState());

    // The latch outlives the release. Shift sets it and Ctrl lets it go, so either modifier works
    // for either click.
    press (juce::ModifierKeys::shiftModifier);
    release();
    EXPECT_TRUE (fillSwitch.isLatched());
    EXPECT_TRUE (fill.getToggleState());
    press (juce::ModifierKeys::ctrlModifier);
    release();
    EXPECT_FALSE (fillSwitch.isOn()) << "a second modifier click lets go";

    // Fill from the pattern channel's note lights it too, at the window's next tick.
    processor.getEngine().getFillSwitch().setFromMidi (true);
    // The window's timer is called by hand instead of waiting for a tick; that is where the button
    // takes over a fill that did not come from a click on it.
    editor->timerCallback();
    EXPECT_TRUE (fill.getToggleState());
    processor.getEngine().getFillSwitch().setFromMidi (false);
    editor->timerCallback();
    EXPECT_FALSE (fill.getToggleState());

    // Nothing of it is saved or undoable.
    EXPECT_FALSE (processor.getEdits().getHistory().canUndo());
}

TEST_F (SequencingControls, TheRepeatsLaneHasBarsOfWholeCountsAndNoDice)
{
    auto& lanes = EditorInspector (*editor).getLaneSelector();
    const juce::StringArray expectedFirst { "Gates", "Delay", "Random Skip", "Repeats", "Condition", "Level" };
    // The order of the first six lanes is fixed here; lanes after them are left open.
    for (int i = 0; i < expectedFirst.size(); ++i)
        EXPECT_EQ (lanes.getItemText (i), expectedFirst[i]);

    selectLane (Lane::repeats);
    ASSERT_TRUE (row (0).showsBars());
    EXPECT_FALSE (row (0).getDiceButton().isEnabled());

    // Steps count from 0 in the code and from 1 in texts, so index 4 is "Step 5" in the tooltip
    // and the undo name.
    auto& repeatsBar = bar (0, 4);
    EXPECT_EQ (repeatsBar.getTooltip(), "Step 5: 1 hit");
    repeatsBar.setValue (2.7, juce::sendNotificationSync);
    EXPECT_EQ (repeatsBar.getValue(), 3.0) << "the bar snaps to whole counts";
    // The count is read from the model as well, so the rounding from 2.7 to 3 must reach what is
    // stored, not just what the bar shows.
    EXPECT_EQ (TestHost::integer (laneObject (Lane::repeats, 0, 0, 4)), 3);
    EXPECT_EQ (repeatsBar.getTooltip(), "Step 5: 3 hits");
    EXPECT_EQ (processor.getEdits().getHistory().getUndoName(), "Track 1 Step 5 Repeats");

    click (row (0).getClearButton());
    // A cleared step holds 1, a single hit, rather than 0.
    EXPECT_EQ (TestHost::integer (laneObject (Lane::repeats, 0, 0, 4)), 1);

    // Back in a lane of amounts, the dice throws again.
    selectLane (Lane::delay);
    EXPECT_TRUE (row (0).getDiceButton().isEnabled());
}

TEST_F (SequencingControls, TheConditionLaneShowsEachStepsConditionAndAClickChoosesOne)
{
    selectLane (Lane::condition);
    ASSERT_TRUE (row (1).showsConditions());
    EXPECT_FALSE (row (1).showsBars());
    EXPECT_FALSE (row (1).getDiceButton().isEnabled());

    // This reference is used across lane and pattern changes to the end of the test, so the button
    // has to be hidden and shown again, not rebuilt.
    auto& step = row (1).getConditionButton (6);
    EXPECT_TRUE (step.isVisible());
    // The two kinds of button take turns in the row: while conditions are shown, the step's gate
    // button is hidden.
    EXPECT_FALSE (row (1).getStepButton (6).isVisible());
    EXPECT_EQ (step.getTooltip(), "Step 7: always");

    ASSERT_TRUE (choose (step.createMenu(), "3:4"));
    // cycle (3, 4) is the third of every four passes: the menu and the button write it as 3:4, the
    // tooltip in words.
    EXPECT_EQ (TestHost::integer (laneObject (Lane::condition, 0, 1, 6)), StepCondition::cycle (3, 4));
    EXPECT_EQ (step.getTooltip(), "Step 7: on the 3rd of every 4 passes");
    EXPECT_EQ (ConditionButton::shortText (step.getCondition()), "3:4");
    EXPECT_TRUE (isTicked (step.createMenu(), "3:4"));
    EXPECT_EQ (processor.getEdits().getHistory().getUndoName(), "Track 2 Step 7 Condition");

    ASSERT_TRUE (choose (step.createMenu(), "Not during a fill"));
    EXPECT_EQ (ConditionButton::shortText (step.getCondition()), "!fill");

    // Undo goes back one choice at a time; another pattern shows its own conditions.
    ASSERT_TRUE (processor.getEdits().undo());
    EXPECT_EQ (step.getCondition(), StepCondition::cycle (3, 4));
    choosePattern (2);
    EXPECT_EQ (row (1).getConditionButton (6).getCondition(), StepCondition::always);

    // Back in the gates lane the step buttons return.
    selectLane (Lane::gates);
    EXPECT_TRUE (row (1).getStepButton (6).isVisible());
    EXPECT_FALSE (step.isVisible());
}

TEST_F (SequencingControls, AVoiceDraggedOutIsOneHitAsAWavFileAtTheHostsRate)
{
    // In JUCE, prepareToPlay does not itself store the rate that getSampleRate returns, so the
    // details are set first, as a host's wrapper does.
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    const auto file = EditorInspector (*editor).writeVoiceFile (2);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "Sabro Kirune voice 3.wav");

    juce::WavAudioFormat wav;
    // The reader takes over the released stream and deletes it with itself; the true makes the
    // format delete the stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // The expected length comes from rendering the same voice again at this rate, so the test
    // holds when the sound's length changes.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) OneShot::render (processor, 2, 44100.0).getNumSamples());
    EXPECT_TRUE (EditorInspector (*editor).getVoiceControls (2).getMenuButton().getTooltip().contains ("WAV"));
}
