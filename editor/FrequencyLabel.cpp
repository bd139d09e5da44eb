/*
 * Switches a label between its caption and the value of the slider it follows. Each change shows
 * the value and restarts the timer, whose first tick restores the caption, so a moving knob keeps
 * its number on screen.
 */
#include "editor/FrequencyLabel.h"

namespace ORB
{
    FrequencyLabel::FrequencyLabel (const juce::String& captionText)
        : caption (captionText)
    {
        setText (caption, juce::dontSendNotification);
        setJustificationType (juce::Justification::centredTop);
        setBorderSize ({});

        // It overlaps the bottom of its knob and its neighbour; clicks go to the knobs.
        setInterceptsMouseClicks (false, false);
    }

    FrequencyLabel::~FrequencyLabel()
    {
        if (knob != nullptr)
            knob->removeListener (this);
    }

    void FrequencyLabel::follow (juce::Slider& slider)
    {
        if (knob != nullptr)
            knob->removeListener (this);

        knob = &slider;
        slider.addListener (this);
    }

    void FrequencyLabel::sliderValueChanged (juce::Slider* slider)
    {
        // The cast drops the fraction, so 439.9 reads "439 Hz".
        setText (juce::String ((juce::int64) slider->getValue()) + " Hz", juce::sendNotification);
        startTimer (displayMilliseconds);
    }

    void FrequencyLabel::timerCallback()
    {
        stopTimer();
        setText (caption, juce::sendNotification);
    }
}
