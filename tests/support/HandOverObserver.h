#pragma once

#include "base/HandOverPoints.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace ORB
{
    /** Runs a function of the test at every hand-over place the code passes, for as
        long as it lives. */
    class HandOverObserver
    {
    public:
        explicit HandOverObserver (std::function<void (const juce::String& place)> whenReached)
            : function (std::move (whenReached))
        {
            HandOverPoints::setObserver ([] (void* self, const char* place) { static_cast<HandOverObserver*> (self)->function (place); }, this);
        }

        ~HandOverObserver()
        {
            HandOverPoints::setObserver (nullptr, nullptr);
        }

    private:
        std::function<void (const juce::String&)> function;

        JUCE_DECLARE_NON_COPYABLE (HandOverObserver)
    };
}
