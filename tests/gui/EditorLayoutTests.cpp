/*
 * Checks the plugin window's layout and accessibility against a placement table that is
 * independent of the window's own code. designTable() gives a title and a rectangle in 1264 x 948
 * design units, scaled() turns that into pixels for a window width, and the tests find the real
 * control by its title and compare bounds. Other tests resize the window through its constrainer
 * or past it, to check the limits, the 4:3 shape and the centring. The last ones walk the
 * component tree and check titles, accessibility handlers and menu actions.
 */
#include "GuiTestSupport.h"

#include <set>

using namespace ORB;

namespace
{
    // One row of the table. The title is also the key by which the tests look the control up, so
    // it must match the control's accessible title exactly.
    struct DesignRect
    {
        juce::String title;
        // Kept as doubles so that a fraction such as labelHeight survives until scaled() truncates
        // it.
        double x, y, w, h;
    };

    /** The window's placement table, written out control by control. */
    std::vector<DesignRect> designTable()
    {
        std::vector<DesignRect> table;
        // About 25.97 units. Truncation makes it 25 pixels at the design width and 21 at a width
        // of 1069, so writing 26 here would fail at both sizes.
        const auto labelHeight = 2000.0 / 77.0;

        for (int v = 0; v < 6; ++v)
        {
            // Left edge of the voice's column: 10 for voice 1, 219 for voice 2, up to 1055 for
            // voice 6. The x values below are offsets from it.
            const auto a = 10.0 + 209.0 * v;
            const auto voice = "Voice " + juce::String (v + 1);

            table.push_back ({ voice + " menu", a, 22, 32, 32 });
            table.push_back ({ voice + " mute", a + 39, 22, 32, 32 });
            table.push_back ({ voice + " solo", a + 78, 22, 32, 32 });
            table.push_back ({ voice + " algorithm", a + 117, 22, 70, 32 });
            table.push_back ({ voice + " Level", a + 16, 61, 75, 75 });
            table.push_back ({ voice + " Pan", a + 107, 61, 75, 75 });
            table.push_back ({ voice + " Start Frequency", a + 16, 150, 75, 75 });
            table.push_back ({ voice + " End Frequency", a + 107, 150, 75, 75 });
            // The two readouts start at 220, above the bottom edge of the frequency knobs at 225,
            // and overlap each other by 16 units across. The bounds are meant to intersect.
            table.push_back ({ voice + " start frequency readout", a, 220, 107, labelHeight });
            table.push_back ({ voice + " end frequency readout", a + 91, 220, 107, labelHeight });
            table.push_back ({ voice + " Ratio", a + 16, 239, 75, 75 });
            table.push_back ({ voice + " Speed", a + 107, 239, 75, 75 });
            table.push_back ({ voice + " Wave", a + 16, 328, 75, 75 });
            table.push_back ({ voice + " Feedback", a + 107, 328, 75, 75 });
            table.push_back ({ voice + " Release 1", a + 16, 417, 75, 75 });
            table.push_back ({ voice + " Release 2", a + 107, 417, 75, 75 });
        }

        table.push_back ({ "Presets", 1187, 518, 60, 60 });
        table.push_back ({ "Step lane", 54, 532, 192, 32 });

        for (int t = 0; t < 6; ++t)
        {
            // Rows are 54 units apart, the same pitch as the step columns: track 1 starts at 578,
            // track 6 at 848.
            const auto y = 578.0 + 54.0 * t;
            const auto track = "Track " + juce::String (t + 1);

            // The first step is at x = 54 and the sixteenth at 864, so the row ends at 908, ahead
            // of the "shorter" button at 922.
            for (int k = 0; k < 16; ++k)
                table.push_back ({ track + " step " + juce::String (k + 1), 54.0 * (k + 1), y, 44, 44 });

            table.push_back ({ track + " shorter", 922, y + 5, 33, 33 });
            table.push_back ({ track + " longer", 962, y + 5, 33, 33 });
            table.push_back ({ track + " speed", 1002, y + 6, 160, 32 });
            table.push_back ({ track + " randomise", 1169, y + 5, 33, 33 });
            table.push_back ({ track + " clear", 1209, y + 5, 33, 33 });
        }

        // Titles run from "Pattern A" to "Pattern P", at x = 256 to 766.
        for (int p = 0; p < 16; ++p)
            table.push_back ({ "Pattern " + juce::String::charToString ((juce::juce_wchar) ('A' + p)), 256.0 + 34.0 * p, 531, 29, 33 });

        return table;
    }

