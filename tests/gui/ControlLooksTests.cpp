// What the window's controls look like and say under the mouse: a look never
// stands for two states, and every button of a track row says what it does.

#include "StepGridSupport.h"
#include "look/Palette.h"

#include <cmath>

using namespace ORB;

namespace
{
    using ControlLooks = GuiTest::StepGridTest;

    // Draws the component at scale 1, so pixel counts from two snapshots of a component that was
    // not resized can be compared.
    juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    /** Pixels of a picture within a small distance of a colour. */
    int pixelsLike (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // A match needs alpha above 200 and each channel less than 24 away: a channel of
                // 100 matches 77 to 123. Nearly transparent pixels are left out whatever their
                // colour.
                if (c.getAlpha() > 200 && std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                    && std::abs (c.getBlue() - colour.getBlue()) < 24)
                    ++count;
            }
        return count;
    }

    // Exact comparison with no tolerance, unlike pixelsLike(). The bounds are compared first
    // because the loops run over the size of a and read b at the same positions.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** WCAG's contrast ratio of two colours, 1 to 21. */
    double contrast (juce::Colour a, juce::Colour b)
    {
        // Relative luminance: each channel is scaled to 0 to 1, made linear, then weighted. The
        // weights add up to 1, so black gives 0 and white gives 1.
        const auto luminance = [] (juce::Colour colour) {
            const auto linear = [] (juce::uint8 channel) {
                const auto c = channel / 255.0;
                return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
        };
        // The 0.05 keeps the divisor above zero, and dividing the larger by the smaller makes the
        // order of the arguments irrelevant. White and black give 1.05 / 0.05 = 21, two equal
        // colours give 1.
        const auto la = luminance (a) + 0.05, lb = luminance (b) + 0.05;
        return la > lb ? la / lb : lb / la;
    }
}

TEST_F (ControlLooks, TheFillButtonLooksTheSameOnWhetherHeldOrLatched)
{
    auto& fill = EditorInspector (*editor).getFillButton();
    const auto centre = fill.getLocalBounds().getCentre().toFloat();
    const auto off = snapshot (fill);

    // Held: pressed, with fill on while it lasts.
    fill.mouseDown (GuiTest::mouseEvent (fill, centre, GuiTest::leftButton, centre, false));
    fill.setState (juce::Button::buttonDown);
    ASSERT_TRUE (processor.getEngine().getFillSwitch().isOn());
    const auto held = snapshot (fill);
    fill.mouseUp (GuiTest::mouseEvent (fill, centre, {}, centre, false));
    fill.setState (juce::Button::buttonNormal);

    // Latched: a Shift-click, released.
    fill.mouseDown (GuiTest::mouseEvent (fill, centre, GuiTest::leftButton.withFlags (juce::ModifierKeys::shiftModifier), centre, false));
    fill.mouseUp (GuiTest::mouseEvent (fill, centre, {}, centre, false));
    // The state goes back to normal before the picture is taken, so what sets latched apart from
    // off is the switch and not a pressed look.
    fill.setState (juce::Button::buttonNormal);
    ASSERT_TRUE (processor.getEngine().getFillSwitch().isLatched());
    const auto latched = snapshot (fill);

    EXPECT_TRUE (samePixels (held, latched)) << "held and latched are both \"on\"";
    EXPECT_FALSE (samePixels (off, latched)) << "on is not off";

    // Under the mouse, on stays on.
    fill.setState (juce::Button::buttonOver);
    EXPECT_TRUE (samePixels (snapshot (fill), latched));
}

