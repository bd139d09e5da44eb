#include "editor/GestureSlider.h"

#include <utility>

namespace ORB
{
    GestureSlider::GestureSlider() = default;

    GestureSlider::~GestureSlider()
    {
        if (bubble != nullptr)
            bubble->hide (*this);
    }

    void GestureSlider::showValueIn (ValueBubble* newBubble) noexcept
    {
        bubble = newBubble;
    }

    bool GestureSlider::takePress (const juce::MouseEvent& e)
    {
        if (! e.mods.isRightButtonDown() || rightClickAction == nullptr)
            return false;

        rightClickAction();
        return true;
    }

    bool GestureSlider::isResetClick (const juce::ModifierKeys& mods) noexcept
    {
        // On macOS a Ctrl-click is the right click; Cmd takes its place there.
        return mods.isLeftButtonDown() && ! mods.isPopupMenu() && (mods.isAltDown() || mods.isCommandDown());
    }

    void GestureSlider::mouseDown (const juce::MouseEvent& e)
    {
        if (isResetClick (e.mods))
        {
            pressTaken = true;

            if (auto* attachment = getEditAttachment())
                attachment->resetToDefault();

            return;
        }

        pressTaken = takePress (e);

        if (! pressTaken)
            juce::Slider::mouseDown (e);
    }

    void GestureSlider::mouseDrag (const juce::MouseEvent& e)
    {
        // The slider would otherwise keep dragging with the state of an earlier press.
        if (! pressTaken)
            juce::Slider::mouseDrag (e);
    }

    void GestureSlider::mouseUp (const juce::MouseEvent& e)
    {
        if (! std::exchange (pressTaken, false))
            juce::Slider::mouseUp (e);
    }

    void GestureSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        // Each turn is a drag of its own, begun and ended inside this call, which
        // takes the bubble down at its end; it comes back for a moment here.
        juce::Slider::mouseWheelMove (e, wheel);

        if (bubble != nullptr && ! dragging && ! pressTaken)
        {
            showValue();
            bubble->hideSoon (*this);
        }
    }

    void GestureSlider::startedDragging()
    {
        dragging = true;
        showValue();
    }

    void GestureSlider::stoppedDragging()
    {
        dragging = false;

        if (bubble != nullptr)
            bubble->hide (*this);
    }

    void GestureSlider::valueChanged()
    {
        if (dragging)
            showValue();
    }

    void GestureSlider::showValue()
    {
        if (bubble != nullptr && valueText != nullptr)
            bubble->show (*this, valueText());
    }
}
