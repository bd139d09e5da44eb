// The pattern model lies above the engine.

#include "patterns/PatternModel.h"
