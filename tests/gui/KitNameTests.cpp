// The loaded kit's name in the window and its mark in the preset browser: what
// loads, edits, saves, undo and the host's own program changes and restores make
// of them.

#include "GuiTestSupport.h"
#include "presets/UserPresetRow.h"
#include "support/ScopedTemporaryFolder.h"

using namespace ORB;

namespace
{
    // Each test gets a new processor and a window whose user slots live in a temporary folder. The
    // helpers hand out the queued messages after each act, so an expectation can follow at once.
    // Edits made directly through edits() need that dispatch written out in the test.
    class KitName : public GuiTest::EditorTest
    {
    protected:
        // Replaces the base SetUp without calling it: the base would open the window on the user's
        // own preset folder, and the tests here save, rename and overwrite slots.
        void SetUp() override
        {
            TestHost::runBlock (processor);
            openEditor (documents.presetFolder());
            // The pixel bounds expected in the first test belong to this window size.
            editor->setSize (1264, 948);
            browser().show();
            GuiTest::dispatchQueuedMessages();
        }

        PresetManagerComponent& browser() { return EditorInspector (*editor).getPresetManager(); }
        juce::String shown() { return EditorInspector (*editor).getKitName().getShownText(); }
        EditOperations& edits() { return processor.getEdits(); }

        /** The window's timer, once: it follows what the host did. */
        void tick()
        {
            // openEditor() stopped the timer, so nothing the host did reaches the window until a
            // test calls this.
            editor->timerCallback();
            GuiTest::dispatchQueuedMessages();
        }

        void click (juce::Button& button)
        {
            // triggerClick() only posts the click; the button acts when the queue is dispatched.
            button.triggerClick();
            GuiTest::dispatchQueuedMessages();
        }

        void showTab (juce::Button& tab)
        {
            click (tab);
            // The two tabs share one list, which has to count its rows again before a row of the
            // new tab is asked for.
            browser().getList().updateContent();
        }

        FactoryPresetRow& factoryRow (int row)
        {
            // A list box has components only for the rows on screen, so the row is scrolled into
            // view before it is looked up. Tests also call this just for the scrolling, ahead of
            // markedRows().
            browser().getList().scrollToEnsureRowIsOnscreen (row);
            auto* component = dynamic_cast<FactoryPresetRow*> (browser().getList().getComponentForRowNumber (row));
            EXPECT_NE (component, nullptr) << "factory row " << row;
            return *component;
        }

        // Needs the user tab to be showing, see showTab(); rows count from 0, so row 2 is the slot
        // the messages call 3.
        UserPresetRow& userRow (int row)
        {
            browser().getList().scrollToEnsureRowIsOnscreen (row);
            auto* component = dynamic_cast<UserPresetRow*> (browser().getList().getComponentForRowNumber (row));
            EXPECT_NE (component, nullptr) << "user row " << row;
            return *component;
        }

        /** The rows of the list that are marked as the loaded kit. */
        std::vector<int> markedRows()
        {
            // Rows scrolled out of view have no component and are skipped, so a test that expects
            // a mark first brings that row into view. The cast accepts user rows too: the save
            // test finds its slot through it.
            std::vector<int> marked;
            for (int row = 0; row < browser().getList().getModel()->getNumRows(); ++row)
                if (auto* component = dynamic_cast<FactoryPresetRow*> (browser().getList().getComponentForRowNumber (row)))
                    if (component->isLoaded())
                        marked.push_back (row);
            return marked;
        }

        // A factory row has the same number as its program, so the result serves both
        // setCurrentProgram() and factoryRow(). An unknown name fails the test and gives 0, still
        // a valid index.
        int indexOf (const juce::String& name)
        {
            for (int i = 0; i < processor.getNumPrograms(); ++i)
                if (processor.getProgramName (i) == name)
                    return i;
            ADD_FAILURE() << "no program " << name;
            return 0;
        }

