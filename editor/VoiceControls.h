#pragma once

#include "editor/ChokeGroupBadge.h"
#include "editor/DesignSpace.h"
#include "editor/FrequencyLabel.h"
#include "editor/PanParameterSlider.h"
#include "editor/ParameterButton.h"
#include "editor/ParameterComboBox.h"
#include "editor/ParameterSlider.h"
#include "editor/PopupButton.h"
#include "base/VoiceCharacterParameters.h"
#include "base/VoiceParameters.h"

#include <array>
#include <functional>

namespace ORB
{
    /** The controls of one voice panel: the menu button, mute, solo, the algorithm
        box, ten knobs and the two frequency labels, each bound to its parameter.

        The panel has a second page with the voice's filter (its mode box, cutoff,
        resonance and envelope amount) and its drive, in place of the ten knobs: a
        click on the voice number, or its menu, turns the page. Message thread only.
    */
    class VoiceControls
    {
    public:
        /** The knobs are the voice parameters before the algorithm. */
        static constexpr int numKnobs = VoiceParams::numKnobs;

        /** voice is 0-based; buttonLook gives the colours that mute inverts, menuLook
            draws the menu button (an invisible area over the painted voice number);
            labelFont is the frequency labels' typeface. */
        VoiceControls (int voice, juce::AudioProcessorValueTreeState&, EditOperations&,
                       juce::RangedAudioParameter& chokeGroupSetting,
                       juce::LookAndFeel& buttonLook, juce::LookAndFeel& menuLook,
                       const juce::Font& labelFont);
        ~VoiceControls();

        /** Adds everything to the window, in the order the knobs come first. */
        void addTo (juce::Component& parent);

        void layout (const DesignSpace&);

        /** Shows the filter and drive (true) or the ten voice knobs (false). */
        void showCharacter (bool shouldShow);
        bool showsCharacter() const noexcept { return showingCharacter; }

        /** Called after the page has turned, so the window repaints the panel's captions. */
        std::function<void()> onPageTurned;

        /** Called with the knob's parameter when a knob is right-clicked. */
        std::function<void (VoiceParam)> onKnobRightClick;

        /** Called with the parameter when the filter mode box or a filter or drive knob
            is right-clicked. */
        std::function<void (CharacterParam)> onCharacterRightClick;

        /** The control of a filter or drive parameter: the mode box or its knob. */
        juce::Component& getCharacterControl (CharacterParam) noexcept;

        PopupButton& getMenuButton() noexcept { return menuButton; }
        ParameterButton& getMuteButton() noexcept { return mute; }
        ParameterButton& getSoloButton() noexcept { return solo; }
        ParameterComboBox& getAlgorithmBox() noexcept { return algorithm; }
        ParameterSlider& getKnob (VoiceParam p) noexcept { return *knobs[(size_t) VoiceParams::index (p)]; }
        FrequencyLabel& getStartLabel() noexcept { return startLabel; }
        FrequencyLabel& getEndLabel() noexcept { return endLabel; }
        ChokeGroupBadge& getChokeGroupBadge() noexcept { return chokeGroup; }
        ParameterComboBox& getFilterModeBox() noexcept { return filterMode; }

        /** The knob of a filter or drive parameter (not the mode). */
        ParameterSlider& getCharacterKnob (CharacterParam p) noexcept { return *characterKnobs[(size_t) CharacterParams::index (p) - 1]; }

        static constexpr int numCharacterKnobs = CharacterParams::count - 1;

    private:
        void configureKnob (VoiceParam, juce::AudioProcessorValueTreeState&, EditOperations&);
        /** Title, colours, attachment and tooltip, as every knob of the panel has them. */
        static void bindKnob (ParameterSlider&, const juce::String& parameterId, const std::function<juce::String (double)>& write,
                              juce::AudioProcessorValueTreeState&, EditOperations&);
        void configureCharacterKnob (CharacterParam, juce::AudioProcessorValueTreeState&, EditOperations&);
        void showPage() noexcept;

        const int voice;

        std::array<std::unique_ptr<ParameterSlider>, numKnobs> knobs;
        FrequencyLabel startLabel { "Start" };
        FrequencyLabel endLabel { "End" };
        ParameterComboBox algorithm { { "FM", "Mix" } };
        PopupButton menuButton;
        ParameterButton solo { "S" };
        ParameterButton mute { "M" };
        ChokeGroupBadge chokeGroup;

        std::array<std::unique_ptr<ParameterSlider>, numCharacterKnobs> characterKnobs;
        ParameterComboBox filterMode { { "Off", "Low-pass", "Band-pass", "High-pass" } };
        bool showingCharacter = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceControls)
    };
}
