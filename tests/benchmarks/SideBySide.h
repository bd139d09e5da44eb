#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace ORB
{
    /** Times the code under test and the straightforward rendering of the same scene
        in turns, iteration by iteration, so that both see the same machine: shared
        machines drift by a factor of two between runs, a ratio taken side by side
        does not. The benchmark's own time is that of the code under test (manual
        time); the counters give ns per sample, times real time and "x reference",
        how many times faster than the straightforward rendering it is. */
    template <typename Measured, typename Reference>
    void measureSideBySide (benchmark::State& state, int samplesPerIteration, double sampleRate,
                            Measured&& measured, Reference&& reference)
    {
        using Clock = std::chrono::steady_clock;
        double measuredSeconds = 0.0, referenceSeconds = 0.0;

        for (auto _ : state)
        {
            const auto start = Clock::now();
            measured();
            const auto middle = Clock::now();
            reference();
            const auto end = Clock::now();

            const auto seconds = std::chrono::duration<double> (middle - start).count();
            measuredSeconds += seconds;
            referenceSeconds += std::chrono::duration<double> (end - middle).count();
            state.SetIterationTime (seconds);
        }

        const auto samples = (double) state.iterations() * samplesPerIteration;
        state.counters["ns/sample"] = measuredSeconds * 1.0e9 / samples;
        state.counters["x realtime"] = samples / sampleRate / measuredSeconds;
        state.counters["x reference"] = referenceSeconds / measuredSeconds;
    }

    /** Times the code under test alone, for what no rendering compares with (a block
        that plays nothing, tens of times quicker than the straightforward rendering,
        which would otherwise take all of the benchmark's time). Gives ns per call
        beside ns per sample and times real time. */
    template <typename Measured>
    void measureAlone (benchmark::State& state, int samplesPerIteration, double sampleRate, Measured&& measured)
    {
        using Clock = std::chrono::steady_clock;
        double measuredSeconds = 0.0;

        for (auto _ : state)
        {
            const auto start = Clock::now();
            measured();
            const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
            measuredSeconds += seconds;
            state.SetIterationTime (seconds);
        }

        const auto calls = (double) state.iterations();
        const auto samples = calls * samplesPerIteration;
        state.counters["ns/call"] = measuredSeconds * 1.0e9 / calls;
        state.counters["ns/sample"] = measuredSeconds * 1.0e9 / samples;
        state.counters["x realtime"] = samples / sampleRate / measuredSeconds;
    }
}
