#pragma once

#include "patterns/EditOperations.h"

#include <functional>
#include <vector>

namespace ORB
{
    /** Binds a track's 16 step buttons to its live mask: button k shows bit k, and a
        click on button k switches that step, one undoable step per click.

        Changes of the mask from anywhere (the host, a pattern switch, an undo) set
        the buttons without clicking them, so nothing is written back.
    */
    class DrumTrackAttachment : private juce::Button::Listener
    {
    public:
        /** The buttons in step order; name becomes each button's component identifier. */
        DrumTrackAttachment (EditOperations&, int track, const std::vector<juce::Button*>& buttons, const juce::String& name);
        ~DrumTrackAttachment() override;

        /** The track's mask as last heard of (a preview may show another). */
        int getMask() const noexcept { return mask; }

        /** Shows a mask on the buttons without writing it (a preview); the next change
            of the track's mask shows that mask again. */
        void showMask (int maskToShow);

        /** Called with the new mask after the buttons have been set. */
        std::function<void (int mask)> onMaskChanged;

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}
        void maskChanged (float plainValue);

        EditOperations& edits;
        const int track;
        std::vector<juce::Component::SafePointer<juce::Button>> buttons;
        int mask = 0;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        juce::ParameterAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumTrackAttachment)
    };
}
