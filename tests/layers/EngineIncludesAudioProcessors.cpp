// The engine is declared without the plug-in framework.

#include <juce_audio_processors/juce_audio_processors.h>
