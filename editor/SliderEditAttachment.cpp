/*
 * Binds a slider to one model value in both directions. Model changes arrive through the
 * attachment's callback and move the slider with ignoreCallbacks set; user changes arrive as
 * slider callbacks and go to the attachment as part of a gesture. The constructor sets up text and
 * range first, then fetches the value, and starts listening last.
 */
#include "editor/SliderEditAttachment.h"

namespace ORB
{
    SliderEditAttachment::SliderEditAttachment (EditOperations& edits, const ModelValue& value, juce::Slider& s)
        : slider (s),
          attachment (edits, value, [this] (float plain) { setValue (plain); })
    {
        auto& parameter = attachment.getParameter();

        // Both text functions pass through the parameter's normalised 0 to 1 form, so the slider
        // reads and writes text just as the parameter does. They hold the parameter by reference,
        // so it must outlive their use.
        slider.valueFromTextFunction = [&parameter] (const juce::String& text) { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
        slider.textFromValueFunction = [&parameter] (double v) { return parameter.getText (parameter.convertTo0to1 ((float) v), 0); };
        slider.setDoubleClickReturnValue (false, 0.0);

        // The slider moves through the value's own normalised range, so a drag covers
        // a logarithmic knob exactly as the host's automation lane does.
        auto range = parameter.getNormalisableRange();

        // The slider works in doubles and passes its own bounds to each conversion; this puts them
        // into a private copy of the float range, which then applies its mapping.
        auto withBounds = [range] (double start, double end) mutable {
            range.start = (float) start;
            range.end = (float) end;
            return range;
        };

        juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end,
                                                      [withBounds] (double start, double end, double normalised) mutable { return (double) withBounds (start, end).convertFrom0to1 ((float) normalised); },
                                                      [withBounds] (double start, double end, double mapped) mutable { return (double) withBounds (start, end).convertTo0to1 ((float) mapped); },
                                                      [withBounds] (double start, double end, double v) mutable { return (double) withBounds (start, end).snapToLegalValue ((float) v); } };
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;

        slider.setNormalisableRange (sliderRange);

        // Comes after the range is set, since a slider clamps its value to the range it has at the
        // time.
        attachment.sendInitialUpdate();
        slider.valueChanged();
        // Added after the initial update, so that filling in the value is not taken for an edit.
        slider.addListener (this);
    }

    SliderEditAttachment::~SliderEditAttachment()
    {
        slider.removeListener (this);
    }

    void SliderEditAttachment::setValue (float plainValue)
    {
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        // The notification must be synchronous: a later one would arrive after the flag was
        // restored and be written back as an edit.
        slider.setValue (plainValue, juce::sendNotificationSync);
    }

    void SliderEditAttachment::sliderValueChanged (juce::Slider*)
    {
        if (! ignoreCallbacks)
            attachment.setValueAsPartOfGesture ((float) slider.getValue());
    }

    void SliderEditAttachment::sliderDragStarted (juce::Slider*) { attachment.beginGesture(); }
    void SliderEditAttachment::sliderDragEnded (juce::Slider*) { attachment.endGesture(); }
}
