#pragma once

#include "editor/GestureSlider.h"

#include <functional>
#include <memory>

namespace ORB
{
    /** A voice knob: a rotary slider bound to one host parameter, with a value arc,
        its value as a person reads it for its tooltip and the window's readout
        (valueText, computed when asked for), and a right-click action of its own
        instead of a drag. */
    class ParameterSlider : public GestureSlider
    {
    public:
        ParameterSlider();
        ~ParameterSlider() override;

        /** Binds the knob to a value; each turn of it is one undoable step. */
        void attach (EditOperations&, const ModelValue&);

        void paint (juce::Graphics&) override;

        /** valueText; by default the knob's value as a plain number. */
        juce::String getTooltip() override;

        /** Strokes the arc that shows the value, on top of what the look drew. */
        virtual void drawValueArc (juce::Graphics&, float x, float y, float width, float height,
                                   float position, float startAngle, float endAngle, juce::Slider&);

    protected:
        /** The arc's thickness, radius and centre for a knob of the given bounds. */
        struct ArcGeometry
        {
            float thickness, radius, centreX, centreY;
        };

        static ArcGeometry arcGeometry (float x, float y, float width, float height);
        static void strokeArc (juce::Graphics&, const ArcGeometry&, float fromAngle, float toAngle, juce::Colour);

    private:
        SliderEditAttachment* getEditAttachment() const noexcept override { return attachment.get(); }
        bool takePress (const juce::MouseEvent&) override;

        // Last, so the binding goes before the slider it drives.
        std::unique_ptr<SliderEditAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
    };
}
