// The pattern chain playing: each bar plays the pattern the chain gives for it, to
// the sample and through the hand-over of a pattern change at the next bar line;
// starts, loops and relocations take the bar's pattern at once; edits count from
// the next bar line; patterns chosen by hand last until the chain moves on; the
// Standalone app's own transport plays it too; the export writes what plays.

#include "base/ParameterIds.h"
#include "base/StepCondition.h"
#include "patterns/PatternMidiFile.h"
#include "patterns/StateIds.h"
#include "support/ProcessorFixture.h"
#include "support/StandaloneProcessor.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ORB;
using namespace TestHost;

namespace
{
    using Entry = PatternChain::Entry;

    constexpr double rate = 48000.0;
    constexpr double samplesPerQuarter = 24000.0; // 120 BPM
    constexpr juce::int64 samplesPerBar = 96000;

    /** A hit the processor sent as MIDI: its sample counted from song position 0 (the
        play head's), and its track. */
    struct SentHit
    {
        juce::int64 songSample;
        int track;

        bool operator<(const SentHit& o) const { return std::tie (songSample, track) < std::tie (o.songSample, o.track); }
        bool operator== (const SentHit& o) const { return songSample == o.songSample && track == o.track; }
    };

    std::ostream& operator<< (std::ostream& out, const SentHit& h)
    {
        return out << "track " << h.track + 1 << " at sample " << h.songSample;
    }

    /** The same hits, each at the same sample give or take one: a step's length is a
        float a hair off its quarter-note fraction, so where its window opens right at
        a sample, blocks that start elsewhere may round it to the next. */
    void expectSameHits (const std::vector<SentHit>& played, const std::vector<SentHit>& expected)
    {
        ASSERT_EQ (played.size(), expected.size()) << ::testing::PrintToString (played);
        for (size_t i = 0; i < played.size(); ++i)
        {
            EXPECT_EQ (played[i].track, expected[i].track) << "hit " << i << ": " << played[i] << ", not " << expected[i];
            EXPECT_LE (std::abs (played[i].songSample - expected[i].songSample), 1) << "hit " << i << ": " << played[i] << ", not " << expected[i];
        }
    }

    /** Blank Slate, where pattern k plays track k alone, on every quarter note (steps
        1, 5, 9 and 13 of 16 at "x4"), so each hit names the pattern that played it. The
        hits go out as MIDI, track n on channel n. */
    struct ChainRig
    {
        explicit ChainRig (std::unique_ptr<ORBDrumAudioProcessor> processor = std::make_unique<ORBDrumAudioProcessor>())
            : owned (std::move (processor)),
              p (*owned)
        {
            p.setCurrentProgram (3);
            runBlock (p);

            auto& edits = p.getEdits();
            for (int k = 0; k < 4; ++k)
                edits.setValue (ModelValue::trackSetting (k, k, ModelValue::TrackValue::mask), maskValue (0x1111));

            edits.setValue (ModelValue::host (p.getSettings().getSendHitsSetting()), 1.0f);
            runBlock (p);
        }

        float maskValue (int mask) const
        {
            const auto& parameter = p.getPatternModel().getBank().mask (0, 0);
            return parameter.convertTo0to1 ((float) mask);
        }

        PatternChain& chain() { return p.getPatternModel().getChain(); }

        /** Plays from a song position for a number of samples in blocks, the play head
            moving on with them; each block may first do something. */
        void play (double fromPpq, juce::int64 samples, int blockSize = 480, const std::function<void (juce::int64 songSample)>& beforeBlock = {})
        {
            head.ppq = fromPpq;
            head.playing = true;
            p.setPlayHead (&head);
            p.prepareToPlay (rate, blockSize);

            for (juce::int64 done = 0; done < samples; done += blockSize)
            {
                const auto songSample = juce::roundToInt (head.ppq * samplesPerQuarter);
                if (beforeBlock)
                    beforeBlock (songSample);

                block (blockSize);
            }

            p.setPlayHead (nullptr);
        }

        /** One block; without a song position from the play head (the Standalone app's
            player) the samples count from the first block. */
        void block (int blockSize, const juce::MidiBuffer& incoming = {})
        {
            const auto songSample = head.hasPpq ? (juce::int64) std::llround (head.ppq * samplesPerQuarter) : played;
            juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
            auto midi = incoming;
            p.processBlock (buffer, midi);
            played += blockSize;
            p.getPatternModel().deliverPendingParameterChanges();

            for (const auto event : midi)
                if (const auto m = event.getMessage(); m.isNoteOn())
                    hits.push_back ({ songSample + event.samplePosition, m.getChannel() - 1 });

            if (head.playing)
                head.advance (blockSize, rate);
        }

