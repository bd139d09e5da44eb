/*
 * Lets the user pick a number of hits and a rotation in a modal panel and hands the pair to its
 * owner's callbacks. open() prepares the bars silently, shows the panel and reports once; from
 * then on each change of a bar goes through reportChange(). OK and Return lead to apply(), while
 * Cancel, Escape and a click outside lead to dismiss(). Both close the panel before they call out.
 */
#include "editor/EvenHitsChooser.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        void setUpBar (juce::Slider& bar, const juce::String& name)
        {
            bar.setSliderStyle (juce::Slider::LinearBar);
            bar.setTitle (name);
            bar.setColour (juce::Slider::textBoxTextColourId, Palette::nearBlack);
            bar.setScrollWheelEnabled (true);
        }
    }

    EvenHitsChooser::EvenHitsChooser()
    {
        setWantsKeyboardFocus (true);
        // Tab then moves among the panel's own controls.
        setFocusContainerType (FocusContainerType::keyboardFocusContainer);

        title.setColour (juce::Label::textColourId, Palette::offWhite);
        title.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (title);

        setUpBar (hits, "Hits");
        hits.textFromValueFunction = [] (double value) {
            const auto count = juce::roundToInt (value);
            return juce::String (count) + (count == 1 ? " hit" : " hits");
        };
        setUpBar (rotation, "Rotation");
        rotation.textFromValueFunction = [] (double value) {
            const auto steps = juce::roundToInt (value);
            return steps == 0 ? juce::String ("not rotated") : "rotated by " + juce::String (steps);
        };

        // Both bars share one handler, so the owner gets the pair whichever bar moved.
        for (auto* bar : { &hits, &rotation })
        {
            bar->onValueChange = [this] { reportChange(); };
            addAndMakeVisible (bar);
        }

        ok.onClick = [this] { apply(); };
        cancel.onClick = [this] { dismiss(); };
        addAndMakeVisible (ok);
        addAndMakeVisible (cancel);

        setVisible (false);
    }

    EvenHitsChooser::~EvenHitsChooser() = default;

    void EvenHitsChooser::open (const juce::String& trackName, int trackLength, int startHits, int startRotation)
    {
        // At least 1, because length is the divisor when the rotation is wrapped below.
        length = juce::jlimit (1, 16, trackLength);
        const auto text = "Even hits on " + trackName + " (" + juce::String (length) + " steps)";
        title.setText (text, juce::dontSendNotification);
        setTitle (text);

        // A track of one step has no rotation; the bar then keeps a range of two values
        // (a range must not be empty) and stays greyed at 0.
        hits.setRange (0.0, (double) length, 1.0);
        // The last rotation is length - 1, as a turn by the full length would change nothing: 16
        // steps allow 0..15.
        rotation.setRange (0.0, (double) juce::jmax (1, length - 1), 1.0);
        rotation.setEnabled (length > 1);
        // Neither start value notifies, so the owner hears of both together at the end and not of
        // a half-set pair.
        hits.setValue (juce::jlimit (0, length, startHits), juce::dontSendNotification);
        // The remainder keeps the sign of startRotation, so length is added and the remainder
        // taken again: with 16 steps, -3 becomes 13 and 18 becomes 2.
        rotation.setValue (length > 1 ? ((startRotation % length) + length) % length : 0, juce::dontSendNotification);

        setVisible (true);
        toFront (false);
        enterModalState (false);
        // JUCE expects a component to be on screen before it grabs the focus.
        if (isShowing())
            hits.grabKeyboardFocus();

        // Must follow setVisible(), since reportChange() stays silent while the panel is hidden.
        reportChange();
    }

    void EvenHitsChooser::close()
    {
        // Passing false also finds the panel when another modal component lies in front of it.
        if (isCurrentlyModal (false))
            exitModalState (0);
        setVisible (false);
    }

    int EvenHitsChooser::getHits() const noexcept
    {
        return juce::roundToInt (hits.getValue());
    }

    int EvenHitsChooser::getRotation() const noexcept
    {
        // A one-step track leaves the bar disabled with a range of 0..1, so its value is not used.
        return rotation.isEnabled() ? juce::roundToInt (rotation.getValue()) : 0;
    }

    void EvenHitsChooser::reportChange()
    {
        if (isVisible() && onChange != nullptr)
            onChange (getHits(), getRotation());
    }

    void EvenHitsChooser::apply()
    {
        // Both values are read first and handed over after close(), so onApply runs with the panel
        // already hidden and no longer modal.
        const auto chosenHits = getHits(), chosenRotation = getRotation();
        close();

        if (onApply != nullptr)
            onApply (chosenHits, chosenRotation);
    }

    void EvenHitsChooser::dismiss()
    {
        close();

        if (onCancel != nullptr)
            onCancel();
    }

    bool EvenHitsChooser::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::returnKey)
        {
            apply();
            return true;
        }

        if (key == juce::KeyPress::escapeKey)
        {
            dismiss();
            return true;
        }

        return false;
    }

    void EvenHitsChooser::inputAttemptWhenModal()
    {
        // A click outside the panel, as outside a menu: nothing is chosen.
        dismiss();
    }

    void EvenHitsChooser::paint (juce::Graphics& g)
    {
        // The outline is 2 pixels wide and centred on the frame's edge, so an inset of 1 keeps it
        // inside the bounds.
        const auto frame = getLocalBounds().toFloat().reduced (1.0f);
        const auto corner = (float) getHeight() * 0.04f;

        g.setColour (Palette::dusk);
        g.fillRoundedRectangle (frame, corner);
        g.setColour (Palette::offWhite);
        g.drawRoundedRectangle (frame, corner, 2.0f);
    }

    void EvenHitsChooser::resized()
    {
        // Rows in proportion to the panel, which the window scales with the design.
        auto area = getLocalBounds().reduced (juce::roundToInt ((float) getHeight() * 0.06f));
        // Four equal rows: a height of 200 leaves 176 inside the margins of 12, which gives rows
        // of 44 and a gap of 7.
        const auto row = area.getHeight() / 4;
        const auto gap = row / 6;

        title.setBounds (area.removeFromTop (row).reduced (0, gap));
        hits.setBounds (area.removeFromTop (row).reduced (0, gap / 2));
        rotation.setBounds (area.removeFromTop (row).reduced (0, gap / 2));

        auto buttons = area.removeFromTop (row).reduced (0, gap / 2);
        // The gap is taken off before halving, so it stays free between the buttons: a width of
        // 207 with a gap of 7 gives 100 each.
        const auto half = (buttons.getWidth() - gap) / 2;
        ok.setBounds (buttons.removeFromLeft (half));
        cancel.setBounds (buttons.removeFromRight (half));
    }
}
