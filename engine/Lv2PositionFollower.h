#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB
{
    /** Keeps the song position for the LV2 from the time positions its host sends, and
        reports it for every block as a host that gives a full position would.

        An LV2 host sends a position only when something changes (a start, a stop, a
        relocation, a tempo) or, as Qtractor does, when a whole beat passes; the
        framework's LV2 wrapper passes each block's last message on as the block's
        position and reports nothing for a block without one. Its "PPQ position" is the
        message's beat counted from the song's start, in the host's beat units, and
        some hosts (Qtractor, Carla) send it whole. What the follower makes of each
        message:
        - a beat with a fraction: that beat, and so every beat from then on (such a
          host's whole beats lie on the beat);
        - a whole beat from a host that has sent no fraction: the song as it went on,
          while the transport carries on at the frame the last message and the frames
          since give and the song is within that beat (or just short of it);
          otherwise the message's frame at the host's tempo where that lies within
          the beat; otherwise the beat itself;
        - a bar and no beat (jalv with a JACK timebase master): the frame at the tempo
          within a bar either side of the bar's start (jack_transport's bar falls behind
          its time by a little), otherwise the song as it went on where it is within
          that bar, otherwise the bar's start;
        - neither (jalv without a timebase master): the frame at the host's tempo;
        - no frame either: the song as it went on.
        Between messages the song moves on by the block's frames while the host plays.
        The tempo is the last one a message gave, 120 BPM until one does. Until the
        first message the position is unknown.

        Owned by the audio thread: prepare before the blocks, then follow once per block
        before the block's position is read.
    */
    class Lv2PositionFollower final : public juce::AudioPlayHead
    {
    public:
        Lv2PositionFollower() = default;

        /** Sets the rate; the song followed so far stays, as a host that deactivates and
            reactivates the plug-in need not send its position again. A rate that is not
            a positive number leaves the messages unread. */
        void prepare (double sampleRate) noexcept;

        /** Takes the host's message for the coming block, if any, from the wrapper's play
            head (nullptr for none). */
        void follow (const juce::AudioPlayHead* wrapperPlayHead, int numSamples) noexcept;

        /** The block's position: quarter notes and a tempo in quarter notes per minute. */
        juce::Optional<PositionInfo> getPosition() const override;

        static constexpr double tempoUntilReported = 120.0;

    private:
        /** The song as it went on since the last message: where it got to, where the
            last block started, whether the message's frame carries on from the last
            one's (the host did not relocate), and the message's tempo over the one it
            went on at. */
        struct Carried
        {
            double position = 0.0, previousBlockStart = 0.0;
            bool continuing = false;
            double tempoRatio = 1.0;
        };

        double songPositionFor (const PositionInfo& message, const Carried&) const noexcept;
        double quarterNotesAtFrame (juce::int64 frame) const noexcept;
        double quarterNotesPerBeat() const noexcept { return 4.0 / signature.denominator; }
        double quarterNotesPerBar() const noexcept { return signature.numerator * quarterNotesPerBeat(); }

        double sampleRate = 0.0;
        double beatsPerMinute = tempoUntilReported;
        TimeSignature signature;

        // Where this block starts, and whether the host plays through it.
        bool known = false, playing = false;
        bool beatsHaveFractions = false;
        double position = 0.0;
        juce::int64 frame = 0;
        int blockLength = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2PositionFollower)
    };
}
