#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ORB
{
    /** Every value of the pattern bank lives in a parameter object of its own: one
        atomic float that any thread may read or write, the conversion between plain
        and normalised values (integer ranges snap), and listeners, so editor controls
        bind to bank values with the same attachments as to host parameters.

        The objects are never added to the processor, so hosts do not see them.
    */
    using FloatHolder = std::shared_ptr<juce::AudioParameterFloat>;
    using IntHolder = std::shared_ptr<juce::AudioParameterInt>;
}
