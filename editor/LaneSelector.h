#pragma once

#include "patterns/Lane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ORB
{
    /** The box that picks what the step grid edits: the gates, the step delays, the
        skip probabilities, the repeats, the conditions or the modulation of one voice
        parameter (see Lane, which also gives each lane its item). */
    class LaneSelector : public juce::ComboBox
    {
    public:
        LaneSelector();
        ~LaneSelector() override;

        /** The lane selected; none before the first selection. */
        std::optional<Lane> getSelectedLane() const noexcept;

        /** Selects a lane, telling the listeners as asked. */
        void selectLane (Lane, juce::NotificationType);

        /** Selects a parameter's lane; the change reaches the listeners asynchronously. */
        void selectLane (VoiceParam);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneSelector)
    };
}
