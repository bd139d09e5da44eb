/*
 * Drives the preset browser inside a plain parent component and checks its lists, its row buttons,
 * its layout and the files it leaves in a temporary folder. Each test starts from a fresh fixture
 * with its own processor and folder, and reaches rows through the list, which has components just
 * for the rows in view. Clicks are queued, so they go through a helper that empties the message
 * queue before the test looks at the result. A preset's path is followed from a row button to the
 * slot's file and back into the processor's state. The scrolling rule is also tested by itself,
 * without a browser.
 */
#include "GuiTestSupport.h"
#include "presets/PresetManagerComponent.h"
#include "presets/FactoryPresetRow.h"
#include "presets/UserPresetRow.h"
#include "support/ScopedTemporaryFolder.h"

using namespace ORB;
using GuiTest::dispatchQueuedMessages;

namespace
{
    /** A click as the framework delivers it (asynchronously): toggling, radio groups and all. */
    void click (juce::Button& button)
    {
        // The click is only posted here. Without the dispatch below, the caller would check the
        // state from before the click.
        button.triggerClick();
        dispatchQueuedMessages();
    }

    /** Colours equal but for the rounding of a premultiplied image. */
    ::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected)
    {
        // One step of difference per channel is let through, so 0x14 passes for 0x15 but not for
        // 0x16. Alpha is not rounded this way and has to match exactly.
        const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };

        if (actual.getAlpha() == expected.getAlpha() && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                             << expected.toDisplayString (true);
    }

    // A single left press, not dragged, with the target as both the event's component and its
    // original one. The position has to be in the target's own coordinates, so a caller with a
    // point in the browser converts it first.
    juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
    }

    /** The browser inside a window-sized parent, with a temporary preset folder. */
    class PresetBrowserTest : public ::testing::Test
    {
    protected:
        // The window gets its size before show(), because the browser takes its bounds from the
        // parent when it is shown. It joins as a hidden child, so show() is what makes it visible.
        explicit PresetBrowserTest (int width = 1264, int height = 948)
        {
            window.setSize (width, height);
            window.addChildComponent (browser);
            browser.show();
        }

        ~PresetBrowserTest() override
        {
            // This body runs before the members are destroyed, so messages still queued reach a
            // browser and a processor that exist.
            dispatchQueuedMessages();
        }

        juce::File presetFolder() const { return documents.presetFolder(); }

        // Looks at files directly in the folder, not in subfolders. A folder that does not exist
        // gives an empty array.
        juce::Array<juce::File> presetFiles() const
        {
            return presetFolder().findChildFiles (juce::File::findFiles, false, "*");
        }

        // Null when the row is scrolled out of view, since the list then has no component for it,
        // and also when the factory list is showing, since the cast then fails. Row numbers start
        // at 0, so row 4 is slot 5.
        UserPresetRow* userRow (int row)
        {
            return dynamic_cast<UserPresetRow*> (browser.getList().getComponentForRowNumber (row));
        }

        // Null for a row out of view, so tests check the pointer before they use it.
        FactoryPresetRow* factoryRow (int row)
        {
            return dynamic_cast<FactoryPresetRow*> (browser.getList().getComponentForRowNumber (row));
        }

        /** Types a name into a user row's name editor and closes it, as the keyboard would. */
        void typeName (UserPresetRow& row, const juce::String& name)
        {
            // The label has a text editor only while it is being edited, so the edit button comes
            // first. A failed assertion below leaves this helper, not the test that called it.
            click (row.getEditButton());
            auto* editor = row.getLabel().getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            editor->setText (name, false);
            // False means the typed text is kept, so the label takes it and the slot is asked to
            // rename. True would throw the text away.
            row.getLabel().hideEditor (false);
        }

        // The order of these members matters. The browser's initialiser needs the folder and the
        // processor, and as the last member it is destroyed first, while its parent, the processor
        // and the folder still exist.
        ScopedTemporaryFolder documents;
        ORBDrumAudioProcessor processor;
        juce::Component window;
        PresetManagerComponent browser { processor, documents.presetFolder() };
    };

    // A window so low that the list shows about four rows: 400 - 264 = 136 pixels at 34 a row.
    class SmallPresetBrowserTest : public PresetBrowserTest
    {
    protected:
        SmallPresetBrowserTest() : PresetBrowserTest (800, 400) {}
    };
}

