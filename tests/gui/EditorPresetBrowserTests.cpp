#include "GuiTestSupport.h"
#include "presets/FactoryPresetRow.h"
#include "support/ScopedTemporaryFolder.h"

using namespace ORB;

namespace
{
    /** The window at its design size on the desktop, with a temporary preset folder.
        Mouse presses and keys go in through the window, as the system delivers them. */
    class EditorPresetBrowser : public GuiTest::EditorTest
    {
    protected:
        void SetUp() override
        {
            TestHost::runBlock (processor);
            editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor, documents.presetFolder());
            editor->stopTimer();
            editor->setSize (1264, 948);
            putOnDesktop();
            ASSERT_NE (editor->getPeer(), nullptr);
        }

        PresetManagerComponent& browser() { return EditorInspector (*editor).getPresetManager(); }
        ORB::LogoButton& logo() { return EditorInspector (*editor).getLogoButton(); }

        /** A left click at a point of the window. */
        void clickAt (juce::Point<float> position)
        {
            auto* peer = editor->getPeer();
            const auto time = juce::Time::currentTimeMillis();
            const auto send = [&] (juce::ModifierKeys buttons, juce::int64 when) {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, when);
            };

            send ({}, time);
            send (GuiTest::leftButton, time + 1);
            send ({}, time + 2);
        }

        void clickOnTheLogo()
        {
            clickAt (logo().getBounds().getCentre().toFloat());
            waitForTheWindowsFocus();
        }

        /** A control that takes the focus asks the system to focus the window, and the
            system's answer comes later, on a busy machine after the test has moved
            on: the window then gives the focus to a control of its own choosing.
            Waiting for that answer first keeps each test to the focus it sets. */
        void waitForTheWindowsFocus()
        {
            for (int i = 0; i < 200 && ! editor->getPeer()->isFocused(); ++i)
            {
                GuiTest::dispatchQueuedMessages();
                juce::Thread::sleep (5);
            }

            GuiTest::dispatchQueuedMessages();
        }

        /** True if the key was used by the window rather than left to the host. */
        bool press (int keyCode)
        {
            const auto used = editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode));
            GuiTest::dispatchQueuedMessages();
            return used;
        }

        FactoryPresetRow* factoryRow (int row)
        {
            return dynamic_cast<FactoryPresetRow*> (browser().getList().getComponentForRowNumber (row));
        }

        ScopedTemporaryFolder documents;
    };
}

TEST_F (EditorPresetBrowser, TheLogoOpensTheBrowser)
{
    EXPECT_EQ (logo().getBounds(), juce::Rectangle<int> (1187, 518, 60, 60));
    ASSERT_FALSE (browser().isVisible());

    // The logo is drawn 60 x 37.5 units, centred in its square; either part of the square opens it.
    for (const auto position : { juce::Point<float> (1217.0f, 548.0f), juce::Point<float> (1189.0f, 520.0f) })
    {
        SCOPED_TRACE (position.toString());
        clickAt (position);

        EXPECT_TRUE (browser().isVisible());
        EXPECT_EQ (browser().getBounds(), editor->getLocalBounds());
        EXPECT_EQ (editor->getIndexOfChildComponent (&browser()), editor->getNumChildComponents() - 1);

        browser().hide();
    }

    // At the opening size the logo is scaled with the rest of the window.
    editor->setSize (1069, 802);
    const auto s = 1069.0 / 1264.0;
    EXPECT_EQ (logo().getBounds(), juce::Rectangle<int> ((int) (1187 * s), (int) (518 * s), (int) (60 * s), (int) (60 * s)));
    clickOnTheLogo();
    EXPECT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().getBounds(), editor->getLocalBounds());
}

TEST_F (EditorPresetBrowser, AClickElsewhereOnThePanelDoesNotOpenIt)
{
    const std::pair<const char*, juce::Point<float>> elsewhere[] = {
        { "just left of the logo", { 1185.0f, 548.0f } },
        { "just below the logo", { 1217.0f, 579.0f } },
        { "the panel's top between the swing bar and the kit's name", { 909.0f, 545.0f } },
        { "the panel's bottom left", { 30.0f, 930.0f } },
        { "a voice panel", { 100.0f, 300.0f } },
    };

    for (const auto& [where, position] : elsewhere)
    {
        SCOPED_TRACE (where);
        clickAt (position);
        EXPECT_FALSE (browser().isVisible());
    }

    clickOnTheLogo();
    EXPECT_TRUE (browser().isVisible());
}

