#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The caption under a frequency knob. While the knob moves it shows the
        frequency in whole hertz, and its caption again one second after the last
        change. */
    class FrequencyLabel : public juce::Label,
                           public juce::Timer,
                           private juce::Slider::Listener
    {
    public:
        explicit FrequencyLabel (const juce::String& captionText);
        ~FrequencyLabel() override;

        /** Starts following a knob's value changes, whatever their source. */
        void follow (juce::Slider&);

        const juce::String& getCaption() const noexcept { return caption; }

        /** How long the frequency stays visible after the last change. */
        static constexpr int displayMilliseconds = 1000;

        /** Puts the caption back. */
        void timerCallback() override;

    private:
        void sliderValueChanged (juce::Slider*) override;

        const juce::String caption;
        juce::Component::SafePointer<juce::Slider> knob;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyLabel)
    };
}
