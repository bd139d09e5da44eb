// The LV2's song position from the time messages LV2 hosts send, as the framework's
// LV2 wrapper hands them on: a block's last message, or nothing for a block without.

#include "engine/Lv2PositionFollower.h"
#include "engine/TransportReader.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** A host's transport in 4/4: a tempo, changed to another at a beat. */
    struct HostTransport
    {
        juce::int64 frame = 0;
        bool rolling = false;
        double bpm = 120.0, bpmAfterChange = 120.0, changeBeat = std::numeric_limits<double>::infinity();

        double beatsAt (juce::int64 at) const
        {
            const auto seconds = (double) at / sampleRate;
            const auto changeSeconds = changeBeat * 60.0 / bpm;
            return seconds < changeSeconds ? seconds * bpm / 60.0 : changeBeat + (seconds - changeSeconds) * bpmAfterChange / 60.0;
        }

        double bpmAt (juce::int64 at) const { return beatsAt (at) < changeBeat ? bpm : bpmAfterChange; }
    };

    /** How the LV2 hosts on a JACK server send the time (and what of it the wrapper keeps). */
    enum class HostStyle
    {
        jalvAlone,        // jalv without a timebase master: frame and speed, on every change
        jalvWithTimebase, // jalv with one: also the bar (the wrapper drops the beat within it) and tempo
        ardour,           // on every change, the beat from the song's start with its fraction
        qtractor          // whenever the whole beat changes, the whole beat and its bar
    };

    std::string describe (HostStyle style)
    {
        switch (style)
        {
            case HostStyle::jalvAlone: return "jalv without a timebase master";
            case HostStyle::jalvWithTimebase: return "jalv with a timebase master";
            case HostStyle::ardour: return "Ardour";
            case HostStyle::qtractor: return "Qtractor";
        }
        return {};
    }

    /** The wrapper's play head as such a host makes it, block by block. */
    class Lv2Host final : public juce::AudioPlayHead
    {
    public:
        explicit Lv2Host (HostStyle s) : style (s) {}

        juce::Optional<PositionInfo> getPosition() const override { return message; }

        /** Decides the coming block's message, then moves the transport over the block. */
        void beginBlock()
        {
            const auto beats = transport.beatsAt (transport.frame);
            const auto bpm = transport.bpmAt (transport.frame);
            const auto changed = ! sentAny || transport.rolling != sentRolling || bpm != sentBpm
                                 || (style == HostStyle::qtractor ? std::floor (beats) != sentWholeBeat : transport.frame != expectedFrame);
            message = {};
            if (! changed)
                return;

            PositionInfo info;
            info.setTimeInSamples (transport.frame);
            info.setIsPlaying (transport.rolling);
            if (style != HostStyle::jalvAlone)
            {
                info.setBpm (bpm);
                info.setTimeSignature (TimeSignature { 4, 4 });
                info.setBarCount ((juce::int64) std::floor (beats / 4.0));
            }
            if (style == HostStyle::ardour)
                info.setPpqPosition (beats);
            if (style == HostStyle::qtractor)
                info.setPpqPosition (std::floor (beats));

            message = info;
            sentAny = true;
            sentRolling = transport.rolling;
            sentBpm = bpm;
            sentWholeBeat = std::floor (beats);
        }

        void endBlock (int numSamples)
        {
            if (transport.rolling)
                transport.frame += numSamples;
            expectedFrame = transport.frame;
        }

        HostTransport transport;

    private:
        const HostStyle style;
        juce::Optional<PositionInfo> message;
        bool sentAny = false, sentRolling = false;
        double sentBpm = 0.0, sentWholeBeat = -1.0;
        juce::int64 expectedFrame = 0;
    };

    /** What the host's transport does before a block. */
    struct TransportStep
    {
        enum class Kind
        {
            roll,
            start,
            stop,
            locate
        } kind;
        double seconds = 0.0;  // roll: how long
        juce::int64 frame = 0; // locate: where
    };

    /** Starts, relocations while rolling and stopped (both to frames inside a beat),
        and stops. */
    const std::vector<TransportStep> aSession {
        { TransportStep::Kind::roll, 0.1 },
        { TransportStep::Kind::start },
        { TransportStep::Kind::roll, 9.0 },
        { TransportStep::Kind::locate, 0.0, 30 * 48000 + 1234 },
        { TransportStep::Kind::roll, 4.0 },
        { TransportStep::Kind::stop },
        { TransportStep::Kind::roll, 0.2 },
        { TransportStep::Kind::locate, 0.0, 7 * 48000 + 777 },
        { TransportStep::Kind::roll, 0.2 },
        { TransportStep::Kind::start },
        { TransportStep::Kind::roll, 3.0 },
    };

    /** Plays the session through the follower and the transport reader, and calls
        check (host, block) for every block. */
    template <typename Check>
    void playSession (Lv2Host& host, const std::vector<TransportStep>& steps, int blockSize, Check&& check)
    {
        Lv2PositionFollower follower;
        follower.prepare (sampleRate);
        TransportReader reader;
        reader.prepare (1.0 / sampleRate);

        for (const auto& step : steps)
        {
            if (step.kind == TransportStep::Kind::start)
                host.transport.rolling = true;
            if (step.kind == TransportStep::Kind::stop)
                host.transport.rolling = false;
            if (step.kind == TransportStep::Kind::locate)
                host.transport.frame = step.frame;

            const auto blocks = std::max (1, (int) std::ceil (step.seconds * sampleRate / blockSize));
            for (int b = 0; b < blocks; ++b)
            {
                host.beginBlock();
                follower.follow (&host, blockSize);
                check (host.transport, reader.read (&follower, blockSize));
                host.endBlock (blockSize);
            }
        }
    }

    /** A song position's distance from another, in samples at the tempo of the block. */
    double samplesApart (const TransportReader::Block& block, double quarterNotes)
    {
        return std::abs (block.positionAt (0) - quarterNotes) / block.quarterNotesPerSample;
    }
}

