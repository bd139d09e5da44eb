#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "look/HeaderLookAndFeel.h"
#include "presets/FactoryPresetListModel.h"
#include "presets/UserPresetFolder.h"
#include "presets/UserPresetListModel.h"
#include "patterns/LoadedKit.h"

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The preset browser: an overlay over the whole plug-in window with a central
        panel that lists either the factory presets or the 32 user preset slots, with
        a "factory" and a "user" tab below the list.

        The editor adds it as a hidden child (addChildComponent), gives it its whole
        area in resized() and calls show() to open it. It closes itself when the mouse
        is pressed beside the panel or Escape is pressed; loading a preset leaves it
        open.

        The loaded kit's row is marked (each row asks the LoadedKit when it paints), and
        a line above the tabs says what a load or a save did, or why it did nothing.

        Opening it takes the keyboard focus, so that Escape reaches it; closing it hands
        the focus back to the control that had it before, or lets it go.
    */
    class PresetManagerComponent : public juce::Component
    {
    public:
        /** The user slots live in presetFolder; tests pass a folder of their own. */
        explicit PresetManagerComponent (ORBDrumAudioProcessor& processor,
                                         const juce::File& presetFolder = UserPresetFolder::location());
        ~PresetManagerComponent() override;

        /** Makes the overlay visible over its whole parent, in front of its siblings,
            scrolled to the loaded kit's row, and gives it the keyboard focus when it is
            on the screen. */
        void show();

        /** Makes the overlay invisible; the list keeps its tab and position. */
        void hide();

        /** Repaints the rows' marks after the loaded kit changed. */
        void showLoadedKit();

        /** Shows a line on what a load or a save did, until the next one or closing. */
        void showMessage (const juce::String&);
        juce::String getMessage() const { return message.getText(); }
        const juce::Label& getMessageLine() const noexcept { return message; }

        /** True while the user tab is selected. */
        bool isShowingUserPresets() const noexcept;

        juce::TextButton& getFactoryButton() noexcept { return factoryButton; }
        juce::TextButton& getUserButton() noexcept { return userButton; }
        juce::ListBox& getList() noexcept { return list; }

        /** The central panel, in the overlay's coordinates. */
        juce::Rectangle<float> getPanelBounds() const;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;

        static constexpr int panelWidth = 512;
        static constexpr int rowHeight = 34;
        static constexpr int tabRadioGroup = 69420;

    private:
        void showModel (juce::ListBoxModel&);
        float panelX() const noexcept;

        HeaderLookAndFeel headerLook;
        juce::TextButton userButton { "user" };
        juce::TextButton factoryButton { "factory" };
        UserPresetListModel userModel;
        FactoryPresetListModel factoryModel;
        juce::ListBox list;
        juce::Label message;

        const LoadedKit& loadedKit;
        juce::Component::SafePointer<juce::Component> focusBeforeShowing;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
    };
}