        // TearDown() closes the editor before the members go, so the folder outlasts every window
        // that uses it.
        ScopedTemporaryFolder documents;
    };
}

TEST_F (KitName, ANewInstanceShowsItsDefaultProgramAndTheBrowserMarksIt)
{
    const auto qk808 = indexOf ("QK808");
    EXPECT_EQ (shown(), "QK808");
    EXPECT_EQ (EditorInspector (*editor).getKitName().getBounds(), juce::Rectangle<int> (913, 532, 145, 32));

    // Called for its scrolling only; without it the marked row might have no component to find.
    factoryRow (qk808);
    EXPECT_EQ (markedRows(), std::vector<int> { qk808 });
}

TEST_F (KitName, FollowsLoadsFromTheBrowserAndFromTheHostsProgramMenu)
{
    const auto house = indexOf ("House"), acid = indexOf ("Acid");

    click (factoryRow (house).getLoadButton());
    EXPECT_EQ (shown(), "House");
    EXPECT_EQ (browser().getMessage(), "Loaded \"House\".");
    factoryRow (house);
    EXPECT_EQ (markedRows(), std::vector<int> { house });

    // The host's program menu says nothing to the window but a restore.
    processor.setCurrentProgram (acid);
    // Without the tick the window would still show "House".
    tick();
    EXPECT_EQ (shown(), "Acid");
    factoryRow (acid);
    EXPECT_EQ (markedRows(), std::vector<int> { acid });

    // Undoing the browser's load (the host's change emptied the history, so load again).
    click (factoryRow (house).getLoadButton());
    // A load is a single undo step, and the name travels with it in both directions.
    ASSERT_TRUE (edits().undo());
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (shown(), "Acid") << "the kit before the load is back";
    ASSERT_TRUE (edits().redo());
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (shown(), "House");
}

TEST_F (KitName, AnEditMarksTheKitAndUndoingBackToTheLoadedKitClearsTheMark)
{
    struct Edit
    {
        const char* what;
        std::function<void (EditOperations&)> make;
    };

    auto& level = *processor.getValueTreeState().getParameter ("VOICE2 LEVEL");
    const Edit table[] = {
        { "a step", [] (EditOperations& e) { e.toggleStep (0, 3); } },
        { "a knob", [&level] (EditOperations& e) { e.setValue (ModelValue::host (level), 0.1f); } },
        { "a pattern cleared", [] (EditOperations& e) { e.clearPattern (0); } },
        { "a track's length", [] (EditOperations& e) { e.changeLength (2, -3); } },
    };

    // Each edit is undone at the end of its pass, so the next one starts from the unedited kit
    // again; that is why the undo is an ASSERT.
    for (const auto& edit : table)
    {
        SCOPED_TRACE (edit.what);
        edit.make (edits());
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (shown(), "QK808 *");
        EXPECT_TRUE (EditorInspector (*editor).getKitName().getTooltip().contains ("edited")) << EditorInspector (*editor).getKitName().getTooltip();

        ASSERT_TRUE (edits().undo());
        GuiTest::dispatchQueuedMessages();
        EXPECT_EQ (shown(), "QK808");
    }
}

TEST_F (KitName, ASaveSaysWhereItSavedAndTheSavedPresetIsTheKitFromThenOn)
{
    edits().toggleStep (0, 3);
    GuiTest::dispatchQueuedMessages();
    ASSERT_EQ (shown(), "QK808 *");

    showTab (browser().getUserButton());
    // Row 2 is slot 3, which is saved under its default name, "User 3". From here on edits are
    // measured against this slot and no longer against QK808.
    click (userRow (2).getSaveButton());
    EXPECT_EQ (browser().getMessage(), "Saved into slot 3 as \"User 3\".");
    EXPECT_EQ (shown(), "User 3") << "saved, so no longer edited";
    userRow (2);
    EXPECT_EQ (markedRows(), std::vector<int> { 2 });

    // Renaming the loaded slot renames the kit; loading it again is no edit.
    ASSERT_TRUE (userRow (2).getLabel().getText() == "User 3");
    // The synchronous notification runs the rename before setText() returns, so no dispatch is
    // needed ahead of the check.
    userRow (2).getLabel().setText ("Big Room", juce::sendNotificationSync);
    EXPECT_EQ (shown(), "Big Room");

    edits().toggleStep (1, 1);
    GuiTest::dispatchQueuedMessages();
    EXPECT_EQ (shown(), "Big Room *");

    // The slot was saved before step (1, 1) was toggled, so loading it drops that edit and the
    // asterisk with it.
    click (userRow (2).getLoadButton());
    EXPECT_EQ (shown(), "Big Room");
    EXPECT_EQ (browser().getMessage(), "Loaded slot 3, \"Big Room\".");
}

