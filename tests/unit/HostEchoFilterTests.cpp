// A VST3 host's late echo of a pattern the audio thread chose is told from the
// host's own choice: the filter's rule on its own, and the processor in a render so
// fast that every echo comes back after the chain has moved on.

#include "base/ParameterIds.h"
#include "patterns/HostEchoFilter.h"
#include "support/ProcessorFixture.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ORB;
using namespace TestHost;

TEST (HostEchoFilter, AnEchoIsAPatternChosenWithinItsWindow)
{
    struct Case
    {
        const char* what;
        std::vector<int> chosen; // at 0, 10, 20 ... ms
        int arriving;
        juce::uint32 atMs;
        bool echo;
    };

    const Case cases[] {
        { "the choice before the latest", { 1, 2 }, 1, 30, true },
        { "a pattern never chosen", { 1, 2 }, 5, 30, false },
        { "a choice whose window has passed", { 1, 2 }, 1, 1001, false },
        { "just inside the window", { 1, 2 }, 1, 1000, true },
        { "nothing chosen yet", {}, 1, 0, false },
        { "the oldest of eight", { 1, 2, 3, 4, 5, 6, 7, 8 }, 1, 80, true },
        { "one more than the filter keeps", { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 1, 90, false },
        { "chosen again, kept once, at its later time", { 1, 1, 1, 1, 1, 1, 1, 1, 2 }, 1, 1065, true },
    };

    for (const auto& c : cases)
    {
        HostEchoFilter filter;
        juce::uint32 at = 0;
        for (const auto pattern : c.chosen)
        {
            filter.chose (pattern, at);
            at += 10;
        }

        EXPECT_EQ (filter.isEcho (c.arriving, c.atMs), c.echo) << c.what;
        // A host may hand a value back twice.
        EXPECT_EQ (filter.isEcho (c.arriving, c.atMs), c.echo) << c.what << ", asked again";
    }

    // The millisecond counter wraps round; an age is counted across the wrap.
    HostEchoFilter wrapping;
    wrapping.chose (7, 0xffffff00u);
    wrapping.chose (8, 0xffffff10u);
    EXPECT_TRUE (wrapping.isEcho (7, 0x00000020u));
    EXPECT_FALSE (wrapping.isEcho (7, 0x00000400u));
}

TEST (HostEchoFilter, AHostHandingEachPatternBackAfterTheChainHasMovedOnKeepsEveryBarOnItsPattern)
{
    // Blank Slate, where pattern k plays track k alone on every quarter note; the
    // chain A1 B1 C1 at 120 BPM, blocks of 4,800 samples (20 to a bar). The host
    // hears "PATTERN" when the message thread delivers it and hands the value back
    // 25 and 27 blocks later, as a VST3 host rendering far faster than real time does:
    // every value comes back after the chain has chosen the next pattern.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 4800;
    constexpr int blocksPerBar = 20;
    constexpr int echoDelay = 25;

    ORBDrumAudioProcessor p;
    p.getPatternModel().setHostHandsChoicesBack (true); // as in a VST3 host
    p.setCurrentProgram (3);
    runBlock (p);

    auto& bank = p.getPatternModel().getBank();
    for (int k = 0; k < 3; ++k)
        p.getEdits().setValue (ModelValue::trackSetting (k, k, ModelValue::TrackValue::mask), bank.mask (0, 0).convertTo0to1 ((float) 0x1111));
    p.getEdits().setValue (ModelValue::host (p.getSettings().getSendHitsSetting()), 1.0f); // track n on channel n
    runBlock (p);

    p.getPatternModel().getChain().set ({ { 0, 1 }, { 1, 1 }, { 2, 1 } }, true);

    auto& parameter = *p.getValueTreeState().getParameter (ParameterIds::pattern);

    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } heard;
    parameter.addListener (&heard);

    TestPlayHead head;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, blockSize);

    std::multimap<int, float> echoes; // block -> value handed back before it
    std::map<int, std::set<int>> tracksByBar;

    constexpr int bars = 9;
    for (int b = 0; b < bars * blocksPerBar; ++b)
    {
        const auto [first, last] = echoes.equal_range (b);
        for (auto e = first; e != last; ++e)
            parameter.setValue (e->second);

        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        head.advance (blockSize, rate);

        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                tracksByBar[b / blocksPerBar].insert (event.getMessage().getChannel() - 1);

        heard.values.clear();
        p.getPatternModel().deliverPendingParameterChanges();
        for (const auto value : heard.values)
        {
            // Handed back twice, as a host may (the edit, then its own copy of it).
            echoes.emplace (b + echoDelay, value);
            echoes.emplace (b + echoDelay + 2, value);
        }
    }

    p.setPlayHead (nullptr);
    parameter.removeListener (&heard);

    for (int bar = 0; bar < bars; ++bar)
        EXPECT_EQ (tracksByBar[bar], std::set<int> { bar % 3 }) << "bar " << bar;

    EXPECT_EQ ((int) plain (p, ParameterIds::pattern), (bars - 1) % 3) << "the host's PATTERN names the pattern playing";
}
