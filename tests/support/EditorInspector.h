#pragma once

#include "editor/PluginEditor.h"

#include <optional>

namespace ORB
{
    /** What the tests see inside a window: its parts and what it last bound. The
        window befriends this class, so its own interface stays what a host uses.

        Made on the spot around a window (EditorInspector (window).getLaneSelector());
        it holds a reference only.
    */
    class EditorInspector
    {
    public:
        explicit EditorInspector (ORBDrumAudioProcessorEditor& w) noexcept : window (w) {}

        int getHorizontalOffset() const noexcept { return window.horizontalOffset; }
        int getPlayingStep (int track) const noexcept { return window.playingSteps[(size_t) track]; }

        /** The pattern and lane the step grid was last bound to (no lane before the first binding). */
        int getLanePattern() const noexcept { return window.lanePattern; }
        std::optional<Lane> getBoundLane() const noexcept { return window.boundLane; }

        VoiceControls& getVoiceControls (int voice) noexcept { return *window.voices[(size_t) voice]; }
        PopupButton& getPatternButton (int pattern) noexcept { return *window.patternButtons[(size_t) pattern]; }
        LaneSelector& getLaneSelector() noexcept { return window.laneSelector; }
        TrackControls& getTrackControls (int track) noexcept { return *window.tracks[(size_t) track]; }
        PresetManagerComponent& getPresetManager() noexcept { return window.presetManager; }
        LogoButton& getLogoButton() noexcept { return window.logoButton; }
        KitNameButton& getKitName() noexcept { return window.kitName; }
        SwingSlider& getSwingSlider() noexcept { return window.swingSlider; }
        SettingsButton& getSettingsButton() noexcept { return window.settingsButton; }
        UndoButton& getUndoButton() noexcept { return window.undoButton; }
        UndoButton& getRedoButton() noexcept { return window.redoButton; }
        FillButton& getFillButton() noexcept { return window.fillButton; }
        ValueBubble& getValueBubble() noexcept { return window.valueBubble; }
        ChainStrip& getChainStrip() noexcept { return window.chainStrip; }

        /** The footer the application added (see EditorFooter); nullptr in a plug-in window. */
        EditorFooter* getFooter() noexcept { return window.footer.get(); }

        void layoutTrackRow (int track) { window.layoutTrackRow (track); }
        void setPlayingStep (int track, int step) { window.setPlayingStep (track, step); }
        juce::PopupMenu createSettingsMenu() { return window.createSettingsMenu(); }
        juce::PopupMenu createLearnMenu (int control) { return window.createLearnMenu ("", control); }
        juce::File writeVoiceFile (int voice) { return window.writeVoiceFile (voice); }

    private:
        ORBDrumAudioProcessorEditor& window;
    };
}
