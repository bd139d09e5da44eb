/*
 * Named ARGB constants, alpha in the top byte. They are inline, so files that include the header
 * share one object per colour.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ORB
{
    /** The only colours the window uses. */
    namespace Palette
    {
        inline const juce::Colour nearBlack   { 0xff141414 };
        inline const juce::Colour offWhite    { 0xfff6f6f6 };
        inline const juce::Colour lavender    { 0xff9494d0 };
        // Red and green come to 20 + (148 - 20) * 178 / 256 = 109 (0x6d), blue to 20 + (208 - 20)
        // * 178 / 256 = 150 (0x96).
        inline const juce::Colour dusk        { 0xff6d6d96 }; // nearBlack blended 178/256 of the way to lavender
        inline const juce::Colour black       { 0xff000000 };
        inline const juce::Colour white       { 0xffffffff };
        inline const juce::Colour grey        { 0xffb9b9b9 };
        inline const juce::Colour cyan        { 0xff00adef };
        inline const juce::Colour red         { 0xffff2136 };
        inline const juce::Colour amber       { 0xffffbc01 };
        inline const juce::Colour violet      { 0xffa59cff };
        inline const juce::Colour transparent { 0x00000000 };
    }
}
