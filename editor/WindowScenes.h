#pragma once

#include "base/VoiceParameters.h"
#include "patterns/Lane.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    class ORBDrumAudioProcessorEditor;

    /** Puts a window into a state a person would reach with the mouse, for the
        screenshot tool, which has no mouse: a lane of the step grid, the preset browser
        open on a tab, the fill button showing the engine's switch, a knob's readout,
        a learnt controller, a control's menu and a track's even-hits panel.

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

        /** Makes a control (by its title: a knob, "Swing", "Track 1 speed", "Voice 1
            filter mode") follow a MIDI controller, as its "Learn MIDI CC" and the
            controller's message would, at the control's own value. Returns false when
            no control of the window learns by that title. */
        static bool learnController (ORBDrumAudioProcessorEditor&, const juce::String& title, int channel, int number);

        /** Opens the menu of a control (by its title) as a right click would, or the
            gear's settings menu ("Sequencer settings") as its click would. Returns false
            when no control has that title. */
        static bool openMenu (ORBDrumAudioProcessorEditor&, const juce::String& title);

        /** Opens a track's (0-based) even-hits panel, as its dice menu does, at a choice
            of hits and rotation, which the grid previews. */
        static void showEvenHits (ORBDrumAudioProcessorEditor&, int track, int hits, int rotation);

    private:
        WindowScenes() = delete;
    };
}
