// The plug-in formats' wrappers make the processor through this function. It has a
// source of its own so that a module built for the benchmarks can link a factory of
// its own in its place (a definition in the module's own objects keeps this one out
// of the link), with no other change to the processor it makes.

#include "plugin/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ORB::ORBDrumAudioProcessor();
}