        /** The tracks heard in each bar of the song from firstBar on. */
        std::map<juce::int64, std::set<int>> tracksByBar() const
        {
            std::map<juce::int64, std::set<int>> bars;
            for (const auto& hit : hits)
                bars[hit.songSample / samplesPerBar].insert (hit.track);
            return bars;
        }

        std::vector<SentHit> hitsFrom (juce::int64 songSample) const
        {
            std::vector<SentHit> after;
            for (const auto& hit : hits)
                if (hit.songSample >= songSample)
                    after.push_back (hit);
            return after;
        }

        int selected() { return (int) plain (p, ParameterIds::pattern); }

        std::unique_ptr<ORBDrumAudioProcessor> owned;
        ORBDrumAudioProcessor& p;
        TestPlayHead head;
        juce::int64 played = 0;
        std::vector<SentHit> hits;
    };
}

TEST (PatternChainPlayback, EachBarPlaysThePatternTheChainGivesAndAStartInsideEqualsThatStretch)
{
    // A2 B1 C1, and D selected: the chain leads from the first sample.
    const std::vector<Entry> chain { { 0, 2 }, { 1, 1 }, { 2, 1 } };
    const auto patternOfBar = [&] (juce::int64 bar) { return locateInChain (chain.data(), 3, bar).pattern; };

    ChainRig whole;
    whole.p.getEdits().selectPattern (3);
    whole.chain().set (chain, true);
    whole.play (0.0, 10 * samplesPerBar);

    const auto bars = whole.tracksByBar();
    ASSERT_EQ (bars.size(), 10u);
    for (const auto& [bar, tracks] : bars)
        EXPECT_EQ (tracks, (std::set<int> { patternOfBar (bar) })) << "bar " << bar;

    EXPECT_EQ (whole.hits.size(), 40u) << "four quarter notes a bar, none lost or doubled at a switch";
    EXPECT_EQ (whole.selected(), patternOfBar (9)) << "\"PATTERN\" follows the chain";

    // Started inside bars 6 (B) and 3 (C), in blocks of another size, with another
    // pattern selected: from there on the same hits as the whole.
    for (const auto startPpq : { 6.5 * 4.0, 3.25 * 4.0 })
    {
        SCOPED_TRACE (startPpq);
        ChainRig part;
        part.chain().set (chain, true);
        const auto startSample = (juce::int64) (startPpq * samplesPerQuarter);
        part.play (startPpq, 10 * samplesPerBar - startSample, 333);

        auto expected = whole.hitsFrom (startSample);
        auto played = part.hits;
        played.erase (std::remove_if (played.begin(), played.end(), [] (const SentHit& h) { return h.songSample >= 10 * samplesPerBar; }),
                      played.end());
        expectSameHits (played, expected);
    }
}

TEST (PatternChainPlayback, AnEditWhilePlayingCountsFromTheNextBarLine)
{
    ChainRig rig;
    rig.chain().set ({ { 0, 4 } }, true);

    // Half-way through bar 1 the chain becomes B4; then switched off in bar 3 and on
    // again as C1 in bar 4.
    rig.play (0.0, 6 * samplesPerBar, 480, [&] (juce::int64 songSample) {
        if (songSample == samplesPerBar + samplesPerBar / 2)
            rig.chain().setEntries ({ { 1, 4 } });
        else if (songSample == 3 * samplesPerBar + 4800)
            rig.chain().setOn (false);
        else if (songSample == 4 * samplesPerBar + 4800)
            rig.chain().set ({ { 2, 1 } }, true);
    });

    const std::map<juce::int64, std::set<int>> expected {
        { 0, { 0 } }, { 1, { 0 } }, // the edit waits for bar 2's line
        { 2, { 1 } },
        { 3, { 1 } }, // off: B plays on
        { 4, { 1 } },
        { 5, { 2 } }, // on again: from the next bar line
    };
    EXPECT_EQ (rig.tracksByBar(), expected);
}

