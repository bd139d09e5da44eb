#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The value of a knob or a step bar while it moves: a small dark label beside
        the control, in the window's typeface.

        The window has one. Whichever control is dragged shows its value in it and
        takes it down when the drag ends; a mouse-wheel turn has no end the control
        hears of, so after one the bubble goes by itself a moment after the last move.
        It draws the text it is given and reads no value itself. It never takes the
        mouse, so the control under it keeps its drag and its tooltip.

        Message thread only.
    */
    class ValueBubble : public juce::Component,
                        public juce::Timer
    {
    public:
        ValueBubble();
        ~ValueBubble() override;

        /** Shows the text beside a control (another child of the bubble's parent, or one
            of theirs), right of it where the window has room and left of it where not.
            Showing it again for the same control only changes the text. */
        void show (juce::Component& control, const juce::String& text);

        /** Takes the bubble down, if it is showing that control's value. */
        void hide (const juce::Component& control);

        /** Takes the bubble down hideDelayMs after the last call, if it is still showing
            that control's value then. */
        void hideSoon (const juce::Component& control);

        /** The control whose value shows now, or nullptr. */
        const juce::Component* getControl() const noexcept;
        const juce::String& getText() const noexcept { return text; }

        /** The text's height in pixels; the window sets it when it resizes, as it scales
            its other text. */
        void setTextHeight (float pixels);
        float getTextHeight() const noexcept { return textHeight; }

        /** How long the value stays after the last turn of the mouse wheel. */
        static constexpr int hideDelayMs = 1000;

        /** Takes the bubble down once the delay of hideSoon is over. */
        void timerCallback() override;

        void paint (juce::Graphics&) override;

    private:
        void place();

        juce::Component::SafePointer<juce::Component> control;
        juce::String text;
        float textHeight = 20.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
    };
}
