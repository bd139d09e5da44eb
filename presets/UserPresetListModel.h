#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    class ORBDrumAudioProcessor;

    /** The user preset list: the 32 slots of a preset folder. A row component stays
        as long as the list shows the same row in it, so slots are opened only when
        their rows first come into view and are not reopened while they stay there.
    */
    class UserPresetListModel : public juce::ListBoxModel
    {
    public:
        UserPresetListModel (ORBDrumAudioProcessor& processor, const juce::File& presetFolder);
        ~UserPresetListModel() override;

        int getNumRows() override;
        juce::String getNameForRow (int row) override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    private:
        ORBDrumAudioProcessor& processor;
        const juce::File folder;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetListModel)
    };
}
