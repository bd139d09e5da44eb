#include "look/StandaloneAppLookAndFeel.h"
#include "look/Palette.h"

StandaloneAppLookAndFeel::StandaloneAppLookAndFeel()
{
    using namespace juce;

    setColour (Label::textColourId, Palette::offWhite);
    setColour (ListBox::textColourId, Palette::offWhite);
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
