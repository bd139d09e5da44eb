#pragma once

#include "base/PlainValueParameter.h"

namespace ORB
{
    /** A framework parameter (AudioParameterFloat or AudioParameterInt) that publishes
        the value the framework's parameter tree holds as its raw value, the parameter's
        range applied to its normalised value, from the moment setValue is called.

        The parameter tree updates its raw value only when the parameter's listeners
        hear of a change, which for a value set on the audio thread happens later, on
        the message thread. Read from here, such a value counts from the next sample on;
        every other change gives exactly the raw value the tree computes, so whatever
        plays from it sounds as it did when it played from the tree.
    */
    template <typename Base>
    class RawValueParameter final : public Base,
                                    public PlainValueSource
    {
    public:
        /** The arguments are the base parameter's. */
        template <typename... Args>
        explicit RawValueParameter (Args&&... args)
            : Base (std::forward<Args> (args)...)
        {
            // As the tree starts: the default through the range, not snapped.
            plain = &rawValue;
            rawValue.store (Base::getNormalisableRange().convertFrom0to1 (asParameter().getDefaultValue()), std::memory_order_relaxed);
        }

    private:
        using Value = decltype (std::declval<const Base&>().get());

        void valueChanged (Value) override
        {
            // The tree's own formula: the snapped range value of the normalised value.
            rawValue.store (Base::convertFrom0to1 (asParameter().getValue()), std::memory_order_relaxed);
        }

        // The framework keeps its overrides private; its interface reaches them.
        const juce::AudioProcessorParameter& asParameter() const noexcept { return *this; }

        std::atomic<float> rawValue { 0.0f };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RawValueParameter)
    };
}
