// The processor sits below the window in the code's layers and knows nothing of
// it; the window's layer defines the one processor function that makes a window.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    juce::AudioProcessorEditor* ORBDrumAudioProcessor::createEditor()
    {
        return new ORBDrumAudioProcessorEditor (*this);
    }
}
