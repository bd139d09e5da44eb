// The batch renderer compiled for AVX2 (this source alone gets -mavx2); it is
// only called after the processor has been asked whether it has AVX2.
#define SABRO_SLOT_KERNEL_NAMESPACE VoiceBatchKernelAvx2
#include "voice/VoiceBatchKernel.h"

#if SABRO_VOICE_SLOTS
ORB::VoiceBatch::Renderer ORB::VoiceBatch::avx2Renderer() noexcept
{
 #if defined (__AVX2__)
    return &ORB::VoiceBatchKernelAvx2::render;
 #else
    return nullptr;
 #endif
}
#endif
