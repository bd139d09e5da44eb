/*
 * Turns embedded binary data into a typeface, icon outlines and a logo. An icon goes from its data
 * to a Drawable and then to a Path, which callers can keep and hand to fillIcon on each paint.
 * Data that fails to parse becomes a null drawable, then an empty path, and fillIcon draws nothing
 * for it.
 */
#include "look/LookResources.h"

#include <BinaryData.h>

namespace ORB
{
    namespace LookResources
    {
        namespace
        {
            // Returns null if the data isn't a readable image, so callers must check before using
            // the result.
            std::unique_ptr<juce::Drawable> parse (const char* data, int size)
            {
                return juce::Drawable::createFromImageData (data, (size_t) size);
            }

            std::unique_ptr<juce::Drawable> iconDrawable (Icon icon)
            {
                switch (icon)
                {
                    case Icon::arrowDown: return parse (BinaryData::arrowDown_svg, BinaryData::arrowDown_svgSize);
                    case Icon::arrowUp:   return parse (BinaryData::arrowUp_svg, BinaryData::arrowUp_svgSize);
                    case Icon::checkMark: return parse (BinaryData::checkMark_svg, BinaryData::checkMark_svgSize);
                    case Icon::cross:     return parse (BinaryData::cross_svg, BinaryData::cross_svgSize);
                    case Icon::minus:     return parse (BinaryData::minus_svg, BinaryData::minus_svgSize);
                    case Icon::plus:      return parse (BinaryData::plus_svg, BinaryData::plus_svgSize);
                    case Icon::pencil:    return parse (BinaryData::pencil_svg, BinaryData::pencil_svgSize);
                }

                // Reached only by a value outside the enumerators; it gives the same null as a
                // failed parse.
                return {};
            }
        }

        juce::Typeface::Ptr createTypeface()
        {
            return juce::Typeface::createSystemTypefaceFor (BinaryData::ManropeSemiBold_ttf,
                                                            (size_t) BinaryData::ManropeSemiBold_ttfSize);
        }

        // Parses again on each call, so keep the result instead of asking for it while painting.
        juce::Path iconOutline (Icon icon)
        {
            // Stroked icons come back as their stroke's outline, so every icon can be
            // filled in one colour.
            if (const auto drawable = iconDrawable (icon))
                return drawable->getOutlineAsPath();

            return {};
        }

        void fillIcon (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<float> area, juce::Colour colour)
        {
            // An outline or area without size gives no usable scale, and an icon that failed to
            // load arrives here as an empty outline.
            if (outline.isEmpty() || area.isEmpty())
                return;

            g.setColour (colour);
            // One scale serves both directions. An outline of 10 x 20 in a 40 x 40 area doubles to
            // 20 x 40, with 10 pixels free on either side.
            g.fillPath (outline, outline.getTransformToScaleToFit (area, true, juce::Justification::centred));
        }

        std::unique_ptr<juce::Drawable> createLogo (juce::Colour colour)
        {
            auto logo = parse (BinaryData::orb_oval_svg, BinaryData::orb_oval_svgSize);
            // The caller receives null when the logo fails to parse, so only the recolouring is
            // guarded here.
            if (logo != nullptr)
                logo->replaceColour (juce::Colours::black, colour);
            return logo;
        }
    }
}
