/*
 * Builds, binds and places the widgets of one voice panel and switches them between two pages. The
 * constructor makes the knobs and attaches them, the boxes, mute and solo to host parameters;
 * after that addTo hands everything to the window, layout places it and showCharacter turns the
 * page. A single flag, showingCharacter, decides which page's controls are visible, and showPage
 * applies it. Right clicks on the knobs and the filter mode box go out through callbacks that may
 * be left empty.
 */
#include "editor/VoiceControls.h"
#include "editor/LayoutTable.h"
#include "editor/TooltipText.h"
#include "look/Palette.h"
#include "base/ParameterIds.h"

namespace ORB
{
    namespace
    {
        /** A host parameter as a value to edit; every voice parameter exists. */
        ModelValue hostValue (juce::AudioProcessorValueTreeState& state, const juce::String& identifier)
        {
            auto* parameter = state.getParameter (identifier);
            jassert (parameter != nullptr);
            return ModelValue::host (*parameter);
        }
    }

    VoiceControls::VoiceControls (int voiceIndex, juce::AudioProcessorValueTreeState& state, EditOperations& edits,
                                  juce::RangedAudioParameter& chokeGroupSetting,
                                  juce::LookAndFeel& buttonLook, juce::LookAndFeel& menuLook,
                                  const juce::Font& labelFont)
        : voice (voiceIndex),
          menuButton (juce::String (voiceIndex + 1)),
          chokeGroup (edits, chokeGroupSetting)
    {
        // voice counts from 0 and serves the layout, number counts from 1 and serves names and
        // parameter IDs: voice 0 is titled "Voice 1".
        const auto number = voice + 1;
        const auto voiceName = "Voice " + juce::String (number);

        for (int i = 0; i < numKnobs; ++i)
        {
            const auto p = static_cast<VoiceParam> (i);
            // configureKnob reaches the knob through getKnob, which dereferences this slot, so the
            // slot is filled first. Pan has its own slider class but is held and bound like the
            // others.
            knobs[(size_t) i] = p == VoiceParam::pan ? std::make_unique<PanParameterSlider>()
                                                     : std::make_unique<ParameterSlider>();
            configureKnob (p, state, edits);
        }

        for (auto* label : { &startLabel, &endLabel })
        {
            label->setFont (labelFont);
            label->setTitle (voiceName + " " + label->getCaption().toLowerCase() + " frequency readout");
        }

        for (int i = 0; i < numCharacterKnobs; ++i)
        {
            characterKnobs[(size_t) i] = std::make_unique<ParameterSlider>();
            // Slots run one behind the parameter values: slot 0 holds the knob for value 1, slot 1
            // that for value 2. getCharacterKnob subtracts the same 1, and layout adds it again.
            configureCharacterKnob (static_cast<CharacterParam> (i + 1), state, edits);
        }

        filterMode.setTitle (voiceName + " filter mode");
        filterMode.attach (edits, hostValue (state, ParameterIds::voice (number, CharacterParam::filterMode)));
        // The callback is looked up at the click, so the window may set it after construction.
        filterMode.rightClickAction = [this] {
            if (onCharacterRightClick != nullptr)
                onCharacterRightClick (CharacterParam::filterMode);
        };

        // The labels are given knobs made in the first loop, so this must come after it.
        startLabel.follow (getKnob (VoiceParam::frequencyStart));
        endLabel.follow (getKnob (VoiceParam::frequencyEnd));

        algorithm.setTitle (voiceName + " algorithm");
        algorithm.attach (edits, hostValue (state, ParameterIds::voice (number, VoiceParam::algorithm)));

        // A click turns the panel's page; a right click opens its menu.
        menuButton.setTitle (voiceName + " menu");
        menuButton.setLookAndFeel (&menuLook);
        menuButton.onClick = [this] { showCharacter (! showingCharacter); };
        menuButton.extendMenu = [this] (juce::PopupMenu& menu) {
            menu.addSeparator();
            // The tick tells which page is up when the menu is filled; the action flips whichever
            // page is up when the item is chosen.
            menu.addItem ("Filter and drive", true, showingCharacter, [this] { showCharacter (! showingCharacter); });
            menu.addSubMenu (ChokeGroupBadge::menuTitle, chokeGroup.createMenu());
        };
        chokeGroup.setTitle (voiceName + " choke group");

        solo.setTitle (voiceName + " solo");
        solo.attach (edits, hostValue (state, ParameterIds::voice (number, Sequencer::solo.idSuffix)));

        // The parameter is "voice on"; the button is lit when the voice is muted, so
        // it takes the solo button's colours the other way round.
        using juce::TextButton;
        mute.setTitle (voiceName + " mute");
        // The colours are copied here, so a later change to buttonLook does not reach the mute
        // button.
        mute.setColour (TextButton::buttonColourId, buttonLook.findColour (TextButton::buttonOnColourId));
        mute.setColour (TextButton::buttonOnColourId, buttonLook.findColour (TextButton::buttonColourId));
        mute.setColour (TextButton::textColourOffId, buttonLook.findColour (TextButton::textColourOnId));
        mute.setColour (TextButton::textColourOnId, buttonLook.findColour (TextButton::textColourOffId));
        mute.attach (edits, hostValue (state, ParameterIds::voice (number, Sequencer::toggle.idSuffix)));
    }

