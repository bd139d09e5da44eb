// The lane renderer for the baseline instruction set (SSE2 on x86-64).
#define SABRO_LANE_KERNEL_NAMESPACE VoiceLaneKernelBaseline
#include "voice/VoiceLaneKernel.h"

#if SABRO_VOICE_LANES
VoiceLanes::Renderer VoiceLanes::baselineRenderer() noexcept
{
    return &VoiceLaneKernelBaseline::render;
}
#endif
