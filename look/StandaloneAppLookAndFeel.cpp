#include "look/StandaloneAppLookAndFeel.h"
#include "look/Palette.h"

namespace ORB
{
    StandaloneAppLookAndFeel::StandaloneAppLookAndFeel()
    {
        using namespace juce;

        setColour (Label::textColourId, Palette::offWhite);
        setColour (ListBox::textColourId, Palette::offWhite);

        // Dialogs on black, so that even the small grey note the framework writes into
        // an empty list ("No MIDI inputs available") stands out clearly.
        setColour (ResizableWindow::backgroundColourId, Palette::black);
        setColour (ToggleButton::textColourId, Palette::offWhite);
        setColour (ToggleButton::tickDisabledColourId, Palette::grey);
        setColour (GroupComponent::textColourId, Palette::offWhite);
        setColour (GroupComponent::outlineColourId, Palette::grey);
    }

    StandaloneAppLookAndFeel::~StandaloneAppLookAndFeel() = default;

    juce::Font StandaloneAppLookAndFeel::getLabelFont (juce::Label& label)
    {
        return makeFont (label.getFont().getHeight());
    }
}
