/*
 * Builds one typeface and sizes fonts from it.
 */
#include "look/EmbeddedTypeface.h"
#include "look/LookResources.h"

namespace ORB
{
    EmbeddedTypeface::EmbeddedTypeface()
        : typeface (LookResources::createTypeface())
    {
    }

    EmbeddedTypeface::~EmbeddedTypeface() = default;

    juce::Font EmbeddedTypeface::font (float height)
    {
        // When nothing else holds the shared instance, each call creates the typeface afresh.
        const juce::SharedResourcePointer<EmbeddedTypeface> shared;
        return juce::Font (shared->typeface).withHeight (height);
    }
}
