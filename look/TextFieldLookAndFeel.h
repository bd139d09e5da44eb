/*
 * Declares a look whose three drawing overrides work as a set: the editor's background is left out
 * because drawLabel fills the field beneath it, so changing one of them affects the others.
 */
#pragma once

#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    /** Editable text: off-white rounded fields with a lavender outline. */
    class TextFieldLookAndFeel : public KiruneLookAndFeel
    {
    public:
        TextFieldLookAndFeel();
        ~TextFieldLookAndFeel() override;

        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldLookAndFeel)
    };
}