TEST (PatternChainPlayback, AHostLoopAcrossAnEntryBoundaryPlaysEachPassAlike)
{
    // A1 B1, and the host loops from the middle of bar 0 to the middle of bar 1.
    ChainRig rig;
    rig.chain().set ({ { 0, 1 }, { 1, 1 } }, true);

    constexpr double loopStart = 2.0, loopEnd = 6.0;
    rig.play (loopStart, 5 * 4 * (juce::int64) samplesPerQuarter, 480, [&] (juce::int64) {
        if (rig.head.ppq >= loopEnd - 1.0e-9)
            rig.head.ppq = loopStart;
    });

    // Every pass: track 1 on beats 3 and 4 (A), track 2 on beats 1 and 2 of bar 1 (B).
    std::vector<SentHit> expected;
    for (int pass = 0; pass < 5; ++pass)
        for (const auto& [beat, track] : { std::pair { 2, 0 }, { 3, 0 }, { 4, 1 }, { 5, 1 } })
            expected.push_back ({ (juce::int64) (beat * samplesPerQuarter), track });

    expectSameHits (rig.hits, expected);
}

TEST (PatternChainPlayback, APatternChosenByHandPlaysUntilTheChainMovesOnAndAStoppedTransportLeavesTheChoiceAlone)
{
    ChainRig rig;
    rig.chain().set ({ { 0, 2 }, { 1, 2 } }, true);

    // D chosen in the window during bar 0, then C from MIDI for the next bar line
    // inside B's first bar: each lasts until the chain gives another pattern.
    auto& settings = rig.p.getSettings();
    rig.p.getEdits().setValue (ModelValue::host (settings.getPatternChannelSetting()), settings.normalisedChannel (9));

    juce::MidiBuffer askForC;
    askForC.addEvent (juce::MidiMessage::noteOn (9, 38, (juce::uint8) 100), 0);

    rig.head.ppq = 0.0;
    rig.p.setPlayHead (&rig.head);
    rig.p.prepareToPlay (rate, 480);
    for (juce::int64 done = 0; done < 6 * samplesPerBar; done += 480)
    {
        if (done == 24000 + 4800)
            rig.p.getEdits().selectPattern (3);

        rig.block (480, done == 2 * samplesPerBar + 4800 ? askForC : juce::MidiBuffer());
    }

    const std::map<juce::int64, std::set<int>> expected {
        { 0, { 0, 3 } }, // A, then D from the second beat on
        { 1, { 3 } },    // D: the chain still gives A
        { 2, { 1 } },    // B's entry begins
        { 3, { 2 } },    // C from MIDI at the bar line
        { 4, { 0 } },    // the chain comes round to A
        { 5, { 0 } },
    };
    EXPECT_EQ (rig.tracksByBar(), expected);

    // Stopped, the chain does nothing: a pattern chosen stays chosen.
    rig.head.playing = false;
    rig.p.getEdits().selectPattern (2);
    for (int b = 0; b < 400; ++b)
        rig.block (480);
    EXPECT_EQ (rig.selected(), 2);
    rig.p.setPlayHead (nullptr);
}

TEST (PatternChainPlayback, TheStandaloneAppsOwnTransportPlaysTheChain)
{
    ChainRig rig (StandaloneProcessor::make());
    auto& app = static_cast<StandaloneProcessor&> (rig.p);
    rig.chain().set ({ { 1, 1 }, { 2, 1 }, { 0, 1 } }, true);

    // The app's player gives a clock and no song position; play starts at bar 1.
    rig.head.hasPpq = rig.head.hasTempo = rig.head.playing = false;
    app.getStandaloneTransport().setTempo (120.0);
    app.getStandaloneTransport().play();

    rig.p.setPlayHead (&rig.head);
    rig.p.prepareToPlay (rate, 512);
    for (juce::int64 done = 0; done < 5 * samplesPerBar; done += 512)
        rig.block (512);

    const std::map<juce::int64, std::set<int>> expected { { 0, { 1 } }, { 1, { 2 } }, { 2, { 0 } }, { 3, { 1 } }, { 4, { 2 } }, { 5, { 0 } } };
    EXPECT_EQ (rig.tracksByBar(), expected);
    rig.p.setPlayHead (nullptr);
}

