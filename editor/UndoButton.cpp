/*
 * Draws an arrow button whose tooltip and enabled state follow from the step name last given to
 * showStep. The direction, fixed at construction, picks the wording and which way the arrow faces.
 * The button does not look up the next step itself, so its owner must call showStep whenever that
 * changes.
 */
#include "editor/UndoButton.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        const char* verb (UndoButton::Direction direction)
        {
            return direction == UndoButton::Direction::undo ? "Undo" : "Redo";
        }
    }

    UndoButton::UndoButton (Direction d)
        : juce::Button (verb (d)),
          direction (d)
    {
        setTitle (verb (d));
        setMouseClickGrabsKeyboardFocus (false);
        // With no name the button starts disabled, its tooltip reading "Nothing to undo" or
        // "Nothing to redo".
        showStep ({});
    }

    UndoButton::~UndoButton() = default;

    void UndoButton::showStep (const juce::String& name)
    {
        setEnabled (name.isNotEmpty());
        setTooltip (name.isNotEmpty() ? juce::String (verb (direction)) + " " + name
                                      : juce::String ("Nothing to ") + juce::String (verb (direction)).toLowerCase());
    }

    void UndoButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto size = (float) juce::jmin (getWidth(), getHeight());

        // Greyed when there is nothing to take back; under the mouse it stays dark and
        // stands on a light square, pressed it turns light: never the greyed look.
        const auto colour = ! isEnabled() ? Palette::dusk : down ? Palette::offWhite
                                                                 : Palette::nearBlack;

        if (isEnabled() && highlighted && ! down)
        {
            g.setColour (Palette::offWhite);
            g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (size * 0.04f), size * 0.15f);
        }

        // A hooked arrow: half a circle over the top, the head at its left end
        // pointing down (undo), or mirrored (redo).
        const auto centre = juce::Point<float> (size * 0.5f, size * 0.56f);
        const auto radius = size * 0.26f;

        juce::Path arc;
        // JUCE measures these angles clockwise from the top, so the arc runs from three o'clock
        // over the top to nine o'clock.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                           juce::MathConstants<float>::halfPi, -juce::MathConstants<float>::halfPi, true);

        const auto tip = juce::Point<float> (centre.x - radius, centre.y + size * 0.18f);
        juce::Path head;
        // For a size of 100 the arc ends at (24, 56); the head's base runs from x 10 to 38 at y
        // 54, just above that end so no gap shows, and its tip is at y 74.
        head.addTriangle (centre.x - radius - size * 0.14f, centre.y - size * 0.02f,
                          centre.x - radius + size * 0.14f, centre.y - size * 0.02f,
                          tip.x, tip.y);

        auto transform = juce::AffineTransform::translation (((float) getWidth() - size) * 0.5f, ((float) getHeight() - size) * 0.5f);
        // The mirror line is the middle of the square, so the flip must come before the
        // translation: in a 40 by 24 button it is about x 12, and then the arrow moves 8 to the
        // right.
        if (direction == Direction::redo)
            transform = juce::AffineTransform::scale (-1.0f, 1.0f, size * 0.5f, 0.0f).followedBy (transform);

        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (size * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
        g.fillPath (head, transform);

        if (hasKeyboardFocus (false))
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), size * 0.1f, 1.5f);
    }
}