TEST_F (ControlLooks, TheUndoArrowUnderTheMouseIsNotItsGreyedLook)
{
    auto& undo = EditorInspector (*editor).getUndoButton();
    editor->setSize (1264, 948);
    ASSERT_FALSE (undo.isEnabled());
    const auto greyed = snapshot (undo);
    EXPECT_EQ (pixelsLike (greyed, Palette::nearBlack), 0) << "greyed, the arrow is not dark";

    // One edit gives the button something to undo. The queued messages are dispatched before the
    // button is looked at again.
    processor.getEdits().toggleStep (0, 0);
    GuiTest::dispatchQueuedMessages();
    ASSERT_TRUE (undo.isEnabled());
    const auto atRest = pixelsLike (snapshot (undo), Palette::nearBlack);
    // Without a minimum at rest the comparison below could mean nothing: with atRest at 0 it would
    // pass for an arrow that is not drawn.
    EXPECT_GT (atRest, 20);

    // Under the mouse the arrow stays as dark as at rest, on a light square: it
    // shows that a click does something, where the greyed arrow shows that it does not.
    undo.setState (juce::Button::buttonOver);
    const auto hovered = snapshot (undo);
    // Up to a quarter of the dark pixels may go: 40 at rest need at least 30 under the mouse.
    EXPECT_GE (pixelsLike (hovered, Palette::nearBlack), atRest * 3 / 4);
    EXPECT_GT (pixelsLike (hovered, Palette::offWhite), 100);
    EXPECT_FALSE (samePixels (hovered, greyed));
    undo.setState (juce::Button::buttonNormal);
}

TEST_F (ControlLooks, TheGearMenusHeaderReadsOnItsBackground)
{
    // A header drawn in the background's colour (or none) is an empty band at the
    // top of the menu.
    const auto menu = EditorInspector (*editor).createSettingsMenu();
    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // read.
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    ASSERT_TRUE (items.getItem().isSectionHeader) << "the menu opens with its header";

    auto& look = EditorInspector (*editor).getSettingsButton().getLookAndFeel();
    const auto text = look.findColour (juce::PopupMenu::headerTextColourId);
    const auto background = look.findColour (juce::PopupMenu::backgroundColourId);
    // contrast() ignores alpha, so a transparent header colour could still reach the ratio below.
    // Opacity is checked on its own for that reason.
    EXPECT_EQ (text.getAlpha(), 255);
    // 4.5 is the WCAG AA minimum for text of normal size.
    EXPECT_GE (contrast (text, background), 4.5) << text.toString() << " on " << background.toString();
}

TEST_F (ControlLooks, EveryButtonOfATrackRowSaysWhatItDoesInEachLane)
{
    struct Case
    {
        Lane lane;
        const char* dice;
        const char* clear;
    };

    const Case table[] = {
        { Lane::gates, "random gates", "switches every gate off" },
        { Lane::delay, "random \"Delay\" values", "every step's value to 0" },
        { Lanes::modulationOf (VoiceParam::pan), "random \"Pan\" values", "every step's value to 0" },
        { Lane::repeats, "throws nothing", "one hit" },
        { Lane::condition, "throws nothing", "\"Always\"" },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (Lanes::boxName (c.lane));
        // The expected dice and clear texts depend on the lane, so it is switched before the rows
        // are read.
        selectLane (c.lane);

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            auto& row = EditorInspector (*editor).getTrackControls (t);
            const auto track = "Track " + juce::String (t + 1);

            EXPECT_TRUE (row.getDiceButton().getTooltip().startsWith (track)) << row.getDiceButton().getTooltip();
            EXPECT_TRUE (row.getDiceButton().getTooltip().contains (c.dice)) << row.getDiceButton().getTooltip();
            EXPECT_TRUE (row.getClearButton().getTooltip().contains (c.clear)) << row.getClearButton().getTooltip();
            // The length buttons are held to the same text in each lane, unlike dice and clear.
            // Its track number counts from 1: t = 0 expects "Track 1: one step shorter".
            EXPECT_TRUE (row.getMinusButton().getTooltip().contains (track + ": one step shorter")) << row.getMinusButton().getTooltip();
            EXPECT_TRUE (row.getPlusButton().getTooltip().contains (track + ": one step longer")) << row.getPlusButton().getTooltip();
        }
    }
}
