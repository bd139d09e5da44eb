// The sequencer panel's header beyond the pattern letters: the swing bar, the
// settings menu, and pattern letters dragged out as MIDI files.

#include "StepGridSupport.h"

using namespace ORB;

namespace
{
    using SequencerHeader = GuiTest::StepGridTest;
    using GuiTest::choose, GuiTest::isTicked, GuiTest::isEnabled;

    // The parameter holds swing normalised to 0..1, so it is converted back to the fraction the
    // slider works in: a slider set to 0.62 is read here as 0.62f. Patterns count from 0, so 4 is
    // pattern E.
    float swingOf (ORBDrumAudioProcessor& p, int pattern)
    {
        const auto& swing = p.getPatternModel().getBank().swing (pattern);
        return swing.convertFrom0to1 (swing.getValue());
    }
}

// Writes go in through the slider and are read back from the pattern bank, then undo goes in
// through the edit history and is read back from the slider, so both directions of the link are
// covered.
TEST_F (SequencerHeader, TheSwingBarEditsTheSelectedPatternsSwing)
{
    // The expected bounds below are exact pixels and hold for this window size, so the resize has
    // to come first.
    editor->setSize (1264, 948);
    auto& swing = EditorInspector (*editor).getSwingSlider();
    EXPECT_EQ (swing.getBounds(), juce::Rectangle<int> (805, 532, 100, 32));
    EXPECT_EQ (swing.getText(), "Swing 50 %");

    // The synchronous notification runs the slider's listeners before setValue returns, so
    // parameter, text and undo name can be checked straight away without dispatching messages.
    swing.setValue (0.62, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (swingOf (processor, 0), 0.62f);
    EXPECT_EQ (swing.getText(), "Swing 62 %");
    EXPECT_EQ (processor.getEdits().getHistory().getUndoName(), "Pattern A Swing");

    // Another pattern shows and edits its own swing.
    choosePattern (4);
    EXPECT_EQ (swing.getPattern(), 4);
    // The edit of pattern A must not leak into E, which still has its straight 0.5, the value
    // shown as 50 %.
    EXPECT_EQ (swing.getValue(), 0.5);
    swing.setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (swingOf (processor, 4), 0.7f);
    EXPECT_FLOAT_EQ (swingOf (processor, 0), 0.62f);

    // Undo brings back pattern E's straight swing while E is shown.
    processor.getEdits().undo();
    // The last edit was E's 0.7, so one undo is enough. No message is dispatched in between: the
    // slider must report the old value at once.
    EXPECT_EQ (swing.getValue(), 0.5);
    // An exact comparison works for 0.5, which binary floating point holds exactly; 0.62 and 0.7
    // above need EXPECT_FLOAT_EQ.
    EXPECT_EQ (swingOf (processor, 4), 0.5f);
}

TEST_F (SequencerHeader, TheSettingsMenuSetsAndShowsTheSettings)
{
    const auto& settings = processor.getSettings();

    // A built menu keeps the ticks and enabled states it was made with. That is why it is created
    // again after choices, before its ticks are checked.
    auto menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Off"));
    EXPECT_TRUE (isTicked (menu, "At the next bar"));
    EXPECT_TRUE (isTicked (menu, "Channels 1-6, note 60"));

    // Three different settings are chosen from one menu object, which gives three entries in the
    // undo history.
    ASSERT_TRUE (choose (menu, "Channel 11"));
    ASSERT_TRUE (choose (menu, "At once"));
    ASSERT_TRUE (choose (menu, "General MIDI drums on channel 10"));
    EXPECT_EQ (settings.getPatternChannel(), 11);
    EXPECT_TRUE (settings.changesAtOnce());
    EXPECT_TRUE (settings.exportsGeneralMidiDrums());

    menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Channel 11"));
    EXPECT_FALSE (isTicked (menu, "Off"));
    EXPECT_TRUE (isTicked (menu, "At once"));

    // Each choice is a step of its own.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (processor.getEdits().undo());
    // Channel 0 is how the setting stores "Off", the item ticked when the test began.
    EXPECT_EQ (settings.getPatternChannel(), 0);
    EXPECT_FALSE (settings.changesAtOnce());
    EXPECT_FALSE (settings.exportsGeneralMidiDrums());
}

// The exclusion is tested both ways round: first the export takes channel 10, then it lets go and
// the pattern changes take it.
TEST_F (SequencerHeader, TheDrumsExportAndPatternChangesNeverShareChannel10)
{
    // Played back into the instrument, drums on the pattern channel would select
    // patterns: whichever of the two is chosen first keeps channel 10.
    auto menu = EditorInspector (*editor).createSettingsMenu();
    ASSERT_TRUE (choose (menu, "General MIDI drums on channel 10"));
    menu = EditorInspector (*editor).createSettingsMenu();
    // A blocked item carries its reason in its text, so it has to be looked up by the longer name.
    // While it can be chosen it reads plain "Channel 10", as further down.
    EXPECT_FALSE (isEnabled (menu, "Channel 10 (the General MIDI drums' channel)"));
    EXPECT_TRUE (isEnabled (menu, "Channel 9"));

    // Going back to the other export format frees channel 10, which the next menu then offers to
    // the pattern changes.
    ASSERT_TRUE (choose (menu, "Channels 1-6, note 60"));
    menu = EditorInspector (*editor).createSettingsMenu();
    ASSERT_TRUE (choose (menu, "Channel 10"));
    menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Channel 10"));
    EXPECT_FALSE (isEnabled (menu, "General MIDI drums on channel 10 (channel 10 selects patterns)"));

    // The voices' tuning under MIDI notes is the other setting of the notes.
    EXPECT_TRUE (isTicked (menu, "Tune the voice to the note"));
    ASSERT_TRUE (choose (menu, "Keep the voice's own tuning"));
    EXPECT_TRUE (processor.getSettings().notesKeepOwnTuning());
    EXPECT_TRUE (EditorInspector (*editor).getPatternButton (0).getTooltip().contains ("Keep the voice's own tuning"));
}

TEST_F (SequencerHeader, TheGearSetsWhetherNoteVelocitySetsTheLevel)
{
    auto menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Every note at the voice's level"));
    EXPECT_FALSE (isTicked (menu, "Velocity sets the hit's level"));

    ASSERT_TRUE (choose (menu, "Velocity sets the hit's level"));
    EXPECT_TRUE (processor.getSettings().notesFollowVelocity());
    menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Velocity sets the hit's level"));

    // One undoable step.
    ASSERT_TRUE (processor.getEdits().undo());
    EXPECT_FALSE (processor.getSettings().notesFollowVelocity());
}

namespace
{
    /** A submenu of the settings menu, by its name (null when there is none). */
    const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& name)
    {
        // The iterator does not descend into submenus, so names are compared at the top level and
        // the first match wins. The pointer returned belongs to the menu's item: it is valid as
        // long as that menu lives and is not assigned to.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }
}

TEST_F (SequencerHeader, TheVoicesPlayFromChannels1To6OrTheDrumsOnChannel10NeverBesideThePatternChanges)
{
    const auto& settings = processor.getSettings();
    auto& history = processor.getEdits().getHistory();
    const auto drums = juce::String ("General MIDI drums on channel 10");

    auto menu = EditorInspector (*editor).createSettingsMenu();
    // This points into the current menu, so it must be fetched again whenever menu is assigned a
    // new one.
    const auto* voicesFrom = subMenuOf (menu, "Play voices from");
    ASSERT_NE (voicesFrom, nullptr);
    EXPECT_TRUE (isTicked (*voicesFrom, "Channels 1-6"));
    // The export setting has an item with this same text, so the choice is made in the submenu,
    // not in the whole menu.
    ASSERT_TRUE (choose (*voicesFrom, drums));
    EXPECT_TRUE (settings.voicesPlayFromGeneralMidiDrums());
    EXPECT_FALSE (settings.exportsGeneralMidiDrums()) << "the export keeps its own setting";
    EXPECT_EQ (history.getUndoName(), "Play voices from General MIDI drums");

    // Played from channel 10, the drums keep the pattern changes off it.
    menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (*subMenuOf (menu, "Play voices from"), drums));
    EXPECT_FALSE (isEnabled (menu, "Channel 10 (the General MIDI drums' channel)"));

    // Undone, channel 10 may select patterns; then the drums cannot be chosen.
    ASSERT_TRUE (processor.getEdits().undo());
    EXPECT_FALSE (settings.voicesPlayFromGeneralMidiDrums());
    menu = EditorInspector (*editor).createSettingsMenu();
    ASSERT_TRUE (choose (menu, "Channel 10"));
    menu = EditorInspector (*editor).createSettingsMenu();
    voicesFrom = subMenuOf (menu, "Play voices from");
    EXPECT_FALSE (isEnabled (*voicesFrom, drums + " (channel 10 selects patterns)"));
    EXPECT_TRUE (isTicked (*voicesFrom, "Channels 1-6"));
}

