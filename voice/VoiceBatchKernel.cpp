// The batch renderer for the baseline instruction set (SSE2 on x86-64).
#define SABRO_SLOT_KERNEL_NAMESPACE VoiceBatchKernelBaseline
#include "voice/VoiceBatchKernel.h"

#if SABRO_VOICE_SLOTS
ORB::VoiceBatch::Renderer ORB::VoiceBatch::baselineRenderer() noexcept
{
    return &ORB::VoiceBatchKernelBaseline::render;
}
#endif
