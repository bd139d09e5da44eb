#pragma once

#include "editor/EditAttachment.h"

namespace ORB
{
    /** A voice's choke group: shown as one, two or three dots under the voice's number
        (nothing for none), and chosen in a submenu of the voice's menu. Choosing a
        group is one undoable step; the dots follow the setting however it changes
        (undo, a preset, a restored state).
    */
    class ChokeGroupBadge : public juce::Component
    {
    public:
        /** setting: the voice's choke group setting, 0 (none) .. 3. */
        ChokeGroupBadge (EditOperations&, juce::RangedAudioParameter& setting);
        ~ChokeGroupBadge() override;

        /** 0 for none, else 1..3. */
        int getGroup() const noexcept { return group; }

        /** The submenu: "None", "Group 1".."Group 3", the current one ticked. */
        juce::PopupMenu createMenu();

        static constexpr const char* menuTitle = "Choke group";

        void paint (juce::Graphics&) override;

    private:
        int group = 0;
        EditAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChokeGroupBadge)
    };
}
