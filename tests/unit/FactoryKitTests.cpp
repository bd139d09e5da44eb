// Every factory kit plays: sound in its selected pattern, below full scale, no DC.

#include "support/ProcessorRunner.h"

#include <gtest/gtest.h>

using namespace ORB;

TEST (FactoryKits, EveryKitSoundsCleanlyInItsSelectedPattern)
{
    for (int program = 0; program < 27; ++program)
    {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (program);
        const auto name = p.getProgramName (program);

        ProcessorRunner run (p, 48000.0, 480);
        run.play (400);   // two bars at 120 BPM

        double peak = 0.0, sum = 0.0, sumSquares = 0.0;
        for (const auto ch : { 0, 1 })
            for (const auto x : run.channel (ch))
            {
                peak = std::max (peak, (double) std::abs (x));
                sum += x;
                sumSquares += (double) x * x;
            }

        const auto n = (double) run.channel (0).size() * 2.0;
        const auto rms = std::sqrt (sumSquares / n);
        const auto dc = std::abs (sum / n);

        if (name == "Blank Slate")
        {
            EXPECT_EQ (peak, 0.0) << name;
            continue;
        }

        // Clearly audible, with headroom, and no DC worth mentioning. Drum hits that
        // start on a positive half-cycle carry a little DC of their own; it stays
        // far below the music.
        EXPECT_GT (rms, juce::Decibels::decibelsToGain (-35.0)) << name;
        EXPECT_LT (peak, juce::Decibels::decibelsToGain (-0.5)) << name;
        EXPECT_LT (dc, juce::Decibels::decibelsToGain (-30.0)) << name;
        EXPECT_LT (dc, 0.2 * rms) << name;
    }
}
