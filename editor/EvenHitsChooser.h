#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ORB
{
    /** The small panel behind a track's "Even hits..." item: how many hits to spread
        over the track's steps and how far to rotate them, with OK and Cancel.

        It decides nothing about the track: it reports every choice (onChange, for a
        preview), then OK or Enter (onApply) or Cancel, Escape or a click elsewhere
        (onCancel), and hides itself. While it shows it is modal, so nothing else in
        the window edits the track under the preview. Message thread only.
    */
    class EvenHitsChooser : public juce::Component
    {
    public:
        EvenHitsChooser();
        ~EvenHitsChooser() override;

        /** Shows the panel for a track of length steps (1..16), starting from a choice. */
        void open (const juce::String& trackName, int length, int hits, int rotation);

        /** Hides the panel without reporting anything (its owner goes away). */
        void close();

        int getHits() const noexcept;
        int getRotation() const noexcept;

        /** Reached through here by the window's tests and its screenshots. */
        juce::Slider& getHitsSlider() noexcept { return hits; }
        juce::Slider& getRotationSlider() noexcept { return rotation; }
        juce::TextButton& getOkButton() noexcept { return ok; }
        juce::TextButton& getCancelButton() noexcept { return cancel; }

        std::function<void (int hits, int rotation)> onChange, onApply;
        std::function<void()> onCancel;

        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;
        void inputAttemptWhenModal() override;

    private:
        void apply();
        void dismiss();
        void reportChange();

        juce::Label title;
        juce::Slider hits, rotation;
        juce::TextButton ok { "OK" }, cancel { "Cancel" };
        int length = 1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EvenHitsChooser)
    };
}
