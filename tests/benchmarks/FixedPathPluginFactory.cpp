// The factory of the benchmarks' own VST3 modules: the processor as it ships, but
// rendering on the path the module was built for (SABRO_FIXED_RENDERING_PATH, a
// name of VoiceBatchRenderer::Path), so that the hosted benchmarks time each path
// through a module loaded as a host loads it. Linked into those modules in place
// of plugin/PluginFactory.cpp; never packaged or installed.

#include "plugin/PluginProcessor.h"

#ifndef SABRO_FIXED_RENDERING_PATH
 #error "A fixed-path module names its rendering path"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ORB::EngineOptions options;
    options.renderingPath = ORB::VoiceBatchRenderer::Path::SABRO_FIXED_RENDERING_PATH;
    return new ORB::ORBDrumAudioProcessor (options);
}
