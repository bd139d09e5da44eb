/*
 * Puts play and stop buttons, a tempo bar, a bar:beat display and a clock source box in front of a
 * StandaloneTransport. User actions go straight to the transport, and changes of tempo or clock
 * source are also stored in the app settings when there are any. The way back is by polling:
 * refresh() reads what the audio thread last published and updates the controls without sending
 * notifications, so showing a value never sets it. The controls become children of a component
 * given to addTo(), which is also where layout() and paint() place and draw things.
 */
#include "standalone/TransportStrip.h"
#include "editor/LayoutTable.h"
#include "look/Palette.h"
#include "standalone/StandaloneSettings.h"

#include <cmath>

namespace ORB
{
    namespace
    {
        // A triangle with sides of about 1 (0.87 is roughly half the square root of 3). Only its
        // proportions count, as the button scales the shape to fit.
        juce::Path playShape()
        {
            juce::Path triangle;
            triangle.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 0.87f, 0.5f);
            return triangle;
        }

        /** While it plays, the play button is lit as a chosen pattern letter is: a dark
            square with the triangle cut out of it. */
        juce::Path playingShape()
        {
            juce::Path lit;
            lit.addRoundedRectangle (-0.45f, -0.3f, 1.8f, 1.6f, 0.25f);
            lit.addTriangle (0.05f, 0.1f, 0.05f, 0.9f, 0.75f, 0.5f);
            // Even-odd filling makes the triangle, which lies wholly inside the rectangle, a hole;
            // with non-zero winding it could be filled over and vanish.
            lit.setUsingNonZeroWinding (false);
            return lit;
        }

        juce::Path stopShape()
        {
            juce::Path square;
            square.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
            return square;
        }

