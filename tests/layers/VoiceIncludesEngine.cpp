// The engine lies above the voices.

#include "engine/DrumEngine.h"