TEST (Lv2PositionFollower, FollowsEachHostsMessagesThroughStartsRelocationsAndStops)
{
    for (const auto style : { HostStyle::jalvAlone, HostStyle::jalvWithTimebase, HostStyle::ardour, HostStyle::qtractor })
    {
        for (const auto blockSize : { 64, 256, 1000 })
        {
            SCOPED_TRACE (describe (style) + ", blocks of " + std::to_string (blockSize));
            Lv2Host host (style);
            int failures = 0, blocks = 0;
            playSession (host, aSession, blockSize, [&] (const HostTransport& transport, const TransportReader::Block& block) {
                ++blocks;
                // Before the host's first message (it sends none while stopped at the start) nothing is known.
                if (! transport.rolling && transport.frame == 0)
                    return;

                const auto state = transport.rolling ? TrackSequencer::Transport::running : TrackSequencer::Transport::stopped;
                const auto truth = transport.beatsAt (transport.frame);
                if (block.state != state || std::abs (block.startPosition - truth) > 1.0e-7
                    || (transport.rolling && std::abs (block.quarterNotesPerSample - 2.0 / sampleRate) > 1.0e-15))
                {
                    if (++failures <= 3)
                        ADD_FAILURE() << "at frame " << transport.frame << ": followed " << block.startPosition
                                      << " quarter notes, the host is at " << truth;
                }
            });
            EXPECT_EQ (failures, 0) << "of " << blocks << " blocks";
        }
    }
}