        void setUpButton (juce::ShapeButton& button, const juce::String& title, const juce::String& tooltip)
        {
            button.setTitle (title);
            button.setTooltip (tooltip);
            // These colours show only on a button that has shouldUseOnColours set and is toggled
            // on, which here is the play button alone.
            button.setOnColours (Palette::nearBlack, Palette::dusk, Palette::nearBlack);
            // A click leaves the keyboard focus where it was.
            button.setMouseClickGrabsKeyboardFocus (false);
        }
    }

    TransportStrip::TransportStrip (StandaloneTransport& transportToUse, juce::PropertySet* appSettings, juce::LookAndFeel& controlLook)
        : transport (transportToUse),
          settings (appSettings),
          playButton ("Play", Palette::nearBlack, Palette::dusk, Palette::offWhite),
          stopButton ("Stop", Palette::nearBlack, Palette::dusk, Palette::offWhite)
    {
        // The stored settings must reach the transport before the controls are set up, since the
        // tempo bar and the clock box take their first values from it below.
        if (settings != nullptr)
            StandaloneSettings::restore (transport, *settings);

        playButton.setShape (playShape(), false, true, false);
        setUpButton (playButton, "Play", "Play from bar 1 (space bar: play or stop)");
        playButton.shouldUseOnColours (true);
        // This only asks for play. The button's look changes in refresh(), once the transport
        // reports that it is playing.
        playButton.onClick = [this] { transport.play(); };

        stopButton.setShape (stopShape(), false, true, false);
        setUpButton (stopButton, "Stop", "Stop (space bar: play or stop)");
        stopButton.onClick = [this] { transport.stop(); };

        tempoSlider.setTitle ("Tempo");
        tempoSlider.setTooltip ("Tempo: drag, or click and type (20-300 BPM)");
        tempoSlider.setSliderStyle (juce::Slider::LinearBar);
        tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 0, 0);
        tempoSlider.setRange (StandaloneTransport::minimumTempo, StandaloneTransport::maximumTempo, 0.1);
        tempoSlider.setTextValueSuffix (" BPM");
        tempoSlider.setNumDecimalPlacesToDisplay (1);
        tempoSlider.setDoubleClickReturnValue (true, StandaloneTransport::defaultTempo);
        tempoSlider.setValue (transport.getTempo(), juce::dontSendNotification);
        // Text that can't be read as a number gives back the present value, so the tempo stays as
        // it was. The slider itself limits a readable one to its range: 500 becomes 300.
        tempoSlider.valueFromTextFunction = [this] (const juce::String& text) { return tempoFromText (text).value_or (tempoSlider.getValue()); };
        tempoSlider.setLookAndFeel (&controlLook);
        tempoSlider.onValueChange = [this] {
            transport.setTempo (tempoSlider.getValue());
            storeSettings();
        };

        positionDisplay.setTitle ("Song position");
        positionDisplay.setTooltip ("Song position: bar:beat");
        positionDisplay.setJustificationType (juce::Justification::centred);
        positionDisplay.setColour (juce::Label::backgroundColourId, Palette::nearBlack);
        positionDisplay.setColour (juce::Label::textColourId, Palette::offWhite);
        positionDisplay.setText (positionText (0.0), juce::dontSendNotification);

        clockSourceBox.setTitle ("Clock");
        clockSourceBox.setTooltip ("Clock: the app's own tempo, or a MIDI clock at its MIDI input");
        clockSourceBox.addItem ("internal", internalItem);
        clockSourceBox.addItem ("MIDI clock", midiClockItem);
        clockSourceBox.setLookAndFeel (&controlLook);
        showClockSource();
        clockSourceBox.onChange = [this] {
            transport.setClockSource (clockSourceBox.getSelectedId() == midiClockItem ? StandaloneTransport::ClockSource::midiClock
                                                                                      : StandaloneTransport::ClockSource::internal);
            // Brings the tempo bar in line with the new source. It sets the box without a
            // notification, so this handler isn't called again.
            showClockSource();
            storeSettings();
        };
    }

    TransportStrip::~TransportStrip()
    {
        // The look and feel belongs to the caller, so both controls let go of it before they are
        // destroyed.
        tempoSlider.setLookAndFeel (nullptr);
        clockSourceBox.setLookAndFeel (nullptr);
    }

    void TransportStrip::addTo (juce::Component& parent)
    {
        // The parent shows these components but doesn't own them; they stay members of the strip.
        for (auto* component : std::initializer_list<juce::Component*> { &playButton, &stopButton, &positionDisplay, &tempoSlider, &clockSourceBox })
            parent.addAndMakeVisible (component);
    }

    void TransportStrip::layout (const DesignSpace& space)
    {
        // The bounds come first because the icon border is worked out from the new height: a
        // button 50 pixels high gets a border of 8.
        playButton.setBounds (space.toPixels (LayoutTable::playButton()));
        stopButton.setBounds (space.toPixels (LayoutTable::stopButton()));

        // The icons keep their share of the buttons at every size.
        for (auto* button : { &playButton, &stopButton })
            button->setBorderSize (juce::BorderSize<int> (juce::roundToInt (button->getHeight() * 0.16)));
        positionDisplay.setBounds (space.toPixels (LayoutTable::positionDisplay()));
        tempoSlider.setBounds (space.toPixels (LayoutTable::tempoSlider()));
        clockSourceBox.setBounds (space.toPixels (LayoutTable::clockSourceBox()));

        const auto fontHeight = space.toPaintLength (LayoutTable::captionFontHeight);
        positionDisplay.setFont (juce::Font (fontHeight));
    }

    void TransportStrip::paint (juce::Graphics& g, const DesignSpace& space, const juce::Font& captionFont)
    {
        g.setColour (Palette::lavender);
        g.fillRoundedRectangle (space.toPaintArea (LayoutTable::transportPanel()), space.toPaintLength (LayoutTable::panelCorner));
        g.setColour (Palette::nearBlack);
        g.setFont (captionFont);
        g.drawText ("Clock", space.toPaintArea (LayoutTable::clockSourceCaption()), juce::Justification::centred, false);
    }

    bool TransportStrip::keyPressed (const juce::KeyPress& key)
    {
        // The comparison includes modifier keys, so space with Ctrl or Shift held is left for
        // others to handle, as is every other key.
        if (key != juce::KeyPress (juce::KeyPress::spaceKey))
            return false;

        transport.togglePlay();
        return true;
    }

    void TransportStrip::refresh()
    {
        // The toggle state doubles as a record of the shape last shown, so the shape is rebuilt
        // only when playing starts or stops.
        if (const auto playing = transport.isPlaying(); playing != playButton.getToggleState())
        {
            playButton.setShape (playing ? playingShape() : playShape(), false, true, false);
            playButton.setToggleState (playing, juce::dontSendNotification);
        }

        const auto text = positionText (transport.getDisplayPosition());
        if (positionDisplay.getText() != text)
            positionDisplay.setText (text, juce::dontSendNotification);

        // With a MIDI clock the bar shows the tempo the clock plays at.
        if (transport.getClockSource() == StandaloneTransport::ClockSource::midiClock && ! tempoSlider.isMouseButtonDown())
            tempoSlider.setValue (transport.getCurrentTempo(), juce::dontSendNotification);
    }

    // Counts bars and beats from 1, with four quarter notes to a bar: 5.5 floors to beat 5, which
    // gives bar 2, beat 2, or "2:2". The tiny addition keeps a position that rounding left just
    // under a beat, such as 3.9999999999, from showing the beat before. Negative or non-finite
    // positions show "1:1".
    juce::String TransportStrip::positionText (double quarterNotes)
    {
        constexpr int beatsPerBar = 4;
        const auto beats = std::isfinite (quarterNotes) ? juce::jmax (0.0, std::floor (quarterNotes + 1.0e-9)) : 0.0;
        const auto bar = (juce::int64) (beats / beatsPerBar) + 1;
        const auto beat = (int) std::fmod (beats, (double) beatsPerBar) + 1;
        return juce::String (bar) + ":" + juce::String (beat);
    }

    // Reads a typed tempo with or without its unit: "128,5 bpm" loses the suffix, becomes "128.5"
    // and gives 128.5. The result isn't checked against the tempo range here.
    std::optional<double> TransportStrip::tempoFromText (const juce::String& text)
    {
        auto number = text.trim();
        if (number.endsWithIgnoreCase ("BPM"))
            number = number.dropLastCharacters (3).trimEnd();

        // Digits with at most one decimal point (or comma); the framework's own
        // reading would take "abc" or an empty box for 0, which the range makes 20 BPM.
        number = number.replaceCharacter (',', '.');
        // Turns away a lone point, a minus sign and a second separator, so "1,234.5" is no number.
        // Without any point both searches give -1 and the text passes.
        if (! number.containsAnyOf ("0123456789") || ! number.containsOnly ("0123456789.")
            || number.indexOfChar ('.') != number.lastIndexOfChar ('.'))
            return std::nullopt;

        return number.getDoubleValue();
    }

    // Runs at each change of the tempo bar or the clock box; without settings the choices last
    // only as long as the transport.
    void TransportStrip::storeSettings()
    {
        if (settings != nullptr)
            StandaloneSettings::store (transport, *settings);
    }

    // Takes the source from the transport, not from the box, so it serves both at start-up and
    // after a change.
    void TransportStrip::showClockSource()
    {
        const auto followsClock = transport.getClockSource() == StandaloneTransport::ClockSource::midiClock;
        clockSourceBox.setSelectedId (followsClock ? midiClockItem : internalItem, juce::dontSendNotification);

        // The clock sets the tempo then; the own tempo comes back with the own clock.
        tempoSlider.setEnabled (! followsClock);
        // Replaces the MIDI clock's tempo that refresh() left in the bar. That tempo was set
        // without a notification, so the transport's own one is still intact.
        if (! followsClock)
            tempoSlider.setValue (transport.getTempo(), juce::dontSendNotification);
    }
}
