#pragma once

#include "base/VoiceParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The box that picks what the step grid edits: the gates, the step delays, the
        skip probabilities or the modulation of one voice parameter. */
    class LaneSelector : public juce::ComboBox
    {
    public:
        LaneSelector();
        ~LaneSelector() override;

        enum ItemId { gates = 1, delay = 2, randomSkip = 3, firstModulation = 4 };

        /** The item of a modulation lane (every voice parameter but the algorithm). */
        static int itemIdFor (VoiceParam) noexcept;

        /** Selects a parameter's lane; the change reaches the listeners asynchronously. */
        void selectLane (VoiceParam);

        /** The lane number of an item: -3 gates, -2 delay, -1 skip, 0..9 a voice parameter. */
        static int laneNumber (int itemId) noexcept { return itemId - firstModulation; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneSelector)
    };
}
