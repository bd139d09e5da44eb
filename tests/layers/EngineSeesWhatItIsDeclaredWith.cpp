// The engine sees its own layer, the layers below it and its two framework modules.

#include "engine/DrumEngine.h"
#include "voice/FMVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
