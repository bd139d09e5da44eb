#pragma once

#include "editor/BoundSlider.h"

#include <functional>
#include <utility>

namespace ORB
{
    /** One step of a track in a step lane: a vertical bar showing one per-step
        value (a delay, a skip probability or a modulation amount) of the pattern
        bank, edited by dragging; each drag is one undoable step, on the value it
        started on (see BoundSlider).
    */
    class ModulationSlider : public BoundSlider
    {
    public:
        ModulationSlider();
        ~ModulationSlider() override;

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
        bool gateOn = false;
        bool playing = false;
        bool beyondLength = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSlider)
    };
}
