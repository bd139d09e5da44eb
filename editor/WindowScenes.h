#pragma once

#include "patterns/Lane.h"

namespace ORB
{
    class ORBDrumAudioProcessorEditor;

    /** Puts a window into a state a person would reach with the mouse, for the
        screenshot tool, which has no mouse: a lane of the step grid, the preset browser
        open on a tab, the fill button showing the engine's switch, the settings menu
        open.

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

        /** Opens the preset browser, as the logo does, on one of its tabs. */
        static void showPresetBrowser (ORBDrumAudioProcessorEditor&, BrowserTab);

        /** Shows on the fill button what the engine's fill switch holds now (the button
            otherwise follows it on its next change). */
        static void showFillSwitch (ORBDrumAudioProcessorEditor&);

        /** Opens the gear's settings menu, as a click on the gear does, inside the
            window (as a child of it), so that a snapshot of the window shows it. */
        static void showSettingsMenu (ORBDrumAudioProcessorEditor&);

    private:
        WindowScenes() = delete;
    };
}
