#pragma once

#include <utility>

#include "editor/SliderEditAttachment.h"

#include <functional>
#include <memory>
#include <optional>

namespace ORB
{
    /** One step of a track in a step lane: a vertical bar showing one per-step
        value (a delay, a skip probability or a modulation amount) of the pattern
        bank, edited by dragging; each drag is one undoable step.

        The slider owns the binding to its value. Rebinding while the bar is being
        dragged waits until the drag ends: the drag keeps editing the value it
        started on, so neither an edit nor a step goes astray. (It uses onDragEnd
        for this; owners leave that callback alone.)
    */
    class ModulationSlider : public juce::Slider
    {
    public:
        ModulationSlider();
        ~ModulationSlider() override;

        /** Binds the bar to a step value (range 0..1), releasing the previous one. */
        void bind (EditOperations&, const ModelValue&);

        /** The object the bar edits now (until a pending rebind happens), or nullptr. */
        juce::RangedAudioParameter* getBoundObject() const noexcept;

        /** The tooltip: what the step plays, as a person reads it. */
        std::function<juce::String()> tooltipText;

        /** Whether the step's gate was on when the lane was bound: such bars get
            the thicker outline. */
        void setGateOn (bool isOn) noexcept;
        bool isGateOn() const noexcept                                  { return gateOn; }

        /** Returns whether the flag changed, so the caller repaints only then. */
        bool setPlaying (bool shouldBePlaying) noexcept                 { return std::exchange (playing, shouldBePlaying) != shouldBePlaying; }
        bool isPlaying() const noexcept                                 { return playing; }

        /** Returns whether the flag changed, so the caller repaints only then. */
        bool setBeyondLength (bool isBeyond) noexcept;
        bool isBeyondLength() const noexcept                            { return beyondLength; }

        /** The outline's thickness in pixels for a bar of the given width. */
        static int outlineThickness (int width, bool gateOn) noexcept   { return width * (gateOn ? 5 : 3) / 32; }

        void paint (juce::Graphics&) override;
        juce::String getTooltip() override;

    private:
        void startedDragging() override;
        void finishDrag();
        void attachTo (EditOperations&, const ModelValue&);

        bool gateOn = false;
        bool playing = false;
        bool beyondLength = false;

        bool dragging = false;
        struct Binding
        {
            EditOperations* edits;
            ModelValue value;
        };
        std::optional<Binding> waiting;

        // Last, so the binding goes before the slider it drives.
        std::unique_ptr<SliderEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSlider)
    };
}
