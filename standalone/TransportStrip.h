#pragma once

#include "editor/EditorFooter.h"
#include "standalone/StandaloneTransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ORB
{
    /** The Standalone app's transport controls, in a strip below the sequencer
        panel: play and stop, the tempo (dragged, or typed after a click), the
        song position as bar:beat and the clock the app follows.

        The strip drives the app's StandaloneTransport and shows what its last block
        published; the space bar plays or stops. When given the app's settings, it takes the tempo and clock
        source from them and writes every change back.
    */
    class TransportStrip final : public EditorFooter
    {
    public:
        TransportStrip (StandaloneTransport&, juce::PropertySet* appSettings, juce::LookAndFeel& controlLook);
        ~TransportStrip() override;

        void addTo (juce::Component& parent) override;
        void layout (const DesignSpace&) override;
        void paint (juce::Graphics&, const DesignSpace&, const juce::Font& captionFont) override;

        /** Follows the transport: the play button's light, the position and, with a
            MIDI clock, the clock's tempo. */
        void refresh() override;

        bool keyPressed (const juce::KeyPress&) override;

        /** "3:2" for the second beat of bar 3 (four beats to the bar). */
        static juce::String positionText (double quarterNotes);

        /** The tempo typed into the tempo box ("96", "96.5", "96 BPM"); nothing for an
            entry that is no number, which then keeps the tempo it had. */
        static std::optional<double> tempoFromText (const juce::String& text);

        juce::Button& getPlayButton() noexcept { return playButton; }
        juce::Button& getStopButton() noexcept { return stopButton; }
        juce::Slider& getTempoSlider() noexcept { return tempoSlider; }
        juce::Label& getPositionDisplay() noexcept { return positionDisplay; }
        juce::ComboBox& getClockSourceBox() noexcept { return clockSourceBox; }

        /** The clock source box's items. */
        enum ClockItem
        {
            internalItem = 1,
            midiClockItem
        };

    private:
        void storeSettings();
        void showClockSource();

        StandaloneTransport& transport;
        juce::PropertySet* const settings;

        juce::ShapeButton playButton, stopButton;
        juce::Slider tempoSlider;
        juce::Label positionDisplay;
        juce::ComboBox clockSourceBox;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportStrip)
    };
}
