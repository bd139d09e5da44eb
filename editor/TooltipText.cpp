#include "editor/TooltipText.h"

#include <locale>
#include <sstream>

namespace TooltipText
{
    juce::String number (double value)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << value;
        return stream.str();
    }

    juce::String percent (double value)      { return number (value * 100.0) + "%"; }
    juce::String pan (double value)          { return number ((value - 0.5) * 200.0); }
    juce::String hertz (double value)        { return number (value) + "Hz"; }
    juce::String milliseconds (double value) { return number (value * 1000.0) + "ms"; }
}
