#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** The module the host-level tests load: the one this build made, or an installed
        copy named by SABRO_TEST_VST3 (the package checks test what they installed). */
    inline juce::File moduleUnderTest()
    {
        const auto installed = juce::SystemStats::getEnvironmentVariable ("SABRO_TEST_VST3", {});
        return installed.isNotEmpty() ? juce::File (installed) : juce::File (SABRO_VST3_PATH);
    }
}
