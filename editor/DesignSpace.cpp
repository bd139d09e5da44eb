#include "editor/DesignSpace.h"

namespace ORB
{
    double DesignSpace::aspectRatio (int designHeight) noexcept
    {
        return (double) width / (double) juce::jmax (1, designHeight);
    }

    // The window's height times the design's width over its height, in that order: both
    // products are exact, so the one rounding is that of the true value (1264 x 948 lays
    // out exactly as 4:3 does).
    DesignSpace::DesignSpace (int pixelWidth, int pixelHeight, int designHeight) noexcept
        : horizontalOffset ((int) (((double) pixelWidth - (double) pixelHeight * width / (double) juce::jmax (1, designHeight)) * 0.5)),
          scale (((double) pixelWidth - 2.0 * horizontalOffset) / (double) width)
    {
    }

    juce::Rectangle<int> DesignSpace::toPixels (juce::Rectangle<double> design) const noexcept
    {
        return { (int) (design.getX() * scale + horizontalOffset),
                 (int) (design.getY() * scale),
                 (int) (design.getWidth() * scale),
                 (int) (design.getHeight() * scale) };
    }

    juce::Rectangle<float> DesignSpace::toPaintArea (juce::Rectangle<double> design) const noexcept
    {
        return { (float) (design.getX() * scale + horizontalOffset),
                 (float) (design.getY() * scale),
                 (float) (design.getWidth() * scale),
                 (float) (design.getHeight() * scale) };
    }

    juce::Point<float> DesignSpace::toPaintPoint (double x, double y) const noexcept
    {
        return { (float) (x * scale + horizontalOffset), (float) (y * scale) };
    }

    float DesignSpace::toPaintLength (double units) const noexcept
    {
        return (float) (units * scale);
    }
}