//==============================================================================
TEST_F (PresetBrowserTest, StartsOnTheFactoryListWithoutTouchingThePresetFolder)
{
    EXPECT_TRUE (browser.getFactoryButton().getToggleState());
    EXPECT_FALSE (browser.getUserButton().getToggleState());
    EXPECT_FALSE (browser.isShowingUserPresets());
    // Building and showing the browser must leave the disk alone; the folder may appear once the
    // user list is opened.
    EXPECT_FALSE (presetFolder().exists());

    ASSERT_NE (factoryRow (0), nullptr);
    EXPECT_EQ (factoryRow (0)->getLabel().getText(), processor.getProgramName (0));
    EXPECT_EQ (browser.getList().getModel()->getNumRows(), processor.getNumPrograms());
}

TEST_F (PresetBrowserTest, UserRowsOpenTheirSlotsOnlyWhenShown)
{
    click (browser.getUserButton());
    ASSERT_TRUE (browser.isShowingUserPresets());
    EXPECT_TRUE (browser.getUserButton().getToggleState());
    EXPECT_FALSE (browser.getFactoryButton().getToggleState());

    int rowsWithComponents = 0;
    for (int row = 0; row < UserPresetSlot::numSlots; ++row)
    {
        // The slot number counts from 1 and stands in the name twice while the slot has its
        // default name: row 4 gives "QK5presetUser 5.bin".
        const auto file = presetFolder().getChildFile ("QK" + juce::String (row + 1) + "presetUser "
                                                       + juce::String (row + 1) + ".bin");
        // A component means the row is in view, and its slot must then have a file. A row without
        // one must not have created anything.
        if (auto* component = userRow (row))
        {
            ++rowsWithComponents;
            EXPECT_TRUE (file.existsAsFile()) << row;
            EXPECT_EQ (component->getLabel().getText(), "User " + juce::String (row + 1));
        }
        else
        {
            EXPECT_FALSE (file.exists()) << row;
        }
    }

    // Both limits keep the loop above meaningful: some rows must have been shown and some must
    // not, or one of its branches would have gone untested.
    EXPECT_GT (rowsWithComponents, 0);
    EXPECT_LT (rowsWithComponents, UserPresetSlot::numSlots);
    EXPECT_EQ (presetFiles().size(), rowsWithComponents);

    // One jump to the end is enough to open the remaining slots. The list is 684 pixels high, so
    // rows 0 to 20 were in view at the start, and the last 684 of 1088 pixels begin within row 11.
    browser.getList().scrollToEnsureRowIsOnscreen (UserPresetSlot::numSlots - 1);
    EXPECT_EQ (presetFiles().size(), UserPresetSlot::numSlots);
    EXPECT_TRUE (presetFolder().getChildFile ("QK32presetUser 32.bin").existsAsFile());
}

TEST_F (PresetBrowserTest, AFileTheUserPlacedShowsItsName)
{
    // The folder is made by hand because the browser has not created it yet. The file has to be
    // there before the user tab opens, since showing a row opens its slot.
    presetFolder().createDirectory();
    ASSERT_TRUE (presetFolder().getChildFile ("QK5presetKick.bin").create().wasOk());

    click (browser.getUserButton());

    ASSERT_NE (userRow (4), nullptr);
    EXPECT_EQ (userRow (4)->getLabel().getText(), "Kick");
    // A slot that finds a file with its number takes that one and adds no second file under the
    // default name.
    EXPECT_FALSE (presetFolder().getChildFile ("QK5presetUser 5.bin").exists());
}

