#include "editor/LengthButtonAttachment.h"
#include "patterns/TrackEdits.h"

namespace ORB
{
    LengthButtonAttachment::LengthButtonAttachment (juce::RangedAudioParameter& lengthParameter,
                                                    juce::Button& plus, juce::Button& minus)
        : parameter (lengthParameter),
          plusButton (&plus),
          minusButton (&minus),
          attachment (lengthParameter, [this] (float plain) { length = juce::roundToInt (plain); }, nullptr)
    {
        plus.addListener (this);
        minus.addListener (this);
        attachment.sendInitialUpdate();
    }

    LengthButtonAttachment::~LengthButtonAttachment()
    {
        for (auto* button : { plusButton.getComponent(), minusButton.getComponent() })
            if (button != nullptr)
                button->removeListener (this);
    }

    void LengthButtonAttachment::buttonClicked (juce::Button* clicked)
    {
        const auto step = clicked == plusButton ? 1 : clicked == minusButton ? -1 : 0;
        if (step == 0)
            return;

        // From the parameter itself, so two quick clicks never both start from
        // a length whose change is still being reported.
        const auto current = juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
        TrackEdits::applyAsCompleteGesture (parameter, (float) (current + step));
    }
}
