#include "patterns/HostEchoFilter.h"

namespace ORB
{
    void HostEchoFilter::chose (int pattern, juce::uint32 nowMs) noexcept
    {
        for (auto i = (int) recent.size() - 1; i > 0; --i)
            recent[(size_t) i] = recent[(size_t) i - 1];

        recent[0] = { pattern, nowMs };
        count = juce::jmin (count + 1, (int) recent.size());
    }

    bool HostEchoFilter::isEcho (int pattern, juce::uint32 nowMs) noexcept
    {
        // Echoes come back in the order of their choices, so the oldest choice of the
        // pattern is the one coming back: it and everything chosen before it are done
        // with.
        for (int i = count - 1; i >= 0; --i)
        {
            const auto& choice = recent[(size_t) i];
            // Unsigned, so the counter's wrap-around keeps the age right.
            if (choice.pattern == pattern && nowMs - choice.atMs <= echoWindowMs)
            {
                count = i;
                return true;
            }
        }

        return false;
    }
}