TEST_F (PresetBrowserTest, NamesTypedIntoARowRenameItsSlot)
{
    struct Case
    {
        juce::String typed;
        juce::String shown;
        juce::String file;
    };
    // The cases run in order on the same row, each starting from the name the one before left.
    // That is why the refused names expect "Clap". An empty name is not refused but brings back
    // the default, "User 5".
    const Case cases[] = {
        { "Snare", "Snare", "QK5presetSnare.bin" },
        { "", "User 5", "QK5presetUser 5.bin" },
        { "Clap", "Clap", "QK5presetClap.bin" },
        // Refused names put the current name back and leave the file alone.
        { "../../Escape", "Clap", "QK5presetClap.bin" },
        { "a/b", "Clap", "QK5presetClap.bin" },
        { "Sn?re", "Clap", "QK5presetClap.bin" },
    };

    click (browser.getUserButton());
    auto* row = userRow (4);
    ASSERT_NE (row, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeName (*row, c.typed);

        EXPECT_FALSE (row->getLabel().isBeingEdited());
        EXPECT_EQ (row->getLabel().getText(), c.shown);
        EXPECT_EQ (row->getSlot().getFile(), presetFolder().getChildFile (c.file));
        EXPECT_TRUE (presetFolder().getChildFile (c.file).existsAsFile());
        // One file for the slot after each case shows that a new name moves the file rather than
        // leaving a copy under the old one.
        EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "QK5preset*").size(), 1);
    }

    // The temporary root still holds a single entry, so the typed "../../Escape" has left nothing
    // there.
    EXPECT_EQ (documents.getRoot().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (PresetBrowserTest, SwitchingTabsKeepsTheUserRowsAndTheirNames)
{
    click (browser.getUserButton());
    auto* row = userRow (2);
    ASSERT_NE (row, nullptr);
    typeName (*row, "Hats");

    // Refreshing the user list keeps its rows rather than reopening their slots.
    browser.getList().updateContent();
    // Compares pointers, not names: the very same component must still serve the row after the
    // refresh.
    EXPECT_EQ (userRow (2), row);

    click (browser.getFactoryButton());
    EXPECT_FALSE (browser.isShowingUserPresets());
    // The list now holds factory rows, so the lookup gives null. The old row pointer is not used
    // again after the switch; the row is looked up afresh.
    EXPECT_EQ (userRow (2), nullptr);
    ASSERT_NE (factoryRow (2), nullptr);
    EXPECT_EQ (factoryRow (2)->getLabel().getText(), processor.getProgramName (2));

    click (browser.getUserButton());
    EXPECT_TRUE (browser.isShowingUserPresets());
    ASSERT_NE (userRow (2), nullptr);
    EXPECT_EQ (userRow (2)->getLabel().getText(), "Hats");

    // Clicking the selected tab again keeps it selected.
    click (browser.getUserButton());
    EXPECT_TRUE (browser.getUserButton().getToggleState());
    EXPECT_TRUE (browser.isShowingUserPresets());
}

TEST_F (PresetBrowserTest, RowButtonsLoadAndSavePresets)
{
    ASSERT_NE (factoryRow (3), nullptr);
    click (factoryRow (3)->getLoadButton());
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    click (browser.getUserButton());
    auto* row = userRow (0);
    ASSERT_NE (row, nullptr);

    // An unusual value sets this state apart from the factory preset just loaded. The expected
    // bytes are taken before the click, so they do not depend on what saving does.
    TestHost::setPlain (processor, "VOICE3 FREQUENCY START", 1234.5f);
    const auto saved = TestHost::saveState (processor);
    click (row->getSaveButton());

    juce::MemoryBlock written;
    ASSERT_TRUE (row->getSlot().getFile().loadFileAsData (written));
    // The file must hold the processor's saved state byte for byte, with nothing added around it.
    EXPECT_EQ (written, saved);

    TestHost::setPlain (processor, "VOICE3 FREQUENCY START", 200.0f);
    // Makes sure the state really has changed; otherwise the load below would pass without doing
    // anything.
    ASSERT_NE (TestHost::saveState (processor), saved);

    click (row->getLoadButton());
    EXPECT_FLOAT_EQ (TestHost::plain (processor, "VOICE3 FREQUENCY START"), 1234.5f);
    EXPECT_EQ (TestHost::saveState (processor), saved);
    EXPECT_TRUE (browser.isVisible());
}

TEST_F (PresetBrowserTest, OpeningANameEditorScrollsTheList)
{
    click (browser.getUserButton());
    auto& list = browser.getList();
    auto* viewport = list.getViewport();
    const auto scrollable = viewport->getViewedComponent()->getHeight() - viewport->getHeight();
    // 32 rows of 34 pixels are 1088, and the list shows 948 - 264 = 684 of them, which leaves 404
    // to scroll.
    ASSERT_EQ (scrollable, 32 * 34 - (948 - 264));

    for (const int rowIndex : { 0, 4, 10 })
    {
        SCOPED_TRACE (rowIndex);
        auto* row = userRow (rowIndex);
        ASSERT_NE (row, nullptr);

        click (row->getEditButton());

        EXPECT_TRUE (row->getLabel().isBeingEdited());
        // The list moves by a share of its scrollable height that grows with the row: row 4 gives
        // 4 x 1.5 / 32 x 404 = 75.75, so 76, and row 10 gives 189.
        EXPECT_EQ (viewport->getViewPositionY(), juce::roundToInt (rowIndex * 1.5 / 32.0 * scrollable));
        // True drops the edit, so the slots keep their names and the next row starts with no
        // editor open.
        row->getLabel().hideEditor (true);
    }
}

TEST_F (SmallPresetBrowserTest, AnEditedRowStaysInViewInASmallWindow)
{
    click (browser.getUserButton());
    auto& list = browser.getList();
    // Row 20 has no component until it is scrolled into view, so the lookup below would give null
    // without this.
    list.scrollToEnsureRowIsOnscreen (20);
    auto* row = userRow (20);
    ASSERT_NE (row, nullptr);

    click (row->getEditButton());

    // Opening the editor scrolls the list again. The row must keep its component through that, or
    // the open editor would be lost with it.
    EXPECT_EQ (userRow (20), row);
    EXPECT_TRUE (row->getLabel().isBeingEdited());
    const auto top = list.getViewport()->getViewPositionY();
    // Row 20 covers pixels 680 to 714 of the content. Both checks together mean that it is in view
    // from top to bottom.
    EXPECT_LE (top, 20 * 34);
    EXPECT_GE (top + list.getViewport()->getHeight(), 21 * 34);

    typeName (*row, "Ride");
    EXPECT_EQ (row->getLabel().getText(), "Ride");
}

// The expected position is the smaller of two values: the row's share of the scrollable height,
// and the row's own top. For row 20 in 100 pixels the share is 20 x 1.5 / 32 x 988 = 926, so the
// top, 20 x 34 = 680, wins.
TEST (PresetBrowserScroll, EditingPositionFollowsTheRowAndKeepsItVisible)
{
    struct Case
    {
        int row, viewport, expected;
    };
    const Case cases[] = {
        { 0, 718, 0 },
        { 10, 718, 173 }, // 10 x 1.5 / 32 x 370
        { 31, 718, 538 }, // past the end; the list stops at its end
        { 20, 100, 680 }, // the row's own top, not 926, which would hide it
        { 3, 100, 102 },  // the row's own top, not 139
        { 3, 400, 97 },   // 3 x 1.5 / 32 x 688 = 96.75, still above the row's top
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserPresetRow::scrollPositionForEditing (c.row, 34, 32 * 34, c.viewport), c.expected)
            << c.row << " in " << c.viewport;
}

//==============================================================================
TEST_F (PresetBrowserTest, APressBesideThePanelHidesTheOverlayAndOneOnItDoesNot)
{
    const auto panel = browser.getPanelBounds();
    struct Case
    {
        const char* where;
        juce::Point<float> position;
        bool staysOpen;
    };
    const Case cases[] = {
        { "left of the panel", { panel.getX() - 1.0f, 400.0f }, false },
        { "far left", { 5.0f, 5.0f }, false },
        { "right of the panel", { panel.getRight() + 1.0f, 400.0f }, false },
        { "on the title", { panel.getCentreX(), 60.0f }, true },
        { "on the panel's left edge", { panel.getX() + 2.0f, 500.0f }, true },
        { "on an empty part of the list", { panel.getCentreX(), 800.0f }, true },
        { "on a tab", { panel.getX() + 100.0f, 900.0f }, true },
        { "on a row", { panel.getCentreX(), 120.0f }, true },
    };

    // With the user list scrolled to its end, the presses meet user rows rather than the factory
    // list the browser starts on.
    click (browser.getUserButton());
    browser.getList().scrollToEnsureRowIsOnscreen (31);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Shown again for each case, because a press beside the panel in the case before has
        // hidden it.
        browser.show();
        ASSERT_TRUE (browser.isVisible());

        // The press goes to whatever the framework would hand it to.
        auto* target = browser.getComponentAt (c.position.roundToInt());
        ASSERT_NE (target, nullptr);
        // The cases give points in the browser's coordinates, while a component expects a press in
        // its own, hence the conversion.
        target->mouseDown (pressAt (*target, target->getLocalPoint (&browser, c.position)));

        EXPECT_EQ (browser.isVisible(), c.staysOpen);
    }
}

