#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <utility>

namespace ORB
{
    /** Where a parameter publishes its plain value for code that knows nothing of the
        plug-in framework (the step clocks, the voices). */
    class PlainValueSource
    {
    public:
        const std::atomic<float>& getPlainValue() const noexcept { return *plain; }

        /** The plain value of a parameter made as a PlainValueParameter, or nullptr. */
        static const std::atomic<float>* of (const juce::AudioProcessorParameter& parameter) noexcept
        {
            const auto* source = dynamic_cast<const PlainValueSource*> (&parameter);
            return source != nullptr ? &source->getPlainValue() : nullptr;
        }

    protected:
        PlainValueSource() = default;
        ~PlainValueSource() = default;

        std::atomic<float>* plain = nullptr;
    };

    /** A framework parameter (AudioParameterFloat, AudioParameterInt or
        AudioParameterBool) that also stores its plain value in an atomic float, either
        its own or one it is given.

        The copy is written on every setValue, on the writing thread and before any
        listener hears of the change, so a value set on the audio thread counts from the
        next sample on.
    */
    template <typename Base>
    class PlainValueParameter final : public Base,
                                      public PlainValueSource
    {
    public:
        /** storage: where the plain value goes; nullptr keeps it in the parameter itself.
            The remaining arguments are the base parameter's. */
        template <typename... Args>
        explicit PlainValueParameter (std::atomic<float>* storage, Args&&... args)
            : Base (std::forward<Args> (args)...)
        {
            plain = storage != nullptr ? storage : &ownValue;
            plain->store ((float) Base::get(), std::memory_order_relaxed);
        }

    private:
        using Value = decltype (std::declval<const Base&>().get());

        void valueChanged (Value newValue) override
        {
            plain->store ((float) newValue, std::memory_order_relaxed);
        }

        std::atomic<float> ownValue { 0.0f };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainValueParameter)
    };
}
