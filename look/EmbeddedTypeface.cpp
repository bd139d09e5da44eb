#include "look/EmbeddedTypeface.h"
#include "look/LookResources.h"

namespace ORB
{
    EmbeddedTypeface::EmbeddedTypeface()
        : typeface (LookResources::createTypeface())
    {
    }

    EmbeddedTypeface::~EmbeddedTypeface() = default;
}
