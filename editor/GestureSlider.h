#pragma once

#include "editor/SliderEditAttachment.h"
#include "editor/ValueBubble.h"

#include <functional>

namespace ORB
{
    /** A slider of the window that edits one value of the model (a knob, a step bar,
        the swing bar), with the gestures they share:

        - Alt-click, or Ctrl-click (Cmd-click on macOS), puts the value back to its
          default as one undoable step; the press drags nothing. A double-click does
          not reset.
        - While it is dragged, and briefly after each turn of the mouse wheel, its value
          shows in the window's ValueBubble, as valueText writes it.

        Derived classes may take other presses for themselves (takePress).
        Message thread only.
    */
    class GestureSlider : public juce::Slider
    {
    public:
        GestureSlider();
        ~GestureSlider() override;

        /** The value as a person reads it ("548 Hz", "C:M 7:7"), for the bubble. */
        std::function<juce::String()> valueText;

        /** Called on a right-button press in place of a drag (the window's menus). */
        std::function<void()> rightClickAction;

        /** Where the value shows while the slider moves; nullptr: nowhere. The bubble
            outlives the slider. */
        void showValueIn (ValueBubble*) noexcept;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    protected:
        /** The binding a reset goes through; nullptr while the slider is unbound. */
        virtual SliderEditAttachment* getEditAttachment() const noexcept = 0;

        /** Offered every press that is not a reset before the slider drags: returns
            whether the slider took it, so that no drag follows. By default a right
            press runs rightClickAction, where there is one. */
        virtual bool takePress (const juce::MouseEvent&);

        void startedDragging() override;
        void stoppedDragging() override;
        void valueChanged() override;

    private:
        /** Whether a press with these keys and buttons asks for the default value. */
        static bool isResetClick (const juce::ModifierKeys&) noexcept;

        void showValue();

        ValueBubble* bubble = nullptr;
        bool pressTaken = false;
        bool dragging = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSlider)
    };
}
