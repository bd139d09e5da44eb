// The engine is declared without the framework's window modules.

#include <juce_gui_basics/juce_gui_basics.h>
