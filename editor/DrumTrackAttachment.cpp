/*
 * Carries a track's mask between the model and its buttons. A click goes out as a toggle of one
 * step; a mask coming in, from the parameter or read back after a click, passes through
 * maskChanged, which stores it before setting the buttons. A preview sets the buttons alone.
 */
#include "editor/DrumTrackAttachment.h"

namespace ORB
{
    DrumTrackAttachment::DrumTrackAttachment (EditOperations& e, int trackIndex,
                                              const std::vector<juce::Button*>& stepButtons,
                                              const juce::String& name)
        : edits (e),
          track (trackIndex),
          attachment (
              e.getModel().liveParameter (trackIndex, ModelValue::TrackValue::mask),
              [this] (float plain) { maskChanged (plain); }, nullptr)
    {
        for (auto* button : stepButtons)
        {
            buttons.emplace_back (button);
            button->setClickingTogglesState (true);
            button->setComponentID (name);
            button->addListener (this);
        }

        // Needs the buttons stored above. onMaskChanged is still empty here, so this first mask is
        // only found through getMask.
        attachment.sendInitialUpdate();
    }

    DrumTrackAttachment::~DrumTrackAttachment()
    {
        for (auto& button : buttons)
            if (button != nullptr)
                button->removeListener (this);
    }

    void DrumTrackAttachment::showMask (int maskToShow)
    {
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);

        // Mask 5 (binary 101) lights buttons 0 and 2. A deleted button keeps its place, so later
        // bits do not shift.
        for (size_t k = 0; k < buttons.size(); ++k)
            if (auto* button = buttons[k].getComponent())
                button->setToggleState (((maskToShow >> k) & 1) != 0, juce::dontSendNotification);
    }

    void DrumTrackAttachment::maskChanged (float plainValue)
    {
        mask = juce::roundToInt (plainValue);
        showMask (mask);

        if (onMaskChanged != nullptr)
            onMaskChanged (mask);
    }

    void DrumTrackAttachment::buttonClicked (juce::Button* clicked)
    {
        if (ignoreCallbacks)
            return;

        const auto found = std::find (buttons.begin(), buttons.end(), clicked);
        if (found == buttons.end())
            return;

        // The click has switched the button already; the mask as the model has it
        // decides, and its change puts every button in step again.
        edits.toggleStep (track, (int) std::distance (buttons.begin(), found));

        // Read back at once, so that even an edit that changed nothing undoes the button's own
        // switch.
        const auto& live = edits.getModel().liveParameter (track, ModelValue::TrackValue::mask);
        maskChanged (live.convertFrom0to1 (live.getValue()));
    }
}
