#include "editor/BoundSlider.h"

namespace ORB
{
    BoundSlider::BoundSlider()
    {
        // The slider tells its listeners (the attachment, which ends the gesture)
        // first and this callback last, so a rebind that waited for the drag sees
        // the old value's gesture closed.
        onDragEnd = [this] { finishDrag(); };
    }

    BoundSlider::~BoundSlider()
    {
        // The base slider ends a drag that is still going on from its own destructor,
        // when this object is already gone: nothing of ours may be called back then.
        // Closed in the middle of a drag, the binding ends the step it began itself.
        onDragEnd = nullptr;
        attachment.reset();
    }

    void BoundSlider::bind (EditOperations& edits, const ModelValue& value)
    {
        if (dragging)
        {
            waiting = Binding { &edits, value };
            return;
        }

        if (attachment != nullptr && attachment->getValue() == value)
            return;

        attachTo (edits, value);
    }

    void BoundSlider::attachTo (EditOperations& edits, const ModelValue& value)
    {
        waiting.reset();
        attachment.reset();
        attachment = std::make_unique<SliderEditAttachment> (edits, value, *this);
        bindingChanged();
    }

    juce::RangedAudioParameter* BoundSlider::getBoundObject() const noexcept
    {
        return attachment != nullptr ? &attachment->getParameter() : nullptr;
    }

    const ModelValue* BoundSlider::getBoundValue() const noexcept
    {
        return attachment != nullptr ? &attachment->getValue() : nullptr;
    }

    void BoundSlider::startedDragging()
    {
        dragging = true;
        GestureSlider::startedDragging();
    }

    void BoundSlider::finishDrag()
    {
        dragging = false;

        if (const auto next = waiting)
            attachTo (*next->edits, next->value);
    }
}
