#include "editor/WindowScenes.h"
#include "editor/PluginEditor.h"
#include "editor/OwnLookMenu.h"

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

    void WindowScenes::showFillSwitch (ORBDrumAudioProcessorEditor& window)
    {
        window.fillButton.refresh();
    }

    void WindowScenes::showSettingsMenu (ORBDrumAudioProcessorEditor& window)
    {
        auto& gear = window.settingsButton;
        OwnLookMenu::show (gear, window.createSettingsMenu(),
                           juce::PopupMenu::Options().withTargetComponent (&gear).withParentComponent (&window));
    }
}
