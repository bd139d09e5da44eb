#pragma once

#include "plugin/DeviceMidi.h"

#include <array>
#include <utility>

namespace ORB
{
    /** MIDI that an audio device delivers together with its audio, each event at its
        own frame of the device's period: the Standalone app's JACK MIDI port.

        The device collects a period's events and hands them to the processor for as
        long as it calls the app's audio callback (ORBDrumAudioProcessor::setDeviceMidi,
        all on the device's thread). The processor, called from inside that callback,
        takes the events of each block it renders with takeBlock:
        the app's player may split a period into several blocks, and each block gets
        the events of its own frames, at their frames. The device also tells how many
        frames went by without a period before this one. Nothing here allocates or locks
        once constructed; events beyond the fixed capacity are dropped and counted.

        The processor's own MIDI out comes back block by block (sendBlock), each event
        at its frame of the period, for the device to put out after the callback;
        as much as the period takes in, the rest dropped and counted.
    */
    class PeriodMidi final : public DeviceMidi
    {
    public:
        /** Starts a period of the given length, empty; framesSkipped are the frames the
            device let pass without a period since the last one (an xrun). */
        void begin (int periodLength, int framesSkipped = 0) noexcept;

        /** The frames skipped before this period, once: the first block asking gets them. */
        int takeSkippedFrames() noexcept override { return std::exchange (skipped, 0); }

        /** Adds an event at a frame of the period (events in time order); false when it
            did not fit. */
        bool add (int frame, const juce::uint8* data, int numBytes) noexcept;

        int getNumEvents() const noexcept { return numEvents; }
        int getNumDropped() const noexcept { return numDropped; }

        /** The events of the next numSamples frames of the period, merged after (or
            between) the events the block already has. Returns the block's own buffer
            when the period has none for it, else `merged`, refilled. Give `merged` its
            room beforehand, off the audio thread (ensureSize with mergedCapacity): it
            is filled to mergedCapacity bytes at most, so it never grows here, and an
            event that finds no room left is dropped and counted with the others. */
        const juce::MidiBuffer& takeBlock (int numSamples, const juce::MidiBuffer& block, juce::MidiBuffer& merged) noexcept override;

        void sendBlock (const juce::MidiBuffer& sent) noexcept override;

        /** The events sent in the period, in time order: calls f (frame, data, numBytes). */
        template <typename Function>
        void forEachSent (Function&& f) const
        {
            for (int i = 0; i < numSent; ++i)
            {
                const auto& event = sentEvents[(size_t) i];
                f (event.frame, sentBytes.data() + event.offset, event.numBytes);
            }
        }

        int getNumSent() const noexcept { return numSent; }
        int getNumSentDropped() const noexcept { return numSentDropped; }

    private:
        struct Event
        {
            int frame = 0, offset = 0, numBytes = 0;
        };

        std::array<Event, maxEvents> events {};
        std::array<juce::uint8, maxBytes> bytes {};
        int numEvents = 0, usedBytes = 0, numDropped = 0;
        int taken = 0;     // frames of the period already handed to blocks
        int nextEvent = 0; // first event not yet handed over
        int skipped = 0;

        // What the processor sent, and where the block it sent from began.
        std::array<Event, maxEvents> sentEvents {};
        std::array<juce::uint8, maxBytes> sentBytes {};
        int numSent = 0, usedSentBytes = 0, numSentDropped = 0;
        int lastBlockStart = 0;
    };
}