TEST (Lv2PositionFollower, QtractorsWholeBeatsFollowATempoChange)
{
    // 120 BPM, then 90: the frame at the tempo no longer gives the song position past
    // the change, the song as it went on does. The host sends the new tempo in the
    // first block after the change; the song is exact where the change falls on a beat
    // (inside a block or not) or on a block's start.
    struct Case
    {
        double changeBeat;
        int blockSize;
    };
    const Case cases[] { { 17.0, 256 }, { 17.0, 333 }, { 17.0, 1000 }, { 17.5, 1000 }, { 17.5, 96 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tempo change at beat " + std::to_string (c.changeBeat) + ", blocks of " + std::to_string (c.blockSize));
        Lv2Host host (HostStyle::qtractor);
        host.transport.bpmAfterChange = 90.0;
        host.transport.changeBeat = c.changeBeat;
        double furthest = 0.0;
        juce::int64 lastFrame = 0;
        playSession (host, { { TransportStep::Kind::start }, { TransportStep::Kind::roll, 20.0 } }, c.blockSize,
                     [&] (const HostTransport& transport, const TransportReader::Block& block) {
                         furthest = std::max (furthest, samplesApart (block, transport.beatsAt (transport.frame)));
                         lastFrame = transport.frame;
                     });
        EXPECT_GT (host.transport.beatsAt (lastFrame), 30.0);
        EXPECT_LE (furthest, 1.0e-3);
    }
}

TEST (Lv2PositionFollower, AHostThatSendsFractionsIsTakenAtItsWordOnAWholeBeat)
{
    // Ardour's tempo map goes from 120 to 125 BPM at beat 17; relocated to beat 20 exactly
    // while stopped, the frame at the new tempo falls inside beat 20 (at 20.71), though
    // the song is on the beat.
    Lv2Host host (HostStyle::ardour);
    host.transport.bpmAfterChange = 125.0;
    host.transport.changeBeat = 17.0;
    const auto beat20 = (juce::int64) std::lround ((8.5 + 3.0 * 60.0 / 125.0) * sampleRate);
    const std::vector<TransportStep> steps { { TransportStep::Kind::start },
                                             { TransportStep::Kind::roll, 1.0 },
                                             { TransportStep::Kind::stop },
                                             { TransportStep::Kind::locate, 0.0, beat20 },
                                             { TransportStep::Kind::roll, 0.1 },
                                             { TransportStep::Kind::start },
                                             { TransportStep::Kind::roll, 1.0 } };
    double furthest = 0.0;
    playSession (host, steps, 256, [&] (const HostTransport& transport, const TransportReader::Block& block) {
        if (transport.frame >= beat20)
            furthest = std::max (furthest, std::abs (block.startPosition - transport.beatsAt (transport.frame)));
    });
    ASSERT_DOUBLE_EQ (host.transport.beatsAt (beat20), 20.0);
    EXPECT_LE (furthest, 1.0e-7);
}

TEST (Lv2PositionFollower, FollowsTheFrameAtTheLastTempoKnownOr120)
{
    struct Case
    {
        const char* what;
        juce::Optional<double> tempoOfAnEarlierMessage;
        double expectedBpm;
    };
    const Case cases[] { { "no tempo ever", {}, 120.0 }, { "a tempo once", 90.0, 90.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2PositionFollower follower;
        follower.prepare (sampleRate);

        struct Message final : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override { return info; }
            juce::Optional<PositionInfo> info;
        } host;

        if (c.tempoOfAnEarlierMessage.hasValue())
        {
            host.info.emplace();
            host.info->setBpm (*c.tempoOfAnEarlierMessage);
            host.info->setTimeInSamples (0);
            follower.follow (&host, 256);
        }

        // Rolling from frame 96000 with no tempo, no bar and no beat.
        host.info.emplace();
        host.info->setTimeInSamples (96000);
        host.info->setIsPlaying (true);
        follower.follow (&host, 256);
        auto position = follower.getPosition();
        ASSERT_TRUE (position.hasValue());
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), 2.0 * c.expectedBpm / 60.0);
        EXPECT_DOUBLE_EQ (*position->getBpm(), c.expectedBpm);

        // The next blocks bring no message: the song moves on by their frames.
        host.info = {};
        follower.follow (&host, 256);
        follower.follow (&host, 100);
        position = follower.getPosition();
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), (96000 + 512) / sampleRate * c.expectedBpm / 60.0);
        EXPECT_EQ (*position->getTimeInSamples(), 96000 + 512);
        EXPECT_TRUE (position->getIsPlaying());
    }
}