TEST_F (EditorPresetBrowser, EscapeClosesItAndOtherKeysStayWithTheHost)
{
    // Nothing in the window takes the focus before the browser opens.
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));

    clickOnTheLogo();
    ASSERT_TRUE (browser().isVisible());
    EXPECT_TRUE (browser().hasKeyboardFocus (true));
    EXPECT_FALSE (logo().hasKeyboardFocus (false));

    EXPECT_FALSE (press (juce::KeyPress::spaceKey));
    EXPECT_FALSE (press ('a'));
    EXPECT_TRUE (browser().isVisible());

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (browser().isVisible());

    // Closing gives the focus away instead of passing it to the first control.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (press (juce::KeyPress::spaceKey));
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (EditorPresetBrowser, EscapeAlsoClosesItWhileARowHasTheFocus)
{
    clickOnTheLogo();
    auto* row = factoryRow (0);
    ASSERT_NE (row, nullptr);

    row->getLoadButton().grabKeyboardFocus();
    waitForTheWindowsFocus();
    ASSERT_TRUE (row->getLoadButton().hasKeyboardFocus (false));

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (editor->hasKeyboardFocus (true));
}

TEST_F (EditorPresetBrowser, KeyboardUsersOpenItFromTheLogoWithReturnOrSpace)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        SCOPED_TRACE (key);
        logo().grabKeyboardFocus();
        waitForTheWindowsFocus();
        ASSERT_TRUE (logo().hasKeyboardFocus (false));

        EXPECT_TRUE (press (key));
        EXPECT_TRUE (browser().isVisible());
        EXPECT_TRUE (browser().hasKeyboardFocus (true));

        // Closing hands the focus back to where the user was.
        EXPECT_TRUE (press (juce::KeyPress::escapeKey));
        EXPECT_FALSE (browser().isVisible());
        EXPECT_TRUE (logo().hasKeyboardFocus (false));
    }
}

TEST_F (EditorPresetBrowser, LoadingAFactoryPresetKeepsItOpen)
{
    clickOnTheLogo();
    ASSERT_TRUE (browser().isVisible());
    ASSERT_FALSE (browser().isShowingUserPresets());

    auto* row = factoryRow (3);
    ASSERT_NE (row, nullptr);
    row->getLoadButton().triggerClick();
    GuiTest::dispatchQueuedMessages();
    ASSERT_EQ (processor.getCurrentProgram(), 3);

    // The window takes in the restored state on its next tick, laying itself out again.
    TestHost::runBlock (processor);
    editor->timerCallback();
    GuiTest::dispatchQueuedMessages();

    EXPECT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().getBounds(), editor->getLocalBounds());
    EXPECT_FALSE (processor.getWindowFeed().stateRestored.load());

    // Nothing of the user's was touched on the way.
    EXPECT_FALSE (documents.presetFolder().exists());
}

TEST_F (EditorPresetBrowser, TheLogoShowsAHintAndAPointingHand)
{
    const auto children = editor->getChildren();
    const auto found = std::find_if (children.begin(), children.end(),
                                     [] (auto* c) { return dynamic_cast<juce::TooltipWindow*> (c) != nullptr; });
    ASSERT_NE (found, children.end()) << "the window shows no tooltips";
    // The tooltip window only answers while the process has the foreground, which a
    // test run alone does not; the text it would show is the logo's own tooltip.
    EXPECT_EQ (logo().getTooltip(), "Presets");
    EXPECT_TRUE (logo().getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (editor->getComponentAt (logo().getBounds().getCentre()), &logo());
}

TEST_F (EditorPresetBrowser, ScreenReadersFindTheLogoAsAPresetsButton)
{
    auto* found = GuiTest::findByTitle (*editor, "Presets");
    ASSERT_EQ (found, &logo());
    EXPECT_TRUE (logo().isAccessible());
    EXPECT_TRUE (logo().getWantsKeyboardFocus());

    auto* handler = logo().getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Presets");

    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    GuiTest::dispatchQueuedMessages();
    EXPECT_TRUE (browser().isVisible());
}
