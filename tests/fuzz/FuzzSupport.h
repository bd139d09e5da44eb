#pragma once

#include "plugin/PluginProcessor.h"

namespace ORB
{
    /** One processor per fuzzing process, created after JUCE is initialised. */
    namespace FuzzSupport
    {
        ORBDrumAudioProcessor& processor();

        /** Stops the run when any parameter or bank value is not a finite number in range. */
        void checkInvariants (ORBDrumAudioProcessor& p);

        /** Stops the run when a buffer holds a value that is not a finite number. */
        void checkFinite (const juce::AudioBuffer<float>& buffer);
    }
}

/** The entry point libFuzzer calls with each input; every target defines it. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
