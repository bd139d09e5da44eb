#include "editor/DrumTrackAttachment.h"
#include "patterns/TrackEdits.h"

namespace ORB
{
    DrumTrackAttachment::DrumTrackAttachment (juce::RangedAudioParameter& maskParameter,
                                              const std::vector<juce::Button*>& stepButtons,
                                              const juce::String& name)
        : parameter (maskParameter),
          attachment (maskParameter, [this] (float plain) { maskChanged (plain); }, nullptr)
    {
        for (auto* button : stepButtons)
        {
            buttons.emplace_back (button);
            button->setClickingTogglesState (true);
            button->setComponentID (name);
            button->addListener (this);
        }

        attachment.sendInitialUpdate();
    }

    DrumTrackAttachment::~DrumTrackAttachment()
    {
        for (auto& button : buttons)
            if (button != nullptr)
                button->removeListener (this);
    }

    void DrumTrackAttachment::maskChanged (float plainValue)
    {
        mask = juce::roundToInt (plainValue);

        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);

        for (size_t k = 0; k < buttons.size(); ++k)
            if (auto* button = buttons[k].getComponent())
                button->setToggleState (((mask >> k) & 1) != 0, juce::dontSendNotification);
    }

    void DrumTrackAttachment::buttonClicked (juce::Button* clicked)
    {
        if (ignoreCallbacks)
            return;

        const auto found = std::find (buttons.begin(), buttons.end(), clicked);
        if (found == buttons.end())
            return;

        // The parameter itself, not the last value shown: a host change whose
        // notification is still on its way must not be undone by this click.
        const auto current = juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
        const auto step = (int) std::distance (buttons.begin(), found);

        // The change comes back through maskChanged, which puts every button in step.
        if (! TrackEdits::applyAsCompleteGesture (parameter, (float) TrackEdits::toggledStep (current, step)))
            maskChanged (parameter.convertFrom0to1 (parameter.getValue()));
    }
}