TEST_F (PresetBrowserTest, ShowCoversTheParentInFrontOfEverything)
{
    juce::Component sibling;
    // Added after the browser, the sibling lies in front of it until show() brings the browser
    // forward.
    window.addAndMakeVisible (sibling);
    browser.hide();
    EXPECT_FALSE (browser.isVisible());

    // Resized while the browser is hidden, so show() has to take the parent's present size, not
    // the one from the fixture.
    window.setSize (1000, 700);
    browser.show();

    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.getBounds(), window.getLocalBounds());
    // The last child is the one drawn in front.
    EXPECT_EQ (window.getIndexOfChildComponent (&browser), window.getNumChildComponents() - 1);
    // The panel's parts are centred: (1000 - 502) / 2 = 249 for the list, and (1000 - 512) / 2 =
    // 244 for the two tabs of 256 pixels. The list's height is the window's less 264.
    EXPECT_EQ (browser.getList().getBounds(), juce::Rectangle<int> (249, 100, 502, 436));
    EXPECT_EQ (browser.getMessageLine().getBounds(), juce::Rectangle<int> (264, 540, 472, 40)) << "the line on loads and saves, above the tabs";
    EXPECT_EQ (browser.getFactoryButton().getBounds(), juce::Rectangle<int> (244, 590, 256, 90));
    EXPECT_EQ (browser.getUserButton().getBounds(), juce::Rectangle<int> (500, 590, 256, 90));
}

