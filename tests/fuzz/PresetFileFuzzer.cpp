// Loads arbitrary bytes as a user preset file placed in a slot of the preset folder.

#include "FuzzSupport.h"
#include "presets/UserPresetSlot.h"

using namespace ORB;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();

    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("sabro-preset-fuzz-" + juce::String (juce::Time::getCurrentTime().toMilliseconds()));
    static const UserPresetSlot slot (folder, 7);

    if (! slot.getFile().replaceWithData (data, size))
        return 0;

    slot.load (p);
    FuzzSupport::checkInvariants (p);
    return 0;
}
