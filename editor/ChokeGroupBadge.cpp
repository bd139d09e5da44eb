/*
 * Shows a choke group as a row of dots and offers a menu to change it. A choice goes only to the
 * attachment; the attachment's callback then stores the group and repaints, so edits and outside
 * changes take the same path.
 */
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

        // As many dots as the group's number, centred, each as tall as the badge.
        const auto bounds = getLocalBounds().toFloat();
        const auto size = bounds.getHeight();
        const auto gap = size * 0.6f;
        // For group 3 at height 10 the gap is 6 and the width 3 * 10 + 2 * 6 = 42, so the first
        // dot starts 21 left of the centre.
        const auto width = (float) group * size + (float) (group - 1) * gap;
        auto x = bounds.getCentreX() - width * 0.5f;

        g.setColour (Palette::nearBlack);
        for (int i = 0; i < group; ++i, x += size + gap)
            g.fillEllipse (x, bounds.getY(), size, size);
    }
}
