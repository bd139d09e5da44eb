/*
 * Draws components into images in memory and reads single pixels back, to check what each look
 * paints: the arcs of knobs, the pips of the die and the icons of buttons, enabled and disabled.
 * Further tests compare font heights and typeface objects, and one opens a whole plug-in window to
 * see that the process-wide default look stays as it was. The drawing tests share render() for the
 * image, and those that expect a given colour compare through sameColour(), which forgives small
 * differences from smoothed edges. Looks are detached from their components before either is
 * destroyed.
 */
#include "GuiTestSupport.h"
#include "editor/PanParameterSlider.h"
#include "look/EditLookAndFeel.h"
#include "look/HeaderLookAndFeel.h"
#include "look/KiruneLookAndFeel.h"
#include "look/LoadLookAndFeel.h"
#include "look/Palette.h"
#include "look/PlusMinusLookAndFeel.h"
#include "look/RandomizeDiceLookAndFeel.h"
#include "look/SaveLookAndFeel.h"
#include "look/XLookAndFeel.h"

#include <functional>
#include <memory>

using namespace ORB;

namespace
{
    // The image starts fully transparent, so whatever the component leaves unpainted has alpha 0;
    // the icon tests rely on that. Passing true ignores the component's own alpha level, so any
    // dimming seen comes from the painting itself.
    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    // Each channel is compared by itself, alpha included: with the default tolerance a red of 100
    // matches 92 to 108, and one channel further off is enough to differ.
    bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
               && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    /** A knob of 92 pixels (a multiple of 46, so ring and arc widths are whole). */
    template <typename Knob>
    struct KnobOnItsLook
    {
        // Lavender is the colour of the bare ring, which the tests tell apart from the near-black
        // arc. With the range 0 to 1, a value is also the share of the turn.
        KnobOnItsLook()
        {
            knob.setLookAndFeel (&look);
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, Palette::lavender);
            knob.setRange (0.0, 1.0);
            knob.setSize (92, 92);
        }

        ~KnobOnItsLook() { knob.setLookAndFeel (nullptr); }

        /** The colour on the ring (radius 46 - 10) at an angle clockwise from twelve o'clock. */
        juce::Colour ringAt (float angle)
        {
            // Angle 0 reads the pixel (46, 10) at the top. At 1.25 pi sine and cosine are both
            // about -0.707, which gives (21, 71), at the lower left. Angles beyond 2 pi simply go
            // round again, so 2.15 pi lies a little right of the top.
            const auto image = render (knob);
            const auto radius = 46.0f - 10.0f;
            return image.getPixelAt (juce::roundToInt (46.0f + radius * std::sin (angle)),
                                     juce::roundToInt (46.0f - radius * std::cos (angle)));
        }

        // Declared before the knob, so it is destroyed after it.
        KiruneLookAndFeel look;
        Knob knob;
    };

    constexpr auto pi = juce::MathConstants<float>::pi;
}

TEST (KnobDrawing, AKnobAtItsMinimumDrawsNoArcAndAtItsMaximumAFullOne)
{
    KnobOnItsLook<ORB::ParameterSlider> level;

    // Just past the start of the default rotary range (1.2 pi) and just before its end.
    level.knob.setValue (0.0);
    // The range runs from 1.2 pi to 2.8 pi, so the two angles probed lie about 3% and 97% along
    // it. An empty arc covers neither and a full one covers both.
    EXPECT_TRUE (sameColour (level.ringAt (1.25f * pi), Palette::lavender));
    EXPECT_TRUE (sameColour (level.ringAt (2.75f * pi), Palette::lavender));

    level.knob.setValue (1.0);
    EXPECT_TRUE (sameColour (level.ringAt (1.25f * pi), Palette::nearBlack));
    EXPECT_TRUE (sameColour (level.ringAt (2.75f * pi), Palette::nearBlack));
}

TEST (KnobDrawing, APanKnobDrawsItsArcFromTheTopTowardsTheValue)
{
    KnobOnItsLook<ORB::PanParameterSlider> pan;
    // The top is 2 pi, the middle of the range; these two angles lie the same distance to either
    // side of it.
    const auto leftOfTop = 1.85f * pi;
    const auto rightOfTop = 2.15f * pi;

    struct Case
    {
        double value;
        juce::Colour left, right;
    };

    // Value 0.25 points to 1.2 pi + 0.25 * 1.6 pi = 1.6 pi, so its arc from there up to 2 pi
    // covers 1.85 pi but not 2.15 pi. Value 0.75 points to 2.4 pi and covers only the right one.
    // At 0.5 the arc has no length.
    for (const auto c : { Case { 0.5, Palette::lavender, Palette::lavender },
                          Case { 0.25, Palette::nearBlack, Palette::lavender },
                          Case { 0.75, Palette::lavender, Palette::nearBlack } })
    {
        pan.knob.setValue (c.value);
        EXPECT_TRUE (sameColour (pan.ringAt (leftOfTop), c.left)) << c.value;
        EXPECT_TRUE (sameColour (pan.ringAt (rightOfTop), c.right)) << c.value;
        EXPECT_TRUE (sameColour (pan.ringAt (1.25f * pi), Palette::lavender)) << "never from the start: " << c.value;
    }
}

