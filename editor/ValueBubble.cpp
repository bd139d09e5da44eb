/*
 * Shows one text at a time beside the control last passed to show. A request to hide counts only
 * if it names that control, so a late one from another control leaves the bubble alone. The
 * control is held weakly and may be deleted while its value is up.
 */
#include "editor/ValueBubble.h"
#include "look/EmbeddedTypeface.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        // In text heights: the box around the text and its distance from the control.
        constexpr float boxHeight = 1.4f;
        constexpr float sidePadding = 0.4f;
        constexpr float gap = 0.25f;
        constexpr float corner = 0.25f;
    }

    ValueBubble::ValueBubble()
    {
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);

        // The control itself tells screen readers its value.
        setAccessible (false);
    }

    ValueBubble::~ValueBubble() = default;

    void ValueBubble::show (juce::Component& newControl, const juce::String& newText)
    {
        // Stopped before the early return, as even an unchanged value shown again must cancel a
        // countdown left by hideSoon.
        stopTimer();

        if (control == &newControl && text == newText && isVisible())
            return;

        control = &newControl;
        text = newText;
        // Measures the text and looks up the control, so both are set first; the bubble turns
        // visible only once it is in its new spot.
        place();
        repaint();
        setVisible (true);
        toFront (false);
    }

    void ValueBubble::hide (const juce::Component& shownControl)
    {
        if (control != &shownControl)
            return;

        stopTimer();
        control = nullptr;
        setVisible (false);
    }

    void ValueBubble::hideSoon (const juce::Component& shownControl)
    {
        // Starting a running timer restarts it, so each further call puts the hiding off by the
        // full delay.
        if (control == &shownControl)
            startTimer (hideDelayMs);
    }

    const juce::Component* ValueBubble::getControl() const noexcept
    {
        return control.getComponent();
    }

    void ValueBubble::setTextHeight (float pixels)
    {
        textHeight = pixels;

        if (isVisible())
            place();
    }

    void ValueBubble::timerCallback()
    {
        stopTimer();

        // A control deleted during the delay gives null here, and hide needs a reference, so the
        // bubble is then hidden directly.
        if (const auto* shown = getControl())
            hide (*shown);
        else
            setVisible (false);
    }

    void ValueBubble::place()
    {
        auto* parent = getParentComponent();
        if (parent == nullptr || control == nullptr)
            return;

        const auto font = EmbeddedTypeface::font (textHeight);
        const auto width = juce::roundToInt (font.getStringWidthFloat (text) + 2.0f * sidePadding * textHeight);
        const auto height = juce::roundToInt (boxHeight * textHeight);
        const auto distance = juce::roundToInt (gap * textHeight);

        const auto area = parent->getLocalArea (control, control->getLocalBounds());
        const auto room = parent->getLocalBounds();
        // At text height 20 the distance is 5: a bubble 40 wide beside a control spanning 340 to
        // 380 in a window 400 wide would end at 425, so it goes left, to x 295.
        const auto x = area.getRight() + distance + width <= room.getRight() ? area.getRight() + distance
                                                                             : area.getX() - distance - width;

        // Near an edge the bubble is pushed back inside, even if it then covers part of the
        // control.
        setBounds (juce::Rectangle<int> (x, area.getCentreY() - height / 2, width, height).constrainedWithin (room));
    }

    void ValueBubble::paint (juce::Graphics& g)
    {
        const auto bounds = getLocalBounds().toFloat();

        g.setColour (Palette::nearBlack);
        g.fillRoundedRectangle (bounds, corner * textHeight);

        g.setColour (Palette::offWhite);
        g.setFont (EmbeddedTypeface::font (textHeight));
        g.drawText (text, bounds, juce::Justification::centred, false);
    }
}