TEST (PatternChainPlayback, TheExportOfTheChainHoldsTheHitsItsPlaybackSends)
{
    // A1 A1 B2 A1: A's second entry does not start A again, so its "first pass" step
    // plays in bar 0 alone, and again in bar 4 after B; B's step 3 is delayed, its
    // step 9 a roll of three, and its step 16 as late as a delay goes, right before
    // A takes over.
    ChainRig rig;
    auto& edits = rig.p.getEdits();
    const auto& bank = rig.p.getPatternModel().getBank();
    const auto setStep = [&] (int pattern, int track, int step, int field, juce::RangedAudioParameter& holder, float plainValue) {
        edits.setValue (ModelValue::stepValue (pattern, track, step, field), holder.convertTo0to1 (plainValue));
    };

    edits.setValue (ModelValue::trackSetting (0, 0, ModelValue::TrackValue::mask), rig.maskValue (0x1111 | 0x0004));
    setStep (0, 0, 2, ModelValue::conditionField, bank.stepCondition (0, 0, 2), (float) StepCondition::first);
    edits.setValue (ModelValue::trackSetting (1, 1, ModelValue::TrackValue::mask), rig.maskValue (0x8104));
    setStep (1, 1, 2, ModelValue::delayField, bank.stepTime (1, 1, 2), 0.5f);
    setStep (1, 1, 8, ModelValue::repeatsField, bank.stepRepeats (1, 1, 8), 3.0f);
    setStep (1, 1, 15, ModelValue::delayField, bank.stepTime (1, 1, 15), 1.0f);
    rig.chain().set ({ { 0, 1 }, { 0, 1 }, { 1, 2 }, { 0, 1 } }, true);
    runBlock (rig.p);

    const auto bars = rig.chain().totalBars();
    rig.play (0.0, bars * samplesPerBar);

    const auto file = PatternMidiFile::create (PatternMidiFile::chainStretches (rig.p.getPatternModel()), PatternMidiFile::NoteMap::voiceChannels);
    std::vector<SentHit> exported;
    for (int t = 1; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
            if (event->message.isNoteOn())
                exported.push_back ({ (juce::int64) std::llround (event->message.getTimeStamp() * samplesPerQuarter / PatternMidiFile::ticksPerQuarterNote),
                                      event->message.getChannel() - 1 });
    std::sort (exported.begin(), exported.end());

    auto played = rig.hits;
    std::sort (played.begin(), played.end());

    // The export is in ticks of 50 samples: each hit within one tick of its note.
    ASSERT_EQ (played.size(), exported.size());
    for (size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_EQ (played[i].track, exported[i].track) << i;
        EXPECT_NEAR ((double) played[i].songSample, (double) exported[i].songSample, 50.0) << played[i];
    }

    const auto firstPassHits = std::count_if (played.begin(), played.end(), [] (const SentHit& h) {
        return h.track == 0 && std::abs (h.songSample % 24000 - 12000) <= 1;
    });
    EXPECT_EQ (firstPassHits, 2) << "A's first-pass step: in bar 0, and in bar 4 where A starts again";
}

TEST (PatternChainPlayback, AStateReadWithoutItsChainPlaysItsSelectedPattern)
{
    // The state of a kit that chains A1 B1 with C selected; a reader that ignores the
    // chain node (as earlier versions do) plays C in every bar.
    ChainRig source;
    source.p.getEdits().selectPattern (2);
    source.chain().set ({ { 0, 1 }, { 1, 1 } }, true);
    runBlock (source.p);
    const auto withChain = saveState (source.p);

    auto tree = juce::ValueTree::readFromData (withChain.getData(), withChain.getSize());
    auto misc = tree.getChildWithName (StateIds::miscData);
    misc.removeChild (misc.getChildWithName ("chain"), nullptr);
    juce::MemoryBlock withoutChain;
    {
        juce::MemoryOutputStream out (withoutChain, false);
        tree.writeToStream (out);
    }

    const auto playedFrom = [] (const juce::MemoryBlock& state) {
        ChainRig rig;
        restoreState (rig.p, state);
        runBlock (rig.p);
        rig.play (0.0, 3 * samplesPerBar);
        return rig.tracksByBar();
    };

    EXPECT_EQ (playedFrom (withChain), (std::map<juce::int64, std::set<int>> { { 0, { 0 } }, { 1, { 1 } }, { 2, { 0 } } }));
    EXPECT_EQ (playedFrom (withoutChain), (std::map<juce::int64, std::set<int>> { { 0, { 2 } }, { 1, { 2 } }, { 2, { 2 } } }));
}
