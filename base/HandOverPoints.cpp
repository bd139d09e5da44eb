#include "base/HandOverPoints.h"

#include <atomic>

namespace ORB
{
    namespace
    {
        struct Attached
        {
            HandOverPoints::Observer observer;
            void* context;
        };

        std::atomic<const Attached*> attached { nullptr };
        Attached slot {};
    }

    namespace HandOverPoints
    {
        void setObserver (Observer observer, void* context) noexcept
        {
            // Attached and detached while no operation is passing a place (the tests'
            // own thread does both), so the one slot can be rewritten in between.
            attached.store (nullptr);

            if (observer == nullptr)
                return;

            slot = { observer, context };
            attached.store (&slot);
        }

        void reached (const char* place) noexcept
        {
            if (const auto* a = attached.load (std::memory_order_acquire))
                a->observer (a->context, place);
        }
    }
}