TEST_F (KitName, AnEmptyUserSlotSaysSoAndLoadsNothing)
{
    showTab (browser().getUserButton());
    // Counted beforehand to show that a refused load leaves no undo step behind.
    const auto stepsBefore = edits().getHistory().getNumSteps();

    click (userRow (4).getLoadButton());

    EXPECT_EQ (browser().getMessage(), "Slot 5 (\"User 5\") is empty: save a kit into it first.");
    EXPECT_EQ (shown(), "QK808");
    EXPECT_EQ (edits().getHistory().getNumSteps(), stepsBefore);
    EXPECT_TRUE (markedRows().empty()) << "no user slot holds the loaded kit";

    // A slot whose file is no state says that instead.
    userRow (5).getSlot().getFile().replaceWithText ("no state");
    click (userRow (5).getLoadButton());
    EXPECT_EQ (browser().getMessage(), "Slot 6 holds no kit that can be loaded.");
    EXPECT_EQ (shown(), "QK808");

    browser().hide();
    EXPECT_EQ (browser().getMessage(), "") << "the line goes with the browser";
}

TEST_F (KitName, AStateTheHostRestoresIsUnknownUnlessItIsTheLoadedKit)
{
    // Two states to restore later: the kit as loaded, and the same kit with one step toggled. The
    // undo below puts the processor back to the first.
    const auto unchanged = TestHost::saveState (processor);
    edits().toggleStep (0, 3);
    const auto edited = TestHost::saveState (processor);
    ASSERT_TRUE (edits().undo());
    GuiTest::dispatchQueuedMessages();

    // The same kit, byte for byte: still the loaded kit, and not edited.
    TestHost::restoreState (processor, unchanged);
    tick();
    EXPECT_EQ (shown(), "QK808");

    // Any other state: where it came from is not saved with it, whether the window
    // was open at the restore or opened after it.
    TestHost::restoreState (processor, edited);
    // The new window gets no tick: it has to find the unknown name from the processor as it opens.
    editor.reset();
    openEditor (documents.presetFolder());
    // The name is UTF-8 text, which a juce::String made from a plain char pointer would not
    // decode.
    EXPECT_EQ (shown(), juce::String (juce::CharPointer_UTF8 (LoadedKit::unknownName)));
    EXPECT_TRUE (EditorInspector (*editor).getKitName().getTooltip().contains ("host restored"));

    browser().show();
    // A known kit is loaded first, so that the open window has a name to lose at the second
    // restore.
    click (factoryRow (indexOf ("House")).getLoadButton());
    ASSERT_EQ (shown(), "House");
    TestHost::restoreState (processor, edited);
    tick();
    EXPECT_EQ (shown(), juce::String (juce::CharPointer_UTF8 (LoadedKit::unknownName)));
    EXPECT_TRUE (markedRows().empty());
}

TEST_F (KitName, TheNameOpensTheBrowser)
{
    // SetUp() opened the browser, so it is hidden first; otherwise the last check would hold
    // without the click.
    browser().hide();
    ASSERT_FALSE (browser().isVisible());
    click (EditorInspector (*editor).getKitName());
    EXPECT_TRUE (browser().isVisible());
}
