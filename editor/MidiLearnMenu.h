#pragma once

#include "patterns/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The items through which a control learns a MIDI controller: "Learn MIDI CC"
        (ticked while the control waits for one; chosen again, it stops waiting), the
        controller it follows ("CC 74 ch 1"), and "Forget MIDI CC".
    */
    namespace MidiLearnMenu
    {
        inline constexpr const char* learnText = "Learn MIDI CC";
        inline constexpr const char* forgetText = "Forget MIDI CC";
        inline constexpr const char* waitingText = "Move a controller";

        /** Adds the items for one control (see MidiLearn's control indices). */
        void addItems (juce::PopupMenu&, MidiLearn&, int control);
    }
}
