#include "editor/ChokeGroupBadge.h"
#include "base/SequencerSettingValues.h"
#include "look/Palette.h"

namespace ORB
{
    ChokeGroupBadge::ChokeGroupBadge (EditOperations& edits, juce::RangedAudioParameter& setting)
        : attachment (edits, ModelValue::host (setting), [this] (float plain) {
              group = juce::roundToInt (plain);
              repaint();
          })
    {
        // Clicks go through to whatever lies beneath the badge.
        setInterceptsMouseClicks (false, false);
        attachment.sendInitialUpdate();
    }

    ChokeGroupBadge::~ChokeGroupBadge() = default;

    juce::PopupMenu ChokeGroupBadge::createMenu()
    {
        // The menu's items may outlive the badge, so each holds a pointer that turns null with it,
        // and a late choice does nothing.
        const juce::Component::SafePointer<ChokeGroupBadge> guard (this);
        auto choose = [guard] (int newGroup) {
            return [guard, newGroup] {
                if (guard != nullptr)
                    guard->attachment.setValueAsCompleteGesture ((float) newGroup);
            };
        };

        juce::PopupMenu menu;
        menu.addItem ("None", true, group == 0, choose (0));
        for (int g = 1; g <= SequencerSettingValues::numChokeGroups; ++g)
            menu.addItem ("Group " + juce::String (g), true, group == g, choose (g));
        return menu;
    }

    void ChokeGroupBadge::paint (juce::Graphics& g)
    {
        if (group == 0)
            return;

        // As many dots as the group's number, one below the other from the top, each
        // as wide as the badge: the column beside the Level knob leaves room for dots
        // that still read at the smallest window.
        const auto bounds = getLocalBounds().toFloat();
        const auto size = bounds.getWidth();
        const auto gap = size * 0.4f;
        auto y = bounds.getY();

        g.setColour (Palette::nearBlack);
        for (int i = 0; i < group; ++i, y += size + gap)
            g.fillEllipse (bounds.getX(), y, size, size);
    }
}
