#pragma once

#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** One step of a track in the gates lane: a square that is filled while the
        step's gate is on.

        The window tells it whether it is the track's playing step (an off-white
        outline) and whether it lies beyond the track's length (dimmed); it never
        finds out by itself, so painting stays a matter of reading two flags.
    */
    class DrumTrackButton : public juce::ToggleButton
    {
    public:
        DrumTrackButton();
        ~DrumTrackButton() override;

        /** Returns whether the flag changed, so the caller repaints only then. */
        bool setPlaying (bool shouldBePlaying) noexcept { return std::exchange (playing, shouldBePlaying) != shouldBePlaying; }
        bool isPlaying() const noexcept { return playing; }

        /** Returns whether the flag changed, so the caller repaints only then. */
        bool setBeyondLength (bool isBeyond) noexcept;
        bool isBeyondLength() const noexcept { return beyondLength; }

        /** The outline's thickness in pixels for a control of the given width. */
        static int outlineThickness (int width) noexcept { return width * 5 / 32; }

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        bool playing = false;
        bool beyondLength = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumTrackButton)
    };
}