TEST (DiceDrawing, EachFaceHasItsPipsAndNoOthers)
{
    RandomizeDiceLookAndFeel look;
    juce::TextButton die;
    die.setLookAndFeel (&look);
    // Square and of known size, so a pip's share of the width or height converts directly to a
    // pixel: 0.26 * 48 is 12.48, read at column 12.
    die.setSize (48, 48);

    // Pip positions: columns at 0.26, 0.5 and 0.74 of the width, rows likewise at 0.28, 0.5, 0.72.
    struct Spot
    {
        float x, y;
    };
    const Spot tl { 0.26f, 0.28f }, tr { 0.74f, 0.28f }, ml { 0.26f, 0.5f }, mid { 0.5f, 0.5f },
        mr { 0.74f, 0.5f }, bl { 0.26f, 0.72f }, br { 0.74f, 0.72f };
    // Every place that a pip of some face takes; each face is checked at all seven, so a surplus
    // pip fails as surely as a missing one.
    const std::vector<Spot> everySpot { tl, tr, ml, mid, mr, bl, br };

    // The index is the number written on the button. The first and last entries are empty: texts 0
    // and 7 are outside the die and must draw no pip.
    const std::vector<std::vector<Spot>> faces {
        {}, { mid }, { tr, bl }, { tr, mid, bl }, { tl, tr, bl, br }, { tl, tr, mid, bl, br }, { tl, tr, ml, mr, bl, br }, {}
    };

    const auto pipColour = look.findColour (juce::TextButton::textColourOffId);

    for (int face = 0; face < (int) faces.size(); ++face)
    {
        die.setButtonText (juce::String (face));
        const auto image = render (die);

        for (const auto spot : everySpot)
        {
            // Comparing floats exactly is fine here, since the faces hold copies of the same Spot
            // values.
            const auto expected = std::any_of (faces[(size_t) face].begin(), faces[(size_t) face].end(),
                                               [spot] (Spot s) { return s.x == spot.x && s.y == spot.y; });
            const auto colour = image.getPixelAt ((int) (spot.x * 48.0f), (int) (spot.y * 48.0f));
            EXPECT_EQ (sameColour (colour, pipColour), expected) << "face " << face << " at " << spot.x << ", " << spot.y;
        }
    }

    die.setLookAndFeel (nullptr);
}

TEST (IconButtons, PlusAndMinusDrawTheirIconAndOtherTextsNothing)
{
    PlusMinusLookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (40, 40);

    // Pixels that differ from the same button drawn with no text at all.
    button.setButtonText ({});
    // The button's background is in this image too, so only what a text adds counts as icon.
    const auto blank = render (button);

    auto iconPixels = [&] (const juce::String& text) {
        button.setButtonText (text);
        // Same size and state as the blank, so the two images can be compared pixel by pixel
        // without a tolerance.
        const auto image = render (button);
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                count += image.getPixelAt (x, y) == blank.getPixelAt (x, y) ? 0 : 1;
        return count;
    };

    const auto plus = iconPixels ("+");
    const auto minus = iconPixels ("-");
    EXPECT_GT (plus, minus) << "the plus has a vertical bar as well";
    // Keeps the comparison above honest: a minus that drew nothing would also have fewer pixels
    // than the plus.
    EXPECT_GT (minus, 20);
    EXPECT_EQ (iconPixels ("x"), 0);
    // The whole text has to match; one that merely begins with a plus gets no icon.
    EXPECT_EQ (iconPixels ("++"), 0);

    button.setLookAndFeel (nullptr);
}

