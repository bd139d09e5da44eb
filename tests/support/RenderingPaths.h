#pragma once

#include "voice/VoiceBatchRenderer.h"

#include <vector>

namespace ORB
{
    /** The voices' rendering paths this build and processor have. */
    inline std::vector<VoiceBatchRenderer::Path> availableRenderingPaths()
    {
        std::vector<VoiceBatchRenderer::Path> paths;
        for (auto p : VoiceBatchRenderer::allPaths)
            if (VoiceBatchRenderer::isAvailable (p))
                paths.push_back (p);
        return paths;
    }
}
