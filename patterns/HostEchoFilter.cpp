#include "patterns/HostEchoFilter.h"

namespace ORB
{
    void HostEchoFilter::chose (int pattern, juce::uint32 nowMs) noexcept
    {
        // The same pattern again (a switch to the pattern playing, or the host told
        // once more which one plays) keeps its place: only its time moves on.
        if (count > 0 && recent[0].pattern == pattern)
        {
            recent[0].atMs = nowMs;
            return;
        }

        for (auto i = (int) recent.size() - 1; i > 0; --i)
            recent[(size_t) i] = recent[(size_t) i - 1];

        recent[0] = { pattern, nowMs };
        count = juce::jmin (count + 1, (int) recent.size());
    }

    bool HostEchoFilter::isEcho (int pattern, juce::uint32 nowMs) const noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& choice = recent[(size_t) i];
            // Unsigned, so the counter's wrap-around keeps the age right.
            if (choice.pattern == pattern && nowMs - choice.atMs <= echoWindowMs)
                return true;
        }

        return false;
    }
}
