#include "editor/ModulationSlider.h"
#include "look/Palette.h"

namespace ORB
{
    ModulationSlider::ModulationSlider()
    {
        setSliderStyle (juce::Slider::LinearBarVertical);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        setPopupDisplayEnabled (false, false, nullptr, 2000);

        // The slider tells its listeners (the attachment, which ends the gesture)
        // first and this callback last, so a rebind that waited for the drag sees
        // the old value's gesture closed.
        onDragEnd = [this] { finishDrag(); };
    }

    ModulationSlider::~ModulationSlider()
    {
        // The base slider ends a drag that is still going on from its own destructor,
        // when this object is already gone: nothing of ours may be called back then.
        // Closed in the middle of a drag, the binding ends the step it began itself.
        onDragEnd = nullptr;
        attachment.reset();
    }

    void ModulationSlider::bind (EditOperations& edits, const ModelValue& value)
    {
        if (dragging)
        {
            waiting = Binding { &edits, value };
            return;
        }

        attachTo (edits, value);
    }

    void ModulationSlider::attachTo (EditOperations& edits, const ModelValue& value)
    {
        waiting.reset();
        attachment.reset();
        attachment = std::make_unique<SliderEditAttachment> (edits, value, *this);
    }

    juce::RangedAudioParameter* ModulationSlider::getBoundObject() const noexcept
    {
        return attachment != nullptr ? &attachment->getParameter() : nullptr;
    }

    void ModulationSlider::startedDragging()
    {
        dragging = true;
    }

    void ModulationSlider::finishDrag()
    {
        dragging = false;

        if (const auto next = waiting)
            attachTo (*next->edits, next->value);
    }

    void ModulationSlider::setGateOn (bool isOn) noexcept
    {
        if (gateOn != isOn)
        {
            gateOn = isOn;
            repaint();
        }
    }

    bool ModulationSlider::setBeyondLength (bool isBeyond) noexcept
    {
        if (beyondLength == isBeyond)
            return false;

        beyondLength = isBeyond;
        return true;
    }

    void ModulationSlider::paint (juce::Graphics& g)
    {
        auto colour = beyondLength ? Palette::dusk : Palette::nearBlack;
        const auto value = getValue();
        const auto width = getWidth();
        const auto height = (float) getHeight();

        // A bar whose gate is off sits lower and reaches higher, inside a thinner
        // outline: the value still shows, and so does that the step is silent.
        if (value != 0.0)
        {
            const auto barHeight = (height + (gateOn ? 0.0f : 4.0f) - 10.0f) * (float) value;
            const auto top = height + (gateOn ? 0.0f : 2.0f) - 5.0f - barHeight;

            g.setColour (colour);
            g.fillRect (0.0f, top, (float) width, barHeight);
        }

        if (playing)
            colour = Palette::offWhite;

        g.setColour (colour);
        g.drawRect (getLocalBounds(), outlineThickness (width, gateOn));
    }

    juce::String ModulationSlider::getTooltip()
    {
        return tooltipText != nullptr ? tooltipText() : juce::String();
    }
}
