// The comparison that checks the Windows build's window against the Linux
// build's: it must pass the small differences two rasterisers make and catch
// a wrong typeface, a wrong text size and controls out of place.

#include "look/LookResources.h"
#include "support/ScreenshotComparison.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ORB;

namespace
{
    struct Scene
    {
        juce::Typeface::Ptr typeface = LookResources::createTypeface();
        float textHeight = 13.0f;
        int offset = 0;
        int width = 480;
    };

    /** A strip of knobs with their labels, drawn like the voice panels. */
    juce::Image draw (const Scene& scene)
    {
        juce::Image image (juce::Image::ARGB, scene.width, 160, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);

        const char* labels[] = { "Level", "Pan", "Start", "End", "Ratio", "Release 1" };
        g.setFont (juce::Font (scene.typeface).withHeight (scene.textHeight));

        for (int i = 0; i < 6; ++i)
        {
            const auto x = 10 + i * 76 + scene.offset;
            g.setColour (juce::Colour (0xff9c9ce0));
            g.drawEllipse ((float) x + 12.0f, 20.0f, 50.0f, 50.0f, 6.0f);
            g.setColour (juce::Colours::black);
            g.fillEllipse ((float) x + 30.0f, 30.0f, 9.0f, 9.0f);
            g.drawText (labels[i], x, 80, 76, 20, juce::Justification::centred);
            g.drawText ("x" + juce::String (i + 1), x, 110, 76, 20, juce::Justification::centredLeft);
        }

        return image;
    }

    /** Every pixel a little lighter or darker, in a fixed pattern, the way two
        antialiasing rasterisers disagree. */
    juce::Image withSmallDifferences (juce::Image image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                image.setPixelAt (x, y, (x + y) % 2 == 0 ? c.brighter (0.02f) : c.darker (0.02f));
            }
        return image;
    }

    juce::Typeface::Ptr otherTypeface()
    {
        return juce::Typeface::createSystemTypefaceFor (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, 0));
    }
}

TEST (ScreenshotComparison, PassesRasteriserNoiseAndCatchesWhatAUserWouldSee)
{
    const auto reference = draw ({});

    struct Case
    {
        const char* what;
        std::function<juce::Image()> candidate;
        bool matches;
    };

    const Case cases[] = {
        { "the same drawing",                 [] { return draw ({}); },                          true },
        { "antialiasing differences",         [] { return withSmallDifferences (draw ({})); },   true },
        { "another typeface",                 [] { Scene s; s.typeface = otherTypeface(); return draw (s); }, false },
        { "text 15 % larger",                 [] { Scene s; s.textHeight *= 1.15f; return draw (s); },       false },
        { "controls moved by 3 pixels",       [] { Scene s; s.offset = 3; return draw (s); },                false },
        { "another window size",              [] { Scene s; s.width = 488; return draw (s); },               false },
    };

    for (const auto& c : cases)
    {
        const auto result = ScreenshotComparison::compare (reference, c.candidate());
        EXPECT_EQ (result.matches ({}), c.matches)
            << c.what << ": largest block difference " << result.largestBlockDifference
            << ", changed blocks " << result.changedPercent() << " %";
    }
}
