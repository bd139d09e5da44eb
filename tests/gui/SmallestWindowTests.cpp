// The window drawn at its smallest size (821 x 616) and at the size it opens at
// (1069 x 802): the small marks that carry meaning (step conditions, choke-group
// dots, the kit's name) must stay large enough and dark enough to read.

#include "StepGridSupport.h"
#include "base/StepCondition.h"
#include "editor/WindowScenes.h"

using namespace ORB;

namespace
{
    class SmallestWindow : public GuiTest::StepGridTest,
                           public ::testing::WithParamInterface<int>
    {
    protected:
        /** The part of a picture of the whole window that a control covers. */
        juce::Rectangle<int> areaOf (juce::Component& control) { return editor->getLocalArea (&control, control.getLocalBounds()); }

        /** The box round the dark pixels (the window's near-black ink) within an area. */
        static juce::Rectangle<int> inkIn (const juce::Image& picture, juce::Rectangle<int> area)
        {
            juce::Rectangle<int> ink;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (picture.getPixelAt (x, y).getBrightness() < 0.3f)
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
            return ink;
        }

        void setCondition (int track, int step, int condition)
        {
            const auto value = ModelValue::stepValue (processor.getPatternModel().getSelectedPattern(), track, step, ModelValue::conditionField);
            processor.getEdits().setValue (value, processor.getPatternModel().objectFor (value).convertTo0to1 ((float) condition));
        }
    };
}

TEST_P (SmallestWindow, ConditionsChokeDotsAndTheKitsNameRead)
{
    const auto width = GetParam();
    editor->setSize (width, juce::roundToInt (width * 948 / 1264.0));
    ASSERT_EQ (editor->getWidth(), width);

    auto& choke = processor.getSettings().getChokeGroupSetting (4);
    processor.getEdits().setValue (ModelValue::host (choke), choke.convertTo0to1 (3.0f));
    setCondition (0, 12, StepCondition::notFill);
    setCondition (2, 14, StepCondition::notFirst);
    WindowScenes::showLane (*editor, Lane::condition);
    GuiTest::dispatchQueuedMessages();

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto scale = width / 1264.0;

    // A step's condition: its tall letters at least a quarter of the step high, 7
    // pixels at the smallest size, and across most of the step's inside.
    for (const auto& [track, step, text] : { std::tuple { 0, 12, "!fill" }, std::tuple { 2, 14, "!1st" } })
    {
        SCOPED_TRACE (text);
        auto& button = EditorInspector (*editor).getTrackControls (track).getConditionButton (step);
        const auto outline = DrumTrackButton::outlineThickness (button.getWidth());
        const auto inside = areaOf (button).reduced (outline);
        const auto ink = inkIn (picture, inside);
        EXPECT_GE (ink.getHeight(), juce::roundToInt (44 * scale * 0.25)) << ink.toString() << " in " << inside.toString();
        EXPECT_GE (ink.getWidth(), inside.getWidth() * 2 / 3) << "the text uses the step's width";
    }

    // Three dots for group 3, each at least 6 pixels across at the smallest size.
    {
        auto& badge = EditorInspector (*editor).getVoiceControls (4).getChokeGroupBadge();
        const auto ink = inkIn (picture, areaOf (badge));
        EXPECT_GE (ink.getWidth(), juce::roundToInt (11 * scale) - 1) << ink.toString();
        EXPECT_GE (ink.getHeight(), 3 * ink.getWidth()) << "three dots, one below the other";
        EXPECT_GE (ink.getWidth(), 6);
    }

    // The kit's name: letters as tall as the knobs' captions (a third of the caption
    // font's line, which is 20 units of the design).
    {
        auto& name = EditorInspector (*editor).getKitName();
        ASSERT_EQ (name.getShownText(), "QK808 *") << "the conditions set above are edits";
        const auto ink = inkIn (picture, areaOf (name).reduced (3));
        EXPECT_GE (ink.getHeight(), juce::roundToInt (20 * scale / 3)) << ink.toString();
        EXPECT_GE (ink.getWidth(), ink.getHeight() * 3) << "five letters and the mark";
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, SmallestWindow, ::testing::Values (821, 1069));
