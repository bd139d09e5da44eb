// The lane renderer compiled for AVX-512 (F, VL and DQ; this source alone gets
// those flags): each lane's doubles fit one register. It is only called after
// the processor has been asked whether it has them.
#define SABRO_LANE_KERNEL_NAMESPACE VoiceLaneKernelAvx512
#include "voice/VoiceLaneKernel.h"

#if SABRO_VOICE_LANES
VoiceLanes::Renderer VoiceLanes::avx512Renderer() noexcept
{
 #if defined (__AVX512F__) && defined (__AVX512VL__) && defined (__AVX512DQ__)
    return &VoiceLaneKernelAvx512::render;
 #else
    return nullptr;
 #endif
}
#endif
