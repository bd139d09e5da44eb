#pragma once

#include "editor/GestureSlider.h"

#include <memory>
#include <optional>

namespace ORB
{
    /** A slider bound to one value of the model, which the window binds again when
        what it shows changes (another pattern, another lane).

        A rebind that comes while the slider is being dragged waits until the drag
        ends: the whole drag edits the value it started on and is one undoable step,
        however often the pattern switches under it. (It uses onDragEnd for this;
        owners leave that callback alone.)
    */
    class BoundSlider : public GestureSlider
    {
    public:
        BoundSlider();
        ~BoundSlider() override;

        /** Binds the slider to a value, releasing the previous one (after the drag, if
            one is going on). Binding the value it already shows changes nothing. */
        void bind (EditOperations&, const ModelValue&);

        /** The object the slider edits now (until a waiting rebind happens), or nullptr. */
        juce::RangedAudioParameter* getBoundObject() const noexcept;

        /** The value the slider edits now, or nullptr while unbound. */
        const ModelValue* getBoundValue() const noexcept;

    protected:
        /** Called after each (re)binding, for what the slider shows besides its value. */
        virtual void bindingChanged() {}

    private:
        SliderEditAttachment* getEditAttachment() const noexcept override { return attachment.get(); }
        void startedDragging() override;
        void finishDrag();
        void attachTo (EditOperations&, const ModelValue&);

        struct Binding
        {
            EditOperations* edits;
            ModelValue value;
        };

        bool dragging = false;
        std::optional<Binding> waiting;

        // Last, so the binding goes before the slider it drives.
        std::unique_ptr<SliderEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundSlider)
    };
}
