#pragma once

#include "editor/PopupButton.h"
#include "patterns/ChainEntry.h"

#include <functional>

namespace ORB
{
    /** One entry of the pattern chain in the chain strip: its pattern's letter and its
        bars ("B ×4"), lit while the entry plays and outlined while it is selected.

        A click selects it, a right click (or Shift+F10) opens its menu, the mouse
        wheel sets its bars (turned sideways or with Shift it scrolls the strip), and
        a drag along the strip carries it to another place;
        the strip that owns it does the edits through the callbacks. Message thread.
    */
    class ChainEntryButton : public PopupButton
    {
    public:
        ChainEntryButton();
        ~ChainEntryButton() override;

        /** Shows an entry at its place (0-based) in the chain. */
        void show (int index, ChainEntry);
        int getIndex() const noexcept { return index; }
        ChainEntry getEntry() const noexcept { return entry; }

        /** The text an entry shows: "A ×2". */
        static juce::String textOf (ChainEntry);

        void setSelected (bool);
        bool isSelected() const noexcept { return selected; }

        /** A drag along the strip, in the entry's own coordinates: each move while the
            mouse is away from where it was pressed, then the drop where it let go. */
        std::function<void (juce::Point<int>)> onDragMove, onDrop;

        /** A turn of the wheel: +1 or -1 bar. */
        std::function<void (int)> onWheelStep;

        /** A key the entry does not take itself; returns whether it was used. */
        std::function<bool (const juce::KeyPress&)> onKey;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&) override;

        /** Pixels the mouse moves before a press becomes a drag. */
        static constexpr int dragThreshold = 5;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        int index = -1;
        ChainEntry entry;
        bool selected = false;
        bool dragging = false;
        float wheelTurn = 0.0f; // what the wheel has turned short of a whole step

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainEntryButton)
    };
}
