#include "plugin/TransportReader.h"

#include <cmath>

TransportReader::Block TransportReader::read (juce::AudioPlayHead* playHead, int numSamples) noexcept
{
    using Transport = TrackSequencer::Transport;

    Block block;
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    bool running = false;

    if (position.hasValue())
    {
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            lastQuarterNotesPerSample = *bpm / 60.0 * sampleDuration;

        running = position->getIsPlaying() || position->getIsRecording();
        positionKnown = true;
    }
    else
    {
        // Without a play head nothing plays; a play head that answers nothing this
        // block is taken to be where its last answer left it.
        running = playHead != nullptr && lastRunning;
    }

    const auto ppq = position.hasValue() ? position->getPpqPosition() : juce::Optional<double>();

    if (ppq.hasValue() && std::isfinite (*ppq))
    {
        block.startPosition = *ppq;
        block.quarterNotesPerSample = lastQuarterNotesPerSample;
    }
    else
    {
        // Some hosts report the song position only when it changes: carry on from the
        // last one, advancing while the host last said it was playing.
        block.startPosition = nextBlockPosition;
        block.quarterNotesPerSample = running ? lastQuarterNotesPerSample : 0.0;
    }

    nextBlockPosition = block.startPosition + numSamples * block.quarterNotesPerSample;
    lastRunning = running;

    block.state = playHead == nullptr || ! positionKnown ? Transport::unknown
                : running                                ? Transport::running
                                                         : Transport::stopped;
    return block;
}