    /** Each coordinate scaled by width / 1264 and truncated on its own. */
    juce::Rectangle<int> scaled (const DesignRect& r, int windowWidth)
    {
        const auto s = windowWidth / 1264.0;
        // Width and height are truncated by themselves, not derived from a scaled right edge. At
        // 1069, x = 922 becomes 779 and a width of 33 becomes 27, ending at 806, while the edge at
        // 955 would scale to 807. Rounding, or scaling the edges, would therefore miss by a pixel.
        return { (int) (r.x * s), (int) (r.y * s), (int) (r.w * s), (int) (r.h * s) };
    }

    // The int parameter is the window width; the height follows from it in the test.
    class EditorLayout : public GuiTest::EditorTest,
                         public ::testing::WithParamInterface<int>
    {
    };

    using EditorWindow = GuiTest::EditorTest;

    // The casts accept subclasses too, so custom buttons and sliders count. A component without a
    // parent is fine, because casting a null pointer gives null.
    bool isControl (const juce::Component& c)
    {
        // The combo boxes' own text labels are parts of their box, not controls.
        if (dynamic_cast<const juce::ComboBox*> (c.getParentComponent()) != nullptr)
            return false;

        return dynamic_cast<const juce::Button*> (&c) != nullptr
               || dynamic_cast<const juce::Slider*> (&c) != nullptr
               || dynamic_cast<const juce::ComboBox*> (&c) != nullptr
               || dynamic_cast<const juce::Label*> (&c) != nullptr;
    }

    // Appends in depth-first order and does not clear the vector first. An invisible component is
    // skipped together with its whole subtree.
    void collectControls (juce::Component& root, std::vector<juce::Component*>& controls)
    {
        for (auto* child : root.getChildren())
        {
            // Hidden parts (the preset browser) are not in front of anyone.
            if (! child->isVisible())
                continue;

            if (isControl (*child) && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
                controls.push_back (child);

            // The walk also goes inside controls, which is why isControl() has to turn down a
            // combo box's inner label.
            collectControls (*child, controls);
        }
    }
}

TEST_P (EditorLayout, EveryControlSitsAtItsScaledDesignRectangle)
{
    const auto width = GetParam();
    // Integer division: 1264 gives 948, and 1069 gives 801.
    const auto height = width * 3 / 4;
    editor->setSize (width, height);
    // scaled() knows nothing of a horizontal offset, so the comparison below only holds while the
    // design is not shifted sideways.
    ASSERT_EQ (EditorInspector (*editor).getHorizontalOffset(), 0);

    for (const auto& r : designTable())
        EXPECT_EQ (control (r.title).getBounds(), scaled (r, width)) << r.title << " at " << width << " x " << height;
}

// 1264 x 948 is the design itself (every rectangle exact); 1069 x 802 the opening size.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayout, ::testing::Values (1264, 1069));

// Literal numbers, so that a slip in the table's formulas shows up. Voice 3 Pan is 10 + 209 * 2 +
// 107 = 535, Pattern P is 256 + 34 * 15 = 766, and the last readout is 10 + 209 * 5 + 91 = 1146.
TEST_F (EditorWindow, AtTheDesignSizeControlsMatchTheTableExactly)
{
    editor->setSize (1264, 948);
    EXPECT_EQ (control ("Voice 3 Pan").getBounds(), juce::Rectangle<int> (535, 61, 75, 75));
    EXPECT_EQ (control ("Pattern P").getBounds(), juce::Rectangle<int> (766, 531, 29, 33));
    EXPECT_EQ (control ("Voice 6 end frequency readout").getBounds(), juce::Rectangle<int> (1146, 220, 107, 25));
}

TEST_F (EditorWindow, OpensAtItsSizeWithResizeLimitsAndACornerResizer)
{
    EXPECT_EQ (editor->getWidth(), 1069);
    EXPECT_EQ (editor->getHeight(), 802);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 821);
    EXPECT_EQ (constrainer->getMinimumHeight(), 616);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1706);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1279);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 4.0 / 3.0);
    EXPECT_TRUE (editor->isResizable());

    const auto children = editor->getChildren();
    EXPECT_TRUE (std::any_of (children.begin(), children.end(),
                              [] (auto* c) { return dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr; }));
}

