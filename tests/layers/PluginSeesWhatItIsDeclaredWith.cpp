// The processor sees the framework modules it is built with.

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
