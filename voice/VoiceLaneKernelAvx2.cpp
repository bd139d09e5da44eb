// The lane renderer compiled for AVX2 (this source alone gets -mavx2); it is
// only called after the processor has been asked whether it has AVX2.
#define SABRO_LANE_KERNEL_NAMESPACE VoiceLaneKernelAvx2
#include "voice/VoiceLaneKernel.h"

#if SABRO_VOICE_LANES
VoiceLanes::Renderer VoiceLanes::avx2Renderer() noexcept
{
 #if defined (__AVX2__)
    return &VoiceLaneKernelAvx2::render;
 #else
    return nullptr;
 #endif
}
#endif
