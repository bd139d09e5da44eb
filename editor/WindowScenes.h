#pragma once

#include "base/VoiceParameters.h"
#include "patterns/Lane.h"

namespace ORB
{
    class ORBDrumAudioProcessorEditor;

    /** Puts a window into a state a person would reach with the mouse, for the
        screenshot tool, which has no mouse: a lane of the step grid, the preset browser
        open on a tab, the fill button showing the engine's switch, a knob's readout.

        The window befriends this class; nothing else of the window is reached this
        way. Message thread only.
    */
    class WindowScenes
    {
    public:
        /** Selects a lane in the lane box and binds the step grid to it at once. */
        static void showLane (ORBDrumAudioProcessorEditor&, Lane);

        enum class BrowserTab
        {
            factory,
            user
        };

        /** Turns a voice panel (0-based) to its filter and drive, as a click on its number does. */
        static void showFilterPage (ORBDrumAudioProcessorEditor&, int voice);

        /** Opens the preset browser, as the logo does, on one of its tabs. */
        static void showPresetBrowser (ORBDrumAudioProcessorEditor&, BrowserTab);

        /** Shows on the fill button what the engine's fill switch holds now (the button
            otherwise follows it on its next change). */
        static void showFillSwitch (ORBDrumAudioProcessorEditor&);

        /** Shows a knob's value beside it, as while the knob is dragged (voice 0-based). */
        static void showKnobReadout (ORBDrumAudioProcessorEditor&, int voice, VoiceParam);

    private:
        WindowScenes() = delete;
    };
}