TEST (IconButtons, EveryIconButtonDimsWhileDisabled)
{
    // Each look of the family that draws its button text as an icon, with a text
    // that makes it draw one.
    struct Case
    {
        const char* look;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        const char* text;
    };

    // The looks with an empty text draw their icon regardless of it; the others choose the icon by
    // the text.
    const Case cases[] = {
        { "cross", [] { return std::make_unique<XLookAndFeel>(); }, "" },
        { "plus", [] { return std::make_unique<PlusMinusLookAndFeel>(); }, "+" },
        { "minus", [] { return std::make_unique<PlusMinusLookAndFeel>(); }, "-" },
        { "die", [] { return std::make_unique<RandomizeDiceLookAndFeel>(); }, "5" },
        { "save", [] { return std::make_unique<SaveLookAndFeel>(); }, "" },
        { "load", [] { return std::make_unique<LoadLookAndFeel>(); }, "" },
        { "rename", [] { return std::make_unique<EditLookAndFeel>(); }, "" },
    };

    // The most opaque pixel of the button drawn without its background: the icon's.
    const auto iconAlpha = [] (juce::TextButton& button) {
        // Taking the maximum over the whole image spares the test from knowing where each icon has
        // its solid parts.
        const auto image = render (button);
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    for (const auto& c : cases)
    {
        // Made before the button, so the look is still there when the button is destroyed.
        const auto look = c.make();
        juce::TextButton button (c.text);
        button.setLookAndFeel (look.get());
        // An opaque background would give the maximum alpha by itself and hide whether the icon
        // dims.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setSize (48, 48); // square, so the pips of the die stay apart

        const auto enabled = iconAlpha (button);
        button.setEnabled (false);
        const auto disabled = iconAlpha (button);

        EXPECT_GT (enabled, 240) << c.look;
        // Disabled icons are drawn at half opacity: from 255 the expected alpha is 127, and 125 to
        // 129 pass.
        EXPECT_NEAR (disabled, enabled / 2, 2) << c.look;

        button.setLookAndFeel (nullptr);
    }
}

TEST (HeaderLook, KeepsItsFontHeightAtAnyButtonSize)
{
    HeaderLookAndFeel look;
    juce::TextButton button;

    // One height far below the font's, one equal to it and one far above, so scaling in either
    // direction would show.
    for (const auto height : { 10, 56, 200 })
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, height).getHeight(), 56.0f) << height;
}

TEST (Typeface, TheLooksDrawWithTheEmbeddedTypeface)
{
    // FreeType names the family "Manrope" (style "SemiBold"); Windows' GDI names
    // a weight other than regular or bold as a family of its own, "Manrope SemiBold".
    const auto isManrope = [] (const juce::Font& f) {
        // Asks the typeface actually resolved for its name, not the name the font was requested
        // with, so a silent fallback to a system face is caught.
        const auto name = f.getTypefacePtr()->getName();
        return name == "Manrope" || name == "Manrope SemiBold";
    };

    KiruneLookAndFeel look;
    const auto font = look.makeFont (20.0f);
    EXPECT_TRUE (isManrope (font)) << font.getTypefacePtr()->getName();

    juce::ComboBox box;
    box.setSize (100, 30);
    EXPECT_TRUE (isManrope (look.getComboBoxFont (box))) << look.getComboBoxFont (box).getTypefacePtr()->getName();
    // The text takes 0.77 of the box height, here 23.1 for a box of 30.
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 0.77f * 30.0f);
}

TEST (Typeface, TextInTheDefaultFaceDrawsInTheEmbeddedTypefaceWhateverTheProcessDefault)
{
    // The process default here is the framework's own look; the window's looks must
    // not lean on it for their typeface.
    ASSERT_EQ (dynamic_cast<ORBLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    KiruneLookAndFeel look;
    juce::Label label ({}, "Level");
    label.setSize (100, 30);
    // Compares the typeface objects themselves; the heights differ, but a typeface does not depend
    // on the height.
    EXPECT_EQ (look.getLabelFont (label).getTypefacePtr().get(), look.makeFont (10.0f).getTypefacePtr().get());
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 0.77f * 30.0f);

    // A font that names a face of its own keeps it.
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
    EXPECT_EQ (look.withEmbeddedTypeface (mono).getTypefaceName(), mono.getTypefaceName());

    EXPECT_EQ (EmbeddedTypeface::font (18.0f).getTypefacePtr().get(), look.makeFont (10.0f).getTypefacePtr().get());
    EXPECT_FLOAT_EQ (EmbeddedTypeface::font (18.0f).getHeight(), 18.0f);
}

TEST (WindowLook, ThePlugInWindowSetsItsLookOnItselfAndLeavesTheProcessDefaultAlone)
{
    // Taken before the processor exists, so a change made by either constructor would be noticed.
    auto& processDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    ORBDrumAudioProcessor processor;
    {
        ORBDrumAudioProcessorEditor editor (processor);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processDefault);
        EXPECT_NE (dynamic_cast<KiruneLookAndFeel*> (&editor.getLookAndFeel()), nullptr);
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processDefault);
}

TEST (Typeface, EveryLookSharesTheOneTypefaceLoadedOnce)
{
    // A preset list makes a look per row; none of them may parse the font again.
    KiruneLookAndFeel first;
    SaveLookAndFeel second;
    // Holding the pointer keeps the typeface alive, so equal addresses below do mean one object
    // and not memory used again. The second look is of another class and asks for another height,
    // and still gets the same one.
    const auto shared = first.makeFont (20.0f).getTypefacePtr();
    EXPECT_EQ (second.makeFont (12.0f).getTypefacePtr().get(), shared.get());
}