// The browser follows the window's size even while hidden, so its bounds already fit when it is
// shown.
TEST_F (EditorWindow, HoldsThePresetBrowserHiddenOverTheWholeWindow)
{
    auto& browser = EditorInspector (*editor).getPresetManager();
    EXPECT_EQ (browser.getParentComponent(), editor.get());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (browser.isAlwaysOnTop());

    editor->setSize (1264, 948);
    EXPECT_EQ (browser.getBounds(), editor->getLocalBounds());
}

TEST_F (EditorWindow, ResizingKeepsFourToThreeWithinTheLimits)
{
    // In turn: above the maximum, below the minimum, too wide, too tall, and exactly 4:3 within
    // the limits.
    const std::vector<juce::Rectangle<int>> requests { { 0, 0, 2400, 2000 }, { 0, 0, 300, 200 }, { 0, 0, 1300, 800 }, { 0, 0, 900, 1100 }, { 0, 0, 1500, 1125 } };

    for (const auto& request : requests)
    {
        editor->setBoundsConstrained (request);
        const auto w = editor->getWidth();
        const auto h = editor->getHeight();

        // Whole pixels rarely give an exact ratio. One pixel of height shifts this difference by 4
        // and one of width by 3, so 4 allows for rounding: 1069 x 802 gives 3207 - 3208 = -1.
        EXPECT_LE (std::abs (w * 3 - h * 4), 4) << request.toString() << " gave " << w << " x " << h;
        EXPECT_TRUE (w >= 821 && w <= 1706 && h >= 616 && h <= 1279) << request.toString() << " gave " << w << " x " << h;
    }
}

TEST_F (EditorWindow, AnImposedWiderOrNarrowerShapeKeepsTheHeightAndCentresTheDesign)
{
    struct Case
    {
        int width, height, offset;
    };

    // A height of 948 calls for a width of 1264. At 1400 the spare 136 is halved to 68; at 1200
    // the missing 64 gives -32, so the design runs over both sides.
    for (const auto c : { Case { 1400, 948, 68 }, Case { 1200, 948, -32 } })
    {
        // setSize() does not consult the constrainer, which is how a shape other than 4:3 can be
        // imposed here.
        editor->setSize (c.width, c.height);
        EXPECT_EQ (EditorInspector (*editor).getHorizontalOffset(), c.offset);
        EXPECT_EQ (control ("Step lane").getBounds(), juce::Rectangle<int> (54 + c.offset, 532, 192, 32)) << c.width;
    }
}

TEST_F (EditorWindow, EveryControlHasItsOwnScreenReaderTitle)
{
    // JUCE creates accessibility handlers only for components that belong to a native window;
    // without this the handler checks below would find null.
    putOnDesktop();
    std::vector<juce::Component*> controls;
    collectControls (*editor, controls);

    // Six voices of 16 controls, 16 pattern buttons, the lane box, the logo, the
    // swing bar, the kit's name, the settings, undo, redo and Fill, and six track
    // rows of 16 step buttons (the gates lane), length, speed, dice and clear, and
    // the chain strip's switch, its two arrows and "+" (the chain starts empty).
    EXPECT_EQ (controls.size(), 6u * 16u + 16u + 1u + 1u + 6u + 6u * (16u + 5u) + 4u);

    // Duplicate titles collapse in the set, so its size equals the number of controls only if no
    // two share a title.
    std::set<juce::String> titles;
    for (auto* c : controls)
    {
        EXPECT_TRUE (c->isAccessible());
        EXPECT_FALSE (c->getTitle().isEmpty()) << typeid (*c).name();
        EXPECT_NE (c->getAccessibilityHandler(), nullptr);
        titles.insert (c->getTitle());
    }

    EXPECT_EQ (titles.size(), controls.size());
    EXPECT_TRUE (editor->isAccessible());
}

TEST_F (EditorWindow, KnobsAreTitledWithTheirParameterNames)
{
    auto& state = processor.getValueTreeState();

    for (const auto* id : { "VOICE1 LEVEL", "VOICE4 FREQUENCY START", "VOICE6 RELEASE2" })
    {
        // The expected title is read from the parameter itself, so renaming a parameter without
        // retitling its knob fails here.
        const auto name = state.getParameter (id)->getName (64);
        EXPECT_NE (dynamic_cast<juce::Slider*> (GuiTest::findByTitle (*editor, name)), nullptr) << name;
    }
}

TEST_F (EditorWindow, PopupButtonsOfferTheirMenuToScreenReaders)
{
    putOnDesktop();
    auto* handler = control ("Voice 1 menu").getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));

    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    // Returns true only if a menu was open, which proves that the action showed one, and closes it
    // before the fixture is torn down.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}
