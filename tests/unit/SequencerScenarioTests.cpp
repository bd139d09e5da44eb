// The sequencer played through random transports, block sizes, sample rates,
// patterns and MIDI, against a plain model of when each step plays.
//
// SABRO_SCENARIO_SEED=n plays scenario n alone; SABRO_SCENARIO_COUNT sets how many
// are played (from SABRO_SCENARIO_FIRST_SEED on, 1 by default) for a long run;
// SABRO_SCENARIO_MAX_FAILURES (5) how many differences are shown before a test stops;
// SABRO_SCENARIO_WITHOUT=first,switches,fillnotes,x12,nonfinite,silent leaves features out of them.

#include "support/ProcessorScenario.h"
#include "support/RenderingPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace ORB;
using namespace ORB::Scenario;

namespace
{
    juce::int64 setting (const char* name, juce::int64 fallback)
    {
        const auto* text = std::getenv (name);
        return text != nullptr && *text != 0 ? std::strtoll (text, nullptr, 10) : fallback;
    }

    std::vector<juce::int64> seedsToPlay (juce::int64 defaultCount)
    {
        if (const auto only = setting ("SABRO_SCENARIO_SEED", -1); only >= 0)
            return { only };

        const auto first = setting ("SABRO_SCENARIO_FIRST_SEED", 1);
        const auto count = setting ("SABRO_SCENARIO_COUNT", defaultCount);

        std::vector<juce::int64> seeds;
        for (juce::int64 s = first; s < first + count; ++s)
            seeds.push_back (s);
        return seeds;
    }

    Features featuresToPlay()
    {
        const auto* names = std::getenv ("SABRO_SCENARIO_WITHOUT");
        return Features::without (names != nullptr ? names : "");
    }

}

namespace
{
    /** Plays each seed's scenario (play gives the outcome and the first difference, empty
        when none), stops after a few differences, and asks for enough hits overall. */
    template <typename Play>
    void expectEveryScenarioToAgree (juce::int64 defaultCount, Play&& play)
    {
        const auto seeds = seedsToPlay (defaultCount);

        size_t hits = 0, failures = 0;
        for (const auto seed : seeds)
        {
            const auto [outcome, difference] = play (seed);
            hits += outcome.modelHits.size();

            if (! difference.empty())
            {
                ADD_FAILURE() << difference;
                if (++failures == (size_t) setting ("SABRO_SCENARIO_MAX_FAILURES", 5))
                    break;
            }
        }

        // Scenarios that played next to nothing would prove nothing (one re-run alone may).
        if (seeds.size() > 1)
        {
            EXPECT_GT (hits, seeds.size() * 4) << "hits the model played over " << seeds.size() << " scenarios";
        }
    }

    void expectEngineHitsEqualTheModel (Clock clock, juce::int64 defaultCount)
    {
        expectEveryScenarioToAgree (defaultCount, [clock] (juce::int64 seed) {
            const auto scenario = makeScenario (seed, featuresToPlay(), clock);
            auto outcome = playScenario (scenario);
            auto difference = firstDifference (scenario, outcome);
            return std::make_pair (std::move (outcome), std::move (difference));
        });
    }
}

TEST (SequencerScenarios, EngineHitsEqualTheModelOnHostTransports)
{
    expectEngineHitsEqualTheModel (Clock::host, 1500);
}

TEST (SequencerScenarios, EngineHitsEqualTheModelOnTheStandaloneAppsOwnTransport)
{
    expectEngineHitsEqualTheModel (Clock::ownTransport, 400);
}

TEST (SequencerScenarios, EngineHitsEqualTheModelFollowingAMidiClock)
{
    expectEngineHitsEqualTheModel (Clock::midiClock, 300);
}

TEST (SequencerScenarios, ProcessorHitsEqualTheModelThroughPatternChangesRestoresAndPrograms)
{
    size_t operations = 0;
    expectEveryScenarioToAgree (60, [&operations] (juce::int64 seed) {
        const auto scenario = makeProcessorScenario (seed, featuresToPlay());
        operations += scenario.operations.size();
        auto outcome = playOnProcessor (scenario);
        auto difference = firstDifference (scenario, outcome);
        return std::make_pair (std::move (outcome), std::move (difference));
    });

    EXPECT_GT (operations, (size_t) 0) << "host operations among the blocks";
}

TEST (SequencerScenarios, EveryRenderingPathSoundsTheSameThroughRandomTransports)
{
    const auto paths = availableRenderingPaths();
    ASSERT_GE (paths.size(), 1u);

    // The first few scenarios that play anything at all.
    int compared = 0;
    const juce::int64 firstSeed = setting ("SABRO_SCENARIO_FIRST_SEED", 1);
    for (auto seed = firstSeed; compared < 6 && seed < firstSeed + 1000; ++seed)
    {
        const auto scenario = makeScenario (seed, featuresToPlay());
        const auto reference = playScenario (scenario, paths.front(), true);
        if (reference.engineHits.empty())
            continue;

        ++compared;
        for (size_t p = 1; p < paths.size(); ++p)
        {
            const auto other = playScenario (scenario, paths[p], true);
            for (size_t ch = 0; ch < reference.audio.size(); ++ch)
            {
                const auto& a = reference.audio[ch];
                const auto& b = other.audio[ch];
                ASSERT_EQ (a.size(), b.size());
                EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0)
                    << "seed " << seed << ", path " << (int) paths[p] << " against " << (int) paths.front() << ", channel " << ch;
            }
        }
    }

    EXPECT_EQ (compared, 6);
}
