#include "editor/ChainEntryButton.h"
#include "look/Palette.h"
#include "patterns/PatternChain.h"

namespace ORB
{
    namespace
    {
        // How far the wheel turns for one bar: a notch of a mouse wheel is more, so
        // each notch is one bar; a touchpad's small moves add up to one.
        constexpr float wheelTurnPerBar = 0.15f;
    }

    ChainEntryButton::ChainEntryButton()
        : PopupButton ({})
    {
        // Lit by the strip alone (the entry that plays), never by a click.
        setClickingTogglesState (false);
    }

    ChainEntryButton::~ChainEntryButton() = default;

    juce::String ChainEntryButton::textOf (ChainEntry e)
    {
        return PatternChain::letterOf (e.pattern) + juce::String (juce::CharPointer_UTF8 (" \xc3\x97")) + juce::String (e.bars);
    }

    void ChainEntryButton::show (int newIndex, ChainEntry newEntry)
    {
        if (newIndex == index && newEntry == entry && getButtonText().isNotEmpty())
            return;

        index = newIndex;
        entry = newEntry;
        setButtonText (textOf (entry));

        const auto bars = entry.bars == 1 ? juce::String ("1 bar") : juce::String (entry.bars) + " bars";
        setTitle ("Chain entry " + juce::String (index + 1));
        setDescription ("Pattern " + PatternChain::letterOf (entry.pattern) + ", " + bars);
        setTooltip ("Chain entry " + juce::String (index + 1) + ": pattern " + PatternChain::letterOf (entry.pattern) + " for " + bars
                    + ". Turn the wheel over it for more or fewer bars, drag it to another place; "
                      "right-click for its bars, its pattern, Move and Remove.");
    }

    void ChainEntryButton::setSelected (bool shouldBeSelected)
    {
        if (selected != shouldBeSelected)
        {
            selected = shouldBeSelected;
            repaint();
        }
    }

    void ChainEntryButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        PopupButton::paintButton (g, highlighted, down);

        // The selected entry is where an added one goes (after it) and what the keys
        // move: outlined, whether lit or not.
        if (selected)
        {
            g.setColour (getToggleState() ? Palette::amber : Palette::dusk);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 2.0f, 3.0f);
        }
    }

    void ChainEntryButton::mouseDown (const juce::MouseEvent& e)
    {
        dragging = false;
        PopupButton::mouseDown (e);
    }

    void ChainEntryButton::mouseDrag (const juce::MouseEvent& e)
    {
        PopupButton::mouseDrag (e);

        if (! e.mods.isLeftButtonDown())
            return;

        if (! dragging && e.getDistanceFromDragStart() < dragThreshold)
            return;

        dragging = true;
        if (onDragMove != nullptr)
            onDragMove (e.getPosition());
    }

    void ChainEntryButton::mouseUp (const juce::MouseEvent& e)
    {
        // A drag ends as a drop, not as a click.
        if (std::exchange (dragging, false))
        {
            setState (juce::Button::buttonNormal);
            if (onDrop != nullptr)
                onDrop (e.getPosition());
            return;
        }

        PopupButton::mouseUp (e);
    }

    void ChainEntryButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        // A sideways turn (or one with Shift) scrolls the strip, which the entry's
        // parent does with the wheel.
        if (e.mods.isShiftDown() || std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        {
            PopupButton::mouseWheelMove (e, wheel);
            return;
        }

        wheelTurn += wheel.deltaY * (wheel.isReversed ? -1.0f : 1.0f);

        if (std::abs (wheelTurn) < wheelTurnPerBar)
            return;

        const auto step = wheelTurn > 0.0f ? 1 : -1;
        wheelTurn = 0.0f;
        if (onWheelStep != nullptr)
            onWheelStep (step);
    }

    bool ChainEntryButton::keyPressed (const juce::KeyPress& key)
    {
        if (onKey != nullptr && onKey (key))
            return true;

        return PopupButton::keyPressed (key);
    }
}
