// Restores arbitrary bytes as plug-in state: nothing may crash, hang or read out
// of bounds, and whatever is restored must leave every value finite and in range
// and survive a save.

#include "FuzzSupport.h"

using namespace ORB;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    p.setStateInformation (data, (int) size);
    FuzzSupport::checkInvariants (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (saved.getSize() == 0)
        std::abort();

    return 0;
}
