/*
 * Stores a parameter's value at once and sends its change message later, from a timer; several
 * changes to one slot between two deliveries reach the listeners as one message with the latest
 * value.
 */
#include "base/DeferredParameterNotifier.h"

namespace ORB
{
    DeferredParameterNotifier::~DeferredParameterNotifier()
    {
        stopTimer();
    }

    int DeferredParameterNotifier::add (juce::AudioProcessorParameter& parameter)
    {
        slots.push_back ({ &parameter, std::make_unique<std::atomic<bool>> (false) });
        return (int) slots.size() - 1;
    }

    void DeferredParameterNotifier::start (int intervalMilliseconds)
    {
        startTimer (intervalMilliseconds);
    }

    void DeferredParameterNotifier::setValue (int slot, float normalisedValue) noexcept
    {
        auto& s = slots[(size_t) slot];
        s.parameter->setValue (normalisedValue);
        s.pending->store (true, std::memory_order_release);
    }

    void DeferredParameterNotifier::deliverPending()
    {
        // The flag is cleared before the value is read, so a change landing in between raises it
        // again and goes out next time.
        for (auto& s : slots)
            if (s.pending->exchange (false, std::memory_order_acq_rel))
                s.parameter->sendValueChangedMessageToListeners (s.parameter->getValue());
    }
}
