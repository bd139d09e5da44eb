// Plays arbitrary MIDI through the audio callback: the input is read as a list of
// (sample offset, length, bytes) events over a few blocks, with the transport
// state taken from the input too. The output must stay finite.

#include "FuzzSupport.h"

using namespace ORB;

namespace
{
    struct FuzzPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            return info;
        }

        double bpm = 120.0, ppq = 0.0;
        bool playing = true;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    static FuzzPlayHead head;
    static bool prepared = [] { FuzzSupport::processor().prepareToPlay (48000.0, 256); return true; }();
    juce::ignoreUnused (prepared);
    p.setPlayHead (&head);

    size_t pos = 0;
    auto next = [&] { return pos < size ? data[pos++] : (uint8_t) 0; };

    head.playing = (next() & 1) != 0;
    head.ppq = (double) (int8_t) next() * 0.25;

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);

    for (int block = 0; block < 4 && pos < size; ++block)
    {
        juce::MidiBuffer midi;
        const auto numEvents = next() % 16;
        for (int e = 0; e < numEvents && pos < size; ++e)
        {
            const auto offset = (int) next();
            const auto length = 1 + next() % 6;
            uint8_t bytes[8] {};
            for (int b = 0; b < length; ++b)
                bytes[b] = next();
            midi.addEvent (bytes, length, offset);
        }

        p.processBlock (buffer, midi);
        FuzzSupport::checkFinite (buffer);
        head.ppq += 256 * 2.0 / 48000.0;
    }

    p.setPlayHead (nullptr);
    return 0;
}
