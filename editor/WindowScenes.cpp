#include "editor/WindowScenes.h"
#include "editor/PluginEditor.h"

namespace ORB
{
    void WindowScenes::showLane (ORBDrumAudioProcessorEditor& window, Lane lane)
    {
        window.laneSelector.selectLane (lane, juce::sendNotificationSync);
    }

    void WindowScenes::showPresetBrowser (ORBDrumAudioProcessorEditor& window, BrowserTab tab)
    {
        window.presetManager.show();

        if (tab == BrowserTab::user)
            window.presetManager.getUserButton().triggerClick();
    }

    void WindowScenes::showFilterPage (ORBDrumAudioProcessorEditor& window, int voice)
    {
        window.voices[(size_t) voice]->showCharacter (true);
    }

    void WindowScenes::showFillSwitch (ORBDrumAudioProcessorEditor& window)
    {
        window.fillButton.refresh();
    }

    void WindowScenes::showKnobReadout (ORBDrumAudioProcessorEditor& window, int voice, VoiceParam parameter)
    {
        auto& knob = window.voices[(size_t) voice]->getKnob (parameter);
        window.valueBubble.show (knob, knob.valueText());
    }
}
