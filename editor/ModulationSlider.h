#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ORB
{
    /** One step of a track in a step lane: a vertical bar showing one per-step
        value (a delay, a skip probability or a modulation amount) of the pattern
        bank, edited by dragging.

        The slider owns the binding to its value object. Rebinding while the bar is
        being dragged waits until the drag ends: the drag keeps editing the value it
        started on, so neither an edit nor a change gesture goes astray. (It uses
        onDragEnd for this; owners leave that callback alone.)
    */
    class ModulationSlider : public juce::Slider
    {
    public:
        ModulationSlider();
        ~ModulationSlider() override;

        /** Binds the bar to a value object (range 0..1), releasing the previous one. */
        void bind (juce::RangedAudioParameter& valueObject);

        /** The object the bar edits now (until a pending rebind happens), or nullptr. */
        juce::RangedAudioParameter* getBoundObject() const noexcept     { return bound; }

        /** Whether the step's gate was on when the lane was bound: such bars get
            the thicker outline. */
        void setGateOn (bool isOn) noexcept;
        bool isGateOn() const noexcept                                  { return gateOn; }

        void setPlaying (bool shouldBePlaying) noexcept                 { playing = shouldBePlaying; }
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
        void attachTo (juce::RangedAudioParameter&);

        bool gateOn = false;
        bool playing = false;
        bool beyondLength = false;

        bool dragging = false;
        juce::RangedAudioParameter* bound = nullptr;
        juce::RangedAudioParameter* waiting = nullptr;

        // Last, so the binding goes before the slider it drives.
        std::unique_ptr<juce::SliderParameterAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSlider)
    };
}
