#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace ORB
{
    /** A slider (any slider class) whose right-button press runs an action of its own
        instead of a drag; the slider does not move. */
    template <typename SliderBase>
    class RightClickSlider : public SliderBase
    {
    public:
        using SliderBase::SliderBase;

        /** Called on a right-button press. */
        std::function<void()> rightClickAction;

        void mouseDown (const juce::MouseEvent& e) override
        {
            rightButtonGesture = e.mods.isRightButtonDown();

            if (! rightButtonGesture)
            {
                SliderBase::mouseDown (e);
                return;
            }

            if (rightClickAction != nullptr)
                rightClickAction();
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            // The slider would otherwise keep dragging with the state of an earlier left press.
            if (! rightButtonGesture)
                SliderBase::mouseDrag (e);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (! std::exchange (rightButtonGesture, false))
                SliderBase::mouseUp (e);
        }

    private:
        bool rightButtonGesture = false;
    };
}
