#pragma once

#include "editor/DesignSpace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** Controls that an application embedding the plug-in adds below the sequencer
        panel of the plug-in window, in the design's taller variant
        (LayoutTable::transportPanel); a plug-in window in a host has none.

        The application says how to make them (setMaker) before it opens a window, and
        every window made for one of its processors then makes its own. Message thread
        only, like the window.
    */
    class EditorFooter
    {
    public:
        virtual ~EditorFooter() = default;

        using Maker = std::function<std::unique_ptr<EditorFooter> (ORBDrumAudioProcessor&, juce::LookAndFeel& controlLook)>;

        /** What makes the footer of the windows opened from now on; an empty maker makes none. */
        static void setMaker (Maker);

        /** A footer for a window on the processor, or nullptr without a maker. */
        static std::unique_ptr<EditorFooter> make (ORBDrumAudioProcessor&, juce::LookAndFeel& controlLook);

        virtual void addTo (juce::Component& window) = 0;
        virtual void layout (const DesignSpace&) = 0;

        /** Paints what lies behind the controls, with the window's caption font at its scale. */
        virtual void paint (juce::Graphics&, const DesignSpace&, const juce::Font& captionFont) = 0;

        /** Follows what the controls show, on the window's timer. */
        virtual void refresh() = 0;

        /** A key that reached the window and no control took; true when the footer acts on it. */
        virtual bool keyPressed (const juce::KeyPress&) = 0;
    };
}