    VoiceControls::~VoiceControls()
    {
        // The look is borrowed, and menuButton is destroyed only after this body, so it lets go of
        // the look first.
        menuButton.setLookAndFeel (nullptr);
    }

    void VoiceControls::bindKnob (ParameterSlider& knob, const juce::String& parameterId, const std::function<juce::String (double)>& write,
                                  juce::AudioProcessorValueTreeState& state, EditOperations& edits)
    {
        if (const auto* parameter = state.getParameter (parameterId))
            knob.setTitle (parameter->getName (64));

        // The look draws the ring and the value arc in one colour; a lavender ring
        // lets the arc show how far the knob is turned.
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, Palette::lavender);
        knob.attach (edits, hostValue (state, parameterId));

        // The tooltip and the readout while it moves, in the lanes' words.
        knob.valueText = [&knob, write] { return write (knob.getValue()); };
    }

    void VoiceControls::configureKnob (VoiceParam p, juce::AudioProcessorValueTreeState& state, EditOperations& edits)
    {
        auto& knob = getKnob (p);
        const auto kind = VoiceParams::info (p).readout;
        bindKnob (
            knob, ParameterIds::voice (voice + 1, p), [kind] (double value) { return TooltipText::readout (kind, value); }, state, edits);

        knob.rightClickAction = [this, p] {
            if (onKnobRightClick != nullptr)
                onKnobRightClick (p);
        };
    }

    void VoiceControls::configureCharacterKnob (CharacterParam p, juce::AudioProcessorValueTreeState& state, EditOperations& edits)
    {
        const auto kind = CharacterParams::info (p).readout;
        auto& knob = getCharacterKnob (p);
        bindKnob (
            knob, ParameterIds::voice (voice + 1, p), [kind] (double value) { return TooltipText::readout (kind, value); }, state, edits);

        knob.rightClickAction = [this, p] {
            if (onCharacterRightClick != nullptr)
                onCharacterRightClick (p);
        };
    }

    juce::Component& VoiceControls::getCharacterControl (CharacterParam p) noexcept
    {
        // The mode has no slot in characterKnobs, so it must be answered before getCharacterKnob
        // is reached.
        if (p == CharacterParam::filterMode)
            return filterMode;
        return getCharacterKnob (p);
    }

    void VoiceControls::addTo (juce::Component& parent)
    {
        for (auto& knob : knobs)
            parent.addAndMakeVisible (*knob);

        for (auto* component : std::initializer_list<juce::Component*> { &startLabel, &endLabel, &algorithm, &menuButton, &solo, &mute, &chokeGroup })
            parent.addAndMakeVisible (component);

        // Added without being shown: showPage below decides, so the result is right even if the
        // page was turned beforehand.
        for (auto& knob : characterKnobs)
            parent.addChildComponent (*knob);

        parent.addChildComponent (filterMode);
        showPage();
    }

    void VoiceControls::showCharacter (bool shouldShow)
    {
        // Asking for the page already up does nothing, so onPageTurned is called only on a real
        // turn.
        if (shouldShow == showingCharacter)
            return;

        // The flag changes before showPage, which reads it; the callback comes last, so a handler
        // that asks showsCharacter gets the new page.
        showingCharacter = shouldShow;
        showPage();

        if (onPageTurned != nullptr)
            onPageTurned();
    }

    // The menu button, mute, solo, algorithm box and choke group badge are not touched here, so
    // they stay up on both pages.
    void VoiceControls::showPage() noexcept
    {
        for (auto& knob : knobs)
            knob->setVisible (! showingCharacter);

        startLabel.setVisible (! showingCharacter);
        endLabel.setVisible (! showingCharacter);

        for (auto& knob : characterKnobs)
            knob->setVisible (showingCharacter);

        filterMode.setVisible (showingCharacter);
    }

    // Places the controls of both pages, the hidden one too, so turning the page needs no new
    // layout. The pixel bounds fit the given space only, so a changed space needs another call.
    void VoiceControls::layout (const DesignSpace& space)
    {
        menuButton.setBounds (space.toPixels (LayoutTable::voiceMenuButton (voice)));
        mute.setBounds (space.toPixels (LayoutTable::muteButton (voice)));
        solo.setBounds (space.toPixels (LayoutTable::soloButton (voice)));
        algorithm.setBounds (space.toPixels (LayoutTable::algorithmBox (voice)));
        chokeGroup.setBounds (space.toPixels (LayoutTable::chokeGroupBadge (voice)));

        for (int i = 0; i < numKnobs; ++i)
            knobs[(size_t) i]->setBounds (space.toPixels (LayoutTable::knob (voice, static_cast<VoiceParam> (i))));

        filterMode.setBounds (space.toPixels (LayoutTable::filterModeBox (voice)));
        for (int i = 0; i < numCharacterKnobs; ++i)
            characterKnobs[(size_t) i]->setBounds (space.toPixels (LayoutTable::characterKnob (voice, static_cast<CharacterParam> (i + 1))));

        startLabel.setBounds (space.toPixels (LayoutTable::startFrequencyLabel (voice)));
        endLabel.setBounds (space.toPixels (LayoutTable::endFrequencyLabel (voice)));
    }
}
