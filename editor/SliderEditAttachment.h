#pragma once

#include "editor/EditAttachment.h"

namespace ORB
{
    /** A slider bound to one value of the model: the slider covers the value's range
        with its mapping, follows the value, and each drag or turn of it is one
        undoable step. A double-click does not reset the value; resetToDefault does,
        as one step.
    */
    class SliderEditAttachment : private juce::Slider::Listener
    {
    public:
        SliderEditAttachment (EditOperations&, const ModelValue&, juce::Slider&);
        ~SliderEditAttachment() override;

        juce::RangedAudioParameter& getParameter() const noexcept { return attachment.getParameter(); }
        const ModelValue& getValue() const noexcept { return attachment.getValue(); }

        /** The value back to its default, as one undoable step. */
        void resetToDefault() { attachment.resetToDefault(); }

    private:
        void setValue (float plainValue);

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;

        juce::Slider& slider;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        EditAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderEditAttachment)
    };
}
