/*
 * Checks which note frequencies and filter answers the tuning client gives without a library, with
 * a stub lacking an entry point, and with a full stub as tuning master. The tests open a library,
 * hand it to a client or a whole processor, and compare the answers with known values. The stub's
 * own client count shows that a registration ends with its processor.
 */
#include "support/DrumEngineProbe.h"
#include "voice/MtsClient.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    std::shared_ptr<const MtsLibrary> stubLibrary() { return MtsLibrary::open (juce::File (SABRO_MTS_STUB)); }

    int registeredClients()
    {
        // Static, so the stub stays loaded between calls and its count survives after the
        // processor has let go of its own reference.
        static juce::DynamicLibrary stub (SABRO_MTS_STUB);
        auto count = reinterpret_cast<int (*)()> (stub.getFunction ("StubRegisteredClients"));
        // A missing export gives -1 on every call, which fails the before + 1 check instead of
        // passing unnoticed.
        return count != nullptr ? count() : -1;
    }
}

TEST (MtsClient, WithoutLibraryUsesTwelveToneEqualTemperament)
{
    const MtsClient client (MtsLibrary::open (juce::File()));

    EXPECT_DOUBLE_EQ (client.noteFrequency (69, 0), 440.0);
    EXPECT_NEAR (client.noteFrequency (60, 3), 261.6256, 1.0e-4);
    // Note 127 is 58 semitones above 69: 440 x 2^(58/12) = 12543.854 Hz.
    EXPECT_NEAR (client.noteFrequency (127, 15), 12543.854, 1.0e-3);
    EXPECT_FALSE (client.shouldFilterNote (13, 0));
    EXPECT_STREQ (MtsClient::defaultScaleName, "12-TET");
}

TEST (MtsClient, MissingEntryPointMeansNoMaster)
{
    const auto library = MtsLibrary::open (juce::File (SABRO_MTS_STUB_INCOMPLETE));
    ASSERT_NE (library->registerClient, nullptr);
    EXPECT_EQ (library->hasMaster, nullptr);

    const MtsClient client (library);
    EXPECT_DOUBLE_EQ (client.noteFrequency (69, 0), 440.0);
    EXPECT_FALSE (client.shouldFilterNote (13, 0));
}

TEST (MtsClient, FollowsTheMasterTables)
{
    const MtsClient client (stubLibrary());

    struct Case
    {
        int note, channel;
        double hz;
    };
    for (const auto c : { Case { 69, 0, 432.0 }, // master table
                          Case { 81, 5, 864.0 },
                          Case { 69, 2, 169.0 }, // channel 2 has its own table
                          Case { 0, 2, 100.0 } })
        EXPECT_NEAR (client.noteFrequency (c.note, c.channel), c.hz, 1.0e-9) << c.note << " on " << c.channel;
}

TEST (MtsClient, FilterQueryPicksTheChannelsVariant)
{
    const MtsClient client (stubLibrary());

    EXPECT_TRUE (client.shouldFilterNote (13, 0));
    EXPECT_FALSE (client.shouldFilterNote (14, 0));
    // Notes 13 and 14 swap their answers between channels 0 and 2, so a client that asked one
    // variant for both channels would fail.
    EXPECT_TRUE (client.shouldFilterNote (14, 2)); // multi-channel variant
    EXPECT_FALSE (client.shouldFilterNote (13, 2));
}

TEST (MtsClient, OutOfRangeNotesAndChannelsAreLimited)
{
    const MtsClient client (stubLibrary());
    // Notes are limited to 0..127 and channels to 0..15, so -3 on channel 99 reads as note 0 on
    // channel 15.
    EXPECT_NEAR (client.noteFrequency (500, 0), client.noteFrequency (127, 0), 1.0e-9);
    EXPECT_NEAR (client.noteFrequency (-3, 99), client.noteFrequency (0, 15), 1.0e-9);
}

TEST (MtsClient, RegistrationLastsAsLongAsTheProcessor)
{
    const auto before = registeredClients();
    {
        ORBDrumAudioProcessor processor (stubLibrary());
        EXPECT_EQ (registeredClients(), before + 1);

        // Its notes follow the tuning master.
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        // MIDI channel 1 plays voice index 0, and 432 Hz instead of 440 shows that the master's
        // table was used.
        EXPECT_NEAR (DrumEngineProbe::voice (processor.getEngine(), 0).getNoteFrequency(), 432.0, 1.0e-9);
    }
    EXPECT_EQ (registeredClients(), before);
}