TEST_F (PresetBrowserTest, TheTabOutlineClosesOffTheTabThatIsNotSelected)
{
    const auto panel = browser.getPanelBounds();
    // The top row of pixels of the tabs, 110 above the window's bottom edge. The tabs are 256
    // wide, so 100 and 400 pixels from the panel's left fall on different ones.
    const auto lineY = 948 - 110;
    const auto underFactory = juce::Point<int> ((int) panel.getX() + 100, lineY);
    const auto underUser = juce::Point<int> ((int) panel.getX() + 400, lineY);
    const juce::Colour ink (0xff141414), paper (0xfff6f6f6);

    // Factory comes twice, so the outline is also checked after switching back from the user tab.
    for (auto* tab : { &browser.getFactoryButton(), &browser.getUserButton(), &browser.getFactoryButton() })
    {
        click (*tab);
        const auto factorySelected = tab == &browser.getFactoryButton();
        SCOPED_TRACE (factorySelected ? "factory" : "user");

        // At a scale of 1 a pixel of the image is a point of the browser, so the positions above
        // can be read directly.
        const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);

        // The line is drawn where the tab is not selected; the selected tab is open to the list,
        // so paper shows there.
        EXPECT_TRUE (looksLike (image.getPixelAt (underUser.x, underUser.y), factorySelected ? ink : paper));
        EXPECT_TRUE (looksLike (image.getPixelAt (underFactory.x, underFactory.y), factorySelected ? paper : ink));
        // Beside the panel the overlay is a translucent dark shade, so its alpha is compared as
        // well.
        EXPECT_TRUE (looksLike (image.getPixelAt (5, 5), juce::Colour (0xd9141414)));
        EXPECT_TRUE (looksLike (image.getPixelAt (image.getWidth() - 5, 500), juce::Colour (0xd9141414)));
        EXPECT_TRUE (looksLike (image.getPixelAt ((int) panel.getCentreX(), 20), paper));
    }
}
