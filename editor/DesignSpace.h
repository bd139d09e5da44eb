#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ORB
{
    /** The window's layout is one fixed design of 1264 x 948 units, scaled
        uniformly to the window's height and centred horizontally. A window that
        adds a strip below the design (the Standalone app's transport) is a taller
        design of the same width.

        Controls get their pixel bounds with each coordinate truncated on its own;
        painted shapes use the same mapping without truncation.
    */
    class DesignSpace
    {
    public:
        static constexpr int width = 1264;
        static constexpr int height = 948;

        DesignSpace (int pixelWidth, int pixelHeight, int designHeight = height) noexcept;

        /** Width over height of a design of designHeight units. */
        static double aspectRatio (int designHeight = height) noexcept;

        /** Pixels by which the design is moved right (negative: it overflows both sides). */
        int getHorizontalOffset() const noexcept { return horizontalOffset; }

        /** Pixels per design unit. */
        double getScale() const noexcept { return scale; }

        juce::Rectangle<int> toPixels (juce::Rectangle<double> design) const noexcept;
        juce::Rectangle<float> toPaintArea (juce::Rectangle<double> design) const noexcept;
        juce::Point<float> toPaintPoint (double x, double y) const noexcept;
        float toPaintLength (double units) const noexcept;

    private:
        int horizontalOffset;
        double scale;
    };
}