TEST (Lv2PositionFollower, KnowsNoPositionBeforeAMessageItCanRead)
{
    struct Host final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        juce::Optional<PositionInfo> info;
    } silent, rolling;
    rolling.info.emplace();
    rolling.info->setTimeInSamples (48000);
    rolling.info->setIsPlaying (true);

    // Without a rate a message cannot be read; without a message nothing is known.
    Lv2PositionFollower follower;
    follower.follow (&rolling, 256);
    EXPECT_FALSE (follower.getPosition().hasValue());
    follower.prepare (sampleRate);
    follower.follow (nullptr, 256);
    follower.follow (&silent, 256);
    EXPECT_FALSE (follower.getPosition().hasValue());

    // Reactivated (prepared again), it keeps the song: a host need not send it again.
    follower.follow (&rolling, 256);
    follower.prepare (sampleRate);
    follower.follow (&silent, 256);
    const auto position = follower.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), (48000 + 256) * 2.0 / sampleRate);
    EXPECT_TRUE (position->getIsPlaying());
}

namespace
{
    struct HitTimes final : StepHitListener
    {
        void stepHit (const StepHit& hit) noexcept override { hits.push_back ({ blockStart + hit.sample, hit.track, hit.step }); }

        struct Hit
        {
            juce::int64 sample;
            int track, step;
        };
        juce::int64 blockStart = 0;
        std::vector<Hit> hits;
    };

    /** A host that reports the full position at every block's start, as a VST3 host does. */
    struct EveryBlock final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setPpqPosition (transport.beatsAt (transport.frame));
            info.setBpm (transport.bpmAt (transport.frame));
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (transport.rolling);
            info.setTimeInSamples (transport.frame);
            return info;
        }
        HostTransport transport;
    };

    /** The hits of the default kit over four bars from the song's start. */
    template <typename Host>
    std::vector<HitTimes::Hit> fourBarsOfHits (juce::AudioProcessor::WrapperType wrapper, Host& host, int blockSize)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = std::make_unique<ORBDrumAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        HitTimes times;
        processor->getEngine().setStepHitListener (&times);
        processor->setPlayHead (&host);
        processor->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;

        host.transport.rolling = true;
        const auto fourBars = (juce::int64) (8.0 * sampleRate);
        for (juce::int64 start = 0; start < fourBars; start += blockSize)
        {
            if constexpr (std::is_same_v<Host, Lv2Host>)
                host.beginBlock();
            times.blockStart = start;
            processor->processBlock (buffer, midi);
            if constexpr (std::is_same_v<Host, Lv2Host>)
                host.endBlock (blockSize);
            else
                host.transport.frame += blockSize;
        }
        processor->setPlayHead (nullptr);
        processor->getEngine().setStepHitListener (nullptr);
        return times.hits;
    }
}

TEST (Lv2PositionFollower, TheLv2PlaysEveryHitOfTheDefaultKitOnTimeUnderEachHost)
{
    for (const auto style : { HostStyle::jalvAlone, HostStyle::jalvWithTimebase, HostStyle::ardour, HostStyle::qtractor })
    {
        for (const auto blockSize : { 64, 256 })
        {
            SCOPED_TRACE (describe (style) + ", blocks of " + std::to_string (blockSize));
            EveryBlock fullPositions;
            const auto expected = fourBarsOfHits (juce::AudioProcessor::wrapperType_VST3, fullPositions, blockSize);
            Lv2Host host (style);
            const auto played = fourBarsOfHits (juce::AudioProcessor::wrapperType_LV2, host, blockSize);

            ASSERT_GT (expected.size(), 16u);
            EXPECT_EQ (played.size(), expected.size());
            int wrong = 0;
            for (size_t i = 0; i < std::min (played.size(), expected.size()); ++i)
            {
                const auto& p = played[i];
                const auto& e = expected[i];
                if ((p.track != e.track || p.step != e.step || std::abs (p.sample - e.sample) > 2) && ++wrong <= 3)
                    ADD_FAILURE() << "hit " << i << ": track " << p.track + 1 << " step " << p.step + 1 << " at " << p.sample
                                  << ", due: track " << e.track + 1 << " step " << e.step + 1 << " at " << e.sample;
            }
            EXPECT_EQ (wrong, 0) << "hits off their time, of " << expected.size();
        }
    }
}
