/*
 * Lays a preset browser over its parent, with a dimmed backdrop and one list that switches between
 * factory and user presets. The two tab buttons swap the list's model, and that model is the
 * record of which tab is open. show covers the parent, remembers which control had the keyboard
 * focus and takes it over, so Escape arrives in keyPressed; hide gives the focus back before it
 * makes the panel invisible. Rows report what they did through showMessage, and hide clears that
 * line.
 */
#include "presets/PresetManagerComponent.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    namespace
    {
        const juce::Colour dimming { 0xd9141414 };
        const juce::Colour panel { 0xfff6f6f6 };
        const juce::Colour ink { 0xff141414 };
    }

    PresetManagerComponent::PresetManagerComponent (ORBDrumAudioProcessor& processor, const juce::File& presetFolder)
        : userModel (processor, presetFolder),
          factoryModel (processor),
          list ("Presets", &factoryModel),
          loadedKit (processor.getEdits().getLoadedKit())
    {
        setAlwaysOnTop (true);
        setWantsKeyboardFocus (true);

        headerLook.setColour (juce::TextButton::textColourOffId, ink);
        headerLook.setColour (juce::TextButton::textColourOnId, ink);

        for (auto* button : { &factoryButton, &userButton })
        {
            button->setLookAndFeel (&headerLook);
            button->setClickingTogglesState (true);
            // The shared radio group keeps one tab on: selecting one turns the other off, and
            // pressing the selected one leaves it on.
            button->setRadioGroupId (tabRadioGroup);
            addAndMakeVisible (*button);
        }

        factoryButton.onClick = [this] { showModel (factoryModel); };
        userButton.onClick = [this] { showModel (userModel); };

        // The factory tab is the one selected at first.
        factoryButton.setToggleState (true, juce::dontSendNotification);

        message.setFont (headerLook.makeFont (22.0f));
        message.setJustificationType (juce::Justification::centred);
        message.setColour (juce::Label::textColourId, ink);
        message.setMinimumHorizontalScale (0.7f);
        addAndMakeVisible (message);

        list.setRowHeight (rowHeight);
        list.getViewport()->setSingleStepSizes (20, rowHeight);
        addAndMakeVisible (list);
    }

    PresetManagerComponent::~PresetManagerComponent()
    {
        userButton.setLookAndFeel (nullptr);
        factoryButton.setLookAndFeel (nullptr);
    }

    void PresetManagerComponent::show()
    {
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());

        // A second call while open must not replace the remembered control, since the panel itself
        // may now hold the focus and would pass the test below.
        if (! isVisible())
        {
            // Only a control of the same window gets the focus back on closing.
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            const auto inWindow = getParentComponent() != nullptr && getParentComponent()->isParentOf (focused);
            focusBeforeShowing = inWindow && ! isParentOf (focused) ? focused : nullptr;
        }

        const auto& kit = loadedKit.getIdentity();
        // User presets are numbered from 1 and rows from 0, so user number 5 is row 4, while
        // factory number 5 is row 5.
        const auto loadedRow = kit.number - (kit.source == LoadedKit::Source::user ? 1 : 0);
        // The check for unknown is needed because an unknown source is also not a user one, which
        // would match an open factory tab.
        if ((kit.source == LoadedKit::Source::user) == isShowingUserPresets() && kit.source != LoadedKit::Source::unknown)
            list.scrollToEnsureRowIsOnscreen (loadedRow);

        setVisible (true);
        toFront (false);

        // Off the screen (an editor not yet in a window) there is no focus to take.
        if (isShowing())
            grabKeyboardFocus();
    }

    void PresetManagerComponent::hide()
    {
        // Left to itself, the framework would pass the focus on to the first control in
        // the window, which would then keep keys from the host.
        if (hasKeyboardFocus (true))
        {
            if (focusBeforeShowing != nullptr && focusBeforeShowing->isShowing() && ! isParentOf (focusBeforeShowing))
                focusBeforeShowing->grabKeyboardFocus();
            else
                giveAwayKeyboardFocus();
        }

        focusBeforeShowing = nullptr;
        showMessage ({});
        setVisible (false);
    }

    void PresetManagerComponent::showLoadedKit()
    {
        // Factory rows ask for the loaded kit each time they paint, so the list's content need not
        // be rebuilt.
        list.repaint();
    }

    void PresetManagerComponent::showMessage (const juce::String& text)
    {
        message.setText (text, juce::dontSendNotification);
    }

    bool PresetManagerComponent::isShowingUserPresets() const noexcept
    {
        return list.getModel() == &userModel;
    }

    void PresetManagerComponent::showModel (juce::ListBoxModel& model)
    {
        if (list.getModel() != &model)
            list.setModel (&model);

        // Runs even when the model is unchanged, so pressing the open tab rereads its rows.
        list.updateContent();
        list.repaint();
        repaint();
    }

    float PresetManagerComponent::panelX() const noexcept
    {
        return (float) (getWidth() - panelWidth) * 0.5f;
    }

    juce::Rectangle<float> PresetManagerComponent::getPanelBounds() const
    {
        return { panelX(), 10.0f, (float) panelWidth, (float) getHeight() - 20.0f };
    }

    void PresetManagerComponent::resized()
    {
        const auto x = (int) panelX();
        const auto h = getHeight();

        // At a height of 800 the list takes 100 to 636, the message 640 to 680 and the tabs 690 to
        // 780, within a panel that ends at 790.
        factoryButton.setBounds (x, h - 110, panelWidth / 2, 90);
        userButton.setBounds (x + panelWidth / 2, h - 110, panelWidth / 2, 90);
        list.setBounds (x + 5, 100, panelWidth - 10, h - 264);
        message.setBounds (x + 20, h - 160, panelWidth - 40, 40);
    }

    void PresetManagerComponent::paint (juce::Graphics& g)
    {
        const auto x = panelX();
        const auto h = (float) getHeight();

        g.fillAll (dimming);

        g.setColour (panel);
        g.fillRoundedRectangle (getPanelBounds(), 10.0f);

        g.setColour (ink);
        g.setFont (headerLook.makeFont (56.0f));
        g.drawText ("Presets", juce::Rectangle<int> ((int) x + 20, 40, 472, 70), juce::Justification::centredTop, true);

        const juce::PathStrokeType stroke (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path rule;
        // The offsets here and in the outline below are centred on 256, half of 512. They do not
        // follow panelWidth, so a change there means changing them too.
        rule.startNewSubPath (x + 25.0f, 95.0f);
        rule.lineTo (x + 487.0f, 95.0f);
        g.strokePath (rule, stroke);

        // The outline runs round the selected tab and closes off the other one.
        const auto factorySelected = factoryButton.getToggleState();
        juce::Path tab;
        // Starts between the tabs, runs up and bends away from the selected one: with factory
        // selected it goes right, over the user tab, and leaves the factory tab open to the area
        // above.
        tab.startNewSubPath (x + 256.0f, h - 20.0f);
        tab.lineTo (x + 256.0f, h - 100.0f);
        tab.quadraticTo (x + 256.0f, h - 110.0f, factorySelected ? x + 266.0f : x + 246.0f, h - 110.0f);
        tab.lineTo (factorySelected ? x + 487.0f : x + 25.0f, h - 110.0f);
        g.strokePath (tab, stroke);
    }

    void PresetManagerComponent::mouseDown (const juce::MouseEvent& e)
    {
        // Presses on the panel's controls never get here; only the panel's own empty
        // parts and the dimmed sides do.
        const auto x = panelX();

        // Only the horizontal position counts, so a press in the thin strips straight above or
        // below the panel does not close it.
        if (e.position.x < x || e.position.x > (float) getWidth() - x)
            hide();
    }

    bool PresetManagerComponent::keyPressed (const juce::KeyPress& key)
    {
        // Keys the focused row or name editor did not use end up here; all but Escape
        // go on to the window and the host.
        if (key == juce::KeyPress::escapeKey)
        {
            hide();
            return true;
        }

        return false;
    }
}
