#include "editor/MidiLearnMenu.h"

namespace ORB
{
    namespace MidiLearnMenu
    {
        void addItems (juce::PopupMenu& menu, MidiLearn& learn, int control)
        {
            const auto waiting = learn.isLearning (control);
            const auto controller = learn.controllerOf (control);

            // The menu may run its items after the window has gone; the processor, which
            // owns the mappings, outlives every window.
            menu.addItem (learnText, true, waiting, [&learn, control, waiting] {
                if (waiting)
                    learn.stopLearning (control);
                else
                    learn.learn (control);
            });

            if (waiting)
                menu.addItem (waitingText, false, false, nullptr);
            else if (controller.has_value())
                menu.addItem (controller->describe(), false, false, nullptr);

            menu.addItem (forgetText, waiting || controller.has_value(), false, [&learn, control] { learn.forget (control); });
        }
    }
}
