#pragma once

#include "patterns/EditOperations.h"

#include <functional>

namespace ORB
{
    /** Binds a control to one value of the model.

        The control hears of every change of the value, wherever it comes from (the
        host, a pattern switch, an undo), as a plain value on the message thread.
        What the control does goes through the edits, so that one click or one drag
        is one undoable step and the model decides where the value is written.

        The control shows the object that holds the value when it is bound: a live
        track value shows the live parameter, which always holds the pattern being
        played.
    */
    class EditAttachment
    {
    public:
        EditAttachment (EditOperations&, const ModelValue&, std::function<void (float plainValue)> valueChanged);

        /** Ends a gesture that is still going on: what was dragged so far is one step. */
        ~EditAttachment();

        /** Tells the control the current value. */
        void sendInitialUpdate();

        /** The object the control shows, for its range and its text. */
        juce::RangedAudioParameter& getParameter() const noexcept { return shown; }
        const ModelValue& getValue() const noexcept { return value; }

        void beginGesture();
        void setValueAsPartOfGesture (float plainValue);
        void endGesture();

        /** One click or one choice; outside a gesture, so is any other change. */
        void setValueAsCompleteGesture (float plainValue);

        /** The value back to the default of the object shown, as one click. */
        void resetToDefault();

    private:
        EditOperations& edits;
        const ModelValue value;
        juce::RangedAudioParameter& shown;
        bool inGesture = false;

        // Last: it calls back into the control, and goes first.
        juce::ParameterAttachment follower;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditAttachment)
    };
}
