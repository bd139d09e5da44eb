#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The factory preset list: one row per program of the processor. Its rows are
        made afresh on every refresh; they hold nothing worth keeping.
    */
    class FactoryPresetListModel : public juce::ListBoxModel
    {
    public:
        explicit FactoryPresetListModel (ORBDrumAudioProcessor& processor);
        ~FactoryPresetListModel() override;

        int getNumRows() override;
        juce::String getNameForRow (int row) override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    private:
        ORBDrumAudioProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryPresetListModel)
    };
}
