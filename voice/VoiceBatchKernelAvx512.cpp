// The batch renderer compiled for AVX-512 (F, VL and DQ; this source alone gets
// those flags): each slot's doubles fit one register. It is only called after
// the processor has been asked whether it has them.
#define SABRO_SLOT_KERNEL_NAMESPACE VoiceBatchKernelAvx512
#include "voice/VoiceBatchKernel.h"

#if SABRO_VOICE_SLOTS
ORB::VoiceBatch::Renderer ORB::VoiceBatch::avx512Renderer() noexcept
{
 #if defined (__AVX512F__) && defined (__AVX512VL__) && defined (__AVX512DQ__)
    return &ORB::VoiceBatchKernelAvx512::render;
 #else
    return nullptr;
 #endif
}
#endif