TEST_F (SequencerHeader, TheSettingsMenuSwitchesTheHitsSentAsMidi)
{
    auto menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_FALSE (isTicked (menu, "Send hits as MIDI"));
    ASSERT_TRUE (choose (menu, "Send hits as MIDI"));
    EXPECT_TRUE (processor.getSettings().sendsHitsAsMidi());

    menu = EditorInspector (*editor).createSettingsMenu();
    EXPECT_TRUE (isTicked (menu, "Send hits as MIDI"));
    ASSERT_TRUE (choose (menu, "Send hits as MIDI"));
    EXPECT_FALSE (processor.getSettings().sendsHitsAsMidi());

    // The latest step is the switching off, so undoing it leaves the sending on.
    ASSERT_TRUE (processor.getEdits().undo());
    EXPECT_TRUE (processor.getSettings().sendsHitsAsMidi());
}

TEST_F (SequencerHeader, DraggingAPatternLetterOutWritesItAsAMidiFile)
{
    editor->setSize (1264, 948);
    auto& letter = EditorInspector (*editor).getPatternButton (0);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("Sabro Kirune MIDI")
                          .getChildFile ("Sabro Kirune pattern A.mid");
    // A file left by an earlier run would satisfy the checks below without any drag.
    file.deleteFile();

    // A drag that stays on the letter is a click, nothing more.
    const auto centre = letter.getLocalBounds().getCentre().toFloat();
    letter.mouseDown (GuiTest::mouseEvent (letter, centre, GuiTest::leftButton, centre, false));
    letter.mouseDrag (GuiTest::mouseEvent (letter, centre.translated (2.0f, 0.0f), GuiTest::leftButton, centre, true));
    EXPECT_FALSE (file.existsAsFile());

    // Out of the letter: the pattern goes out as MIDI (the drop itself needs a desktop).
    letter.mouseDrag (GuiTest::mouseEvent (letter, centre.translated (0.0f, 80.0f), GuiTest::leftButton, centre, true));
    // The call goes through juce::Component, where mouseUp is public; being virtual, it still runs
    // the letter's own handler. The release carries no mouse button.
    static_cast<juce::Component&> (letter).mouseUp (GuiTest::mouseEvent (letter, centre.translated (0.0f, 80.0f), juce::ModifierKeys(), centre, true));
    ASSERT_TRUE (file.existsAsFile());

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    // The first drum track is read at index 1 below, so one track precedes the six for the voices.
    ASSERT_EQ (midi.getNumTracks(), 7);

    // The default kit's track 1 plays steps 1, 5, 9 and 13 of pattern A.
    std::vector<double> kick;
    for (const auto* event : *midi.getTrack (1))
        if (event->message.isNoteOn())
            kick.push_back (event->message.getTimeStamp());
    // Time stamps are in ticks as read from the file. Steps 1 and 5 lie 480 ticks apart, so a step
    // is 120 ticks and step 13 starts at 12 * 120 = 1440.
    EXPECT_EQ (kick, (std::vector<double> { 0.0, 480.0, 960.0, 1440.0 }));
    EXPECT_EQ (processor.getPatternModel().getSelectedPatternParameter().getValue(), 0.0f) << "dragging out selects nothing";
}
