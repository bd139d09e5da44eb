#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace ORB
{
    /** Lets the audio thread change parameters without telling anyone there.

        Telling a parameter's listeners (the host wrapper, attachments, the parameter
        tree) takes the framework's listener locks, which have no place on the audio
        thread. The audio thread only stores the new value and raises a flag; a timer
        on the message thread then sends the change notifications.
    */
    class DeferredParameterNotifier : private juce::Timer
    {
    public:
        DeferredParameterNotifier() = default;
        ~DeferredParameterNotifier() override;

        /** Registers a parameter (message thread, before audio runs); returns its slot. */
        int add (juce::AudioProcessorParameter& parameter);

        /** Starts delivering notifications every interval. */
        void start (int intervalMilliseconds = 20);

        /** Audio thread: sets the normalised value now, notifies later. */
        void setValue (int slot, float normalisedValue) noexcept;

        /** Delivers every pending notification now (any thread but the audio thread:
            the message thread's timer, or a state save that must see the new values). */
        void deliverPending();

    private:
        void timerCallback() override { deliverPending(); }

        struct Slot
        {
            juce::AudioProcessorParameter* parameter;
            std::unique_ptr<std::atomic<bool>> pending;
        };

        std::vector<Slot> slots;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredParameterNotifier)
    };
}
