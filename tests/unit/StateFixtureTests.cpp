// What the plug-in saves and plays, against fixtures kept in the repository: the
// state of a new instance and of every factory program, and a digest of every
// factory program's output.

#include "support/ProcessorRunner.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <map>

using namespace ORB;

using namespace TestHost;

namespace
{
    // Each case boils down to comparing text: saved states go to StateFixtures::compare, where an
    // empty result means a match, and rendered audio is hashed to one hex digest per program. The
    // digests are checked against renders.txt, read back through readRenderDigests. While
    // StateFixtures::updating() is true, the render test rewrites that file and returns without
    // comparing, so its writer and reader must keep the same tab-separated layout.
    juce::String programFixtureName (int program)
    {
        return "program-" + juce::String (program).paddedLeft ('0', 2);
    }

    /** FNV-1a over the bits of every sample of every channel. */
    juce::uint64 digest (const ProcessorRunner& run)
    {
        juce::uint64 hash = 14695981039346656037ull;
        for (const auto& channel : run.channels)
            for (const auto sample : channel)
            {
                // Copying the raw bits makes the digest exact: a change in a sample's last bit, or
                // 0.0 turning into -0.0, changes it.
                juce::uint32 bits;
                std::memcpy (&bits, &sample, sizeof (bits));
                for (int i = 0; i < 4; ++i)
                {
                    // Shifting takes the low byte first whatever the machine's byte order.
                    hash ^= (bits >> (8 * i)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
        return hash;
    }

    juce::File renderDigestFile()
    {
        return juce::File (SABRO_FIXTURE_DIR).getChildFile ("renders.txt");
    }

    /** "program digest" lines, keyed by program index. */
    std::map<int, juce::String> readRenderDigests()
    {
        std::map<int, juce::String> digests;
        juce::StringArray lines;
        lines.addLines (renderDigestFile().loadFileAsString());
        for (const auto& line : lines)
        {
            if (line.startsWithChar ('#') || line.trim().isEmpty())
                continue;
            // Splitting at tabs alone keeps a program name with spaces in one field, so the digest
            // stays third.
            const auto fields = juce::StringArray::fromTokens (line, "\t", {});
            if (fields.size() >= 3)
                digests[fields[0].getIntValue()] = fields[2];
        }
        return digests;
    }
}

TEST (StateFixtures, ANewInstanceSavesTheDefaultKitAsItAlwaysHas)
{
    ORBDrumAudioProcessor p;
    EXPECT_EQ (StateFixtures::compare ("new-instance", saveState (p)), "");
}

TEST (StateFixtures, EveryFactoryProgramSavesAsItAlwaysHas)
{
    for (int program = 0; program < 27; ++program)
    {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (program);
        runBlock (p);
        EXPECT_EQ (StateFixtures::compare (programFixtureName (program), saveState (p)), "") << p.getProgramName (program);
    }
}

TEST (StateFixtures, EveryFactoryProgramPlaysAsItAlwaysHas)
{
    // Four bars at 120 BPM from the start of the song, every bus; skip draws seeded.
    std::map<int, juce::String> digests;
    juce::StringArray lines { "# program\tname\tFNV-1a of four bars at 120 BPM, 48 kHz, blocks of 512, every output channel" };

    for (int program = 0; program < 27; ++program)
    {
        DrumEngine::Options seeded;
        // A fixed seed per program, 1005 for program 5, repeats the same skips on each run.
        seeded.skipDrawSeed = 1000 + program;
        ORBDrumAudioProcessor p (seeded);
        p.setCurrentProgram (program);

        ProcessorRunner run (p, 48000.0, 512);
        // 750 blocks of 512 are 384000 samples: 8 seconds at 48 kHz, or 16 beats at 120 BPM.
        run.play (750);

        // Padding keeps leading zeros, since digests are compared as text.
        digests[program] = juce::String::toHexString ((juce::int64) digest (run)).paddedLeft ('0', 16);
        lines.add (juce::String (program) + "\t" + p.getProgramName (program) + "\t" + digests[program]);
    }

    if (StateFixtures::updating())
    {
        ASSERT_TRUE (renderDigestFile().replaceWithText (lines.joinIntoString ("\n") + "\n"));
        return;
    }

    const auto expected = readRenderDigests();
    // A missing file reads as empty text, so the test stops here with 0 digests, before at() could
    // throw.
    ASSERT_EQ (expected.size(), 27u) << "no digests in " << renderDigestFile().getFullPathName();
    for (const auto& [program, value] : digests)
        EXPECT_EQ (value, expected.at (program)) << "program " << program;
}
