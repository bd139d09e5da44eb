#pragma once

#include "base/WindowFeed.h"
#include "editor/ChainStrip.h"
#include "editor/EditMenus.h"
#include "editor/EditorFooter.h"
#include "editor/FillButton.h"
#include "editor/KitNameButton.h"
#include "editor/LaneSelector.h"
#include "editor/LogoButton.h"
#include "editor/PatternAttachment.h"
#include "editor/PopupButton.h"
#include "editor/SettingsButton.h"
#include "editor/SwingSlider.h"
#include "editor/TrackControls.h"
#include "editor/UndoButton.h"
#include "editor/ValueBubble.h"
#include "editor/VoiceControls.h"
#include "look/HollowButtonLookAndFeel.h"
#include "look/KiruneLookAndFeel.h"
#include "look/KiruneTrackLookAndFeel.h"
#include "look/PlusMinusLookAndFeel.h"
#include "look/RandomizeDiceLookAndFeel.h"
#include "look/StandaloneAppLookAndFeel.h"
#include "look/XLookAndFeel.h"
#include "presets/PresetManagerComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The plug-in window: six voice panels above the sequencer panel, one fixed
        design scaled uniformly to the window (see DesignSpace).

        An application that embeds the plug-in may add a footer below the sequencer
        panel (EditorFooter; the design grows by its height); the plug-in window in a
        host follows the host's transport and has none.

        The loaded kit's name sits in the sequencer panel's header; it follows the
        LoadedKit, which the edits keep, and the window has it compared with the state
        after every change of the history and after every restore it sees.

        The pattern chain's strip runs along the bottom of the sequencer panel (see
        ChainStrip); it follows the chain itself, and the timer hands it the bar the
        song plays.

        A 40 ms timer follows the playing steps and the processor's pattern-switch and
        state-restore flags; the window only ever reads what the audio thread publishes.
        Every edit made here goes through the processor's edits, which keep the undo
        history; the arrows in the sequencer panel and the usual keys undo and redo.
        While a knob or a step bar moves, its value shows beside it in the window's
        ValueBubble, written from what the control holds (see GestureSlider).

        The public interface is what a host and the Standalone app use. The screenshot
        tool sets the window up through WindowScenes, and the tests look inside through
        their EditorInspector; both are friends, so the window's parts stay private.
    */
    class ORBDrumAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::Timer,
                                        private juce::ChangeListener,
                                        private LoadedKit::Listener,
                                        private juce::KeyListener
    {
    public:
        /** The user preset slots live in presetFolder; tests and tools pass a folder of their own. */
        explicit ORBDrumAudioProcessorEditor (ORBDrumAudioProcessor&,
                                              const juce::File& presetFolder = UserPresetFolder::location());
        ~ORBDrumAudioProcessorEditor() override;

        static constexpr int numPatterns = Sequencer::numPatterns;
        static constexpr int timerIntervalMs = 40;
        static constexpr int tooltipDelayMs = 700; // the usual pause of the mouse before a tooltip
        static constexpr int initialWidth = 1069, initialHeight = 802;
        static constexpr int minimumWidth = 821, minimumHeight = 616;
        static constexpr int maximumWidth = 1706, maximumHeight = 1279;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** Undo (Ctrl+Z, Cmd+Z on macOS) and redo (Ctrl+Shift+Z, Ctrl+Y), and in the
            Standalone app the space bar plays or stops; every other key is left to the host. */
        bool keyPressed (const juce::KeyPress&) override;
        void parentHierarchyChanged() override;

        /** When the window itself gains the focus, no control takes it: keys stay with
            the host until a control is clicked or tabbed to. */
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

        /** Marks playing steps on a step change, and rebinds the step grid after a
            pattern switch or a state restore. */
        void timerCallback() override;

    private:
        friend class WindowScenes;
        friend class EditorInspector;

        /** Binds the step grid to the selected lane of the selected pattern. */
        void refreshLanes();

        /** Binds one track row to a lane of the selected pattern and lays it out. */
        void showLane (int track, Lane);

        /** Places a track row, showing its buttons or its bars and dimming the steps
            beyond the track's length. */
        void layoutTrackRow (int track);

        /** Marks step `step` (-1: none) of a track as the one playing. */
        void setPlayingStep (int track, int step);

        /** The sequencer's settings as the gear's menu shows them. */
        juce::PopupMenu createSettingsMenu();

        /** A control's MIDI learn menu (see MidiLearn's control indices), titled with
            the control's name, and its opening beside the control on a right click. */
        juce::PopupMenu createLearnMenu (const juce::String& title, int control);
        void showLearnMenu (juce::Component& target, int control);

        /** Writes a pattern as a MIDI file in the temporary folder, ready to be dropped
            on a host's track; dragging a pattern letter out of the window drags it. */
        juce::File writePatternFile (int pattern);

        /** Writes one hit of a voice (0-based) as a WAV file in the temporary folder, at
            the host's sample rate; dragging a voice's number out of the window drags it. */
        juce::File writeVoiceFile (int voice);

        /** Shows on the arrows what undo and redo would do now. */
        void refreshUndoButtons();

        static bool needsPainting (const juce::Graphics&, juce::Rectangle<float> area);
        void paintPanels (juce::Graphics&, const ORB::DesignSpace&);
        void paintNumbers (juce::Graphics&, const ORB::DesignSpace&);
        void paintSeparators (juce::Graphics&, const ORB::DesignSpace&);
        void paintKnobLabels (juce::Graphics&, const ORB::DesignSpace&);
        void paintCharacterLabels (juce::Graphics&, const ORB::DesignSpace&, int voice);
        void layoutVoiceColumns (const ORB::DesignSpace&);
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void loadedKitChanged() override;
        bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
        void listenToWindowKeys (juce::Component* window);
        void dragPatternOut (int pattern);
        void dragVoiceOut (int voice);
        std::vector<ORB::PopupButton*> voiceMenuButtons();
        std::vector<ORB::PopupButton*> patternMenuButtons();
        ORB::DesignSpace designSpace();

        ORBDrumAudioProcessor& drumProcessor;
        EditOperations& edits;
        WindowFeed& feed;
        int horizontalOffset = 0;

        // The looks outlive every control below them.
        KiruneLookAndFeel kiruneLook;
        std::unique_ptr<StandaloneAppLookAndFeel> standaloneAppLook; // the Standalone app's default; null in a plug-in
        KiruneTrackLookAndFeel trackLook;
        HollowButtonLookAndFeel hollowLook;
        RandomizeDiceLookAndFeel diceLook;
        XLookAndFeel clearLook;
        PlusMinusLookAndFeel plusMinusLook;
        std::unique_ptr<juce::Drawable> logo;

        // Made before the design's height, which grows by it.
        std::unique_ptr<ORB::EditorFooter> footer;
        const int designHeight;

        // Kept hidden over the whole window until the logo opens it.
        PresetManagerComponent presetManager;
        ORB::LogoButton logoButton;
        ORB::KitNameButton kitName;
        ORB::SwingSlider swingSlider;
        ORB::SettingsButton settingsButton;
        ORB::UndoButton undoButton { ORB::UndoButton::Direction::undo };
        ORB::UndoButton redoButton { ORB::UndoButton::Direction::redo };
        ORB::FillButton fillButton;

        // Shows the tooltips of the window's own controls inside the window, as a host
        // may not let a plug-in open windows of its own.
        juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };

        // The value of the knob or step bar that moves; before the controls, which
        // take it down when they go.
        ORB::ValueBubble valueBubble;

        std::array<std::unique_ptr<ORB::VoiceControls>, Sequencer::numTracks> voices;
        std::array<std::unique_ptr<ORB::TrackControls>, Sequencer::numTracks> tracks;
        std::array<std::unique_ptr<ORB::PopupButton>, numPatterns> patternButtons;
        ORB::EditMenus voiceMenus, patternMenus;
        ORB::LaneSelector laneSelector;
        std::unique_ptr<ORB::PatternAttachment> patternAttachment;
        ORB::ChainStrip chainStrip;

        // The top-level window whose keys reach the editor even when none of its
        // controls has the focus (the Standalone app's window).
        juce::Component::SafePointer<juce::Component> keyWindow;

        std::array<int, Sequencer::numTracks> cachedSteps;
        std::array<int, Sequencer::numTracks> playingSteps;
        int lanePattern = -1;          // the pattern the step grid was last bound to
        std::optional<Lane> boundLane; // the lane it was last bound to; none before the first

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessorEditor)
    };
}
