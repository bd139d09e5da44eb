#pragma once

#include "look/LoadLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** One row of the factory preset list: the preset's name and a load button that
        makes it the processor's current program. The row of the loaded kit is marked.
    */
    class FactoryPresetRow : public juce::Component
    {
    public:
        FactoryPresetRow (ORBDrumAudioProcessor& processor, int row);
        ~FactoryPresetRow() override;

        int getRow() const noexcept { return row; }

        juce::Label& getLabel() noexcept { return label; }
        juce::TextButton& getLoadButton() noexcept { return loadButton; }

        void resized() override;
        void paint (juce::Graphics&) override;

        /** Whether this row holds the loaded kit. */
        virtual bool isLoaded() const;

    protected:
        ORBDrumAudioProcessor& getProcessor() const noexcept { return processor; }

        /** What the load button does. */
        virtual void load();

        /** Puts a line on what the row did into the browser it lies in. */
        void tellBrowser (const juce::String&);

    private:
        ORBDrumAudioProcessor& processor;
        const int row;

        // Declared before the button, so it outlives it.
        LoadLookAndFeel loadLook;

        juce::Label label;
        juce::TextButton loadButton { "L" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryPresetRow)
    };
}
