#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB
{
    /** MIDI that an audio device delivers together with its audio, each event at its
        own frame of the device's period, beside the MIDI the host's buffer carries;
        the frames the device let pass without a period (an xrun); and the MIDI the
        processor sends back, which the device puts out at its frames.

        The device hands it to the processor for the length of one period
        (ORBDrumAudioProcessor::setDeviceMidi) and calls it on the audio thread alone;
        none of the calls may allocate or wait.
    */
    class DeviceMidi
    {
    public:
        /** What one period may bring: up to this many events and bytes of MIDI. */
        static constexpr int maxEvents = 1024;
        static constexpr int maxBytes = 16384;

        /** What a juce::MidiBuffer stores beside each event's bytes: its sample
            position and its size. */
        static constexpr int bytesPerBufferedEvent = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

        /** The room a block's merged buffer needs (see takeBlock): a whole period, as
            many events and bytes as it holds, plus 4 KB for the player's own events of
            the block (from the ALSA MIDI inputs, a few at a time). */
        static constexpr int mergedCapacity = maxBytes + maxEvents * bytesPerBufferedEvent + 4096;

        virtual ~DeviceMidi() = default;

        /** The events of the next numSamples frames of the period, merged after (or
            between) the events the block already has: the block's own buffer when the
            period has none for it, else `merged`, refilled (it has room beforehand, so
            that the audio thread does not allocate). */
        virtual const juce::MidiBuffer& takeBlock (int numSamples, const juce::MidiBuffer& block, juce::MidiBuffer& merged) noexcept = 0;

        /** The frames skipped before this period, once: the first block asking gets them. */
        virtual int takeSkippedFrames() noexcept = 0;

        /** What the processor sends from the block it took last (takeBlock): the
            events at their samples of that block. What the period cannot hold is
            dropped. */
        virtual void sendBlock (const juce::MidiBuffer& sent) noexcept = 0;
    };
}
