// One hit of a voice as a WAV file for a sampler: the voice as its knobs program it,
// until it has rung out, 24-bit at the sample rate asked for.

#include "base/ParameterIds.h"
#include "plugin/OneShot.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

using namespace ORB;

TEST (OneShot, TheWavFileIsTheVoicesOwnRenderOfOneHitAt24Bits)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (13);
    ScopedTemporaryFolder folder;

    for (const auto& [voice, rate] : { std::pair { 0, 48000.0 }, std::pair { 2, 44100.0 }, std::pair { 5, 96000.0 } })
    {
        SCOPED_TRACE ("voice " + std::to_string (voice + 1) + " at " + std::to_string (rate));

        // The voice's own render: a fresh voice on the knobs' values, triggered once.
        FMVoice reference;
        FMVoice::ParameterSources sources {};
        for (int k = 0; k < VoiceParams::count; ++k)
            sources[(size_t) k] = p.getValueTreeState().getRawParameterValue (ParameterIds::voice (voice + 1, static_cast<VoiceParam> (k)));
        reference.setParameterSources (sources);
        reference.prepare (rate);
        reference.trigger (nullptr);

        std::vector<float> left, right;
        while (! reference.isFinished())
        {
            float l = 0.0f, r = 0.0f;
            reference.renderRun (1, &l, &r, 1);
            left.push_back (l);
            right.push_back (r);
        }
        while (! left.empty() && left.back() == 0.0f && right.back() == 0.0f)
        {
            left.pop_back();
            right.pop_back();
        }
        ASSERT_GT (left.size(), 100u);

        const auto file = folder.getRoot().getChildFile ("voice.wav");
        ASSERT_TRUE (OneShot::write (p, voice, rate, file).wasOk());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, rate);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 2u);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) left.size());

        juce::AudioBuffer<float> read (2, (int) left.size());
        reader->read (&read, 0, read.getNumSamples(), 0, true, true);

        // Equal to the render within a step or two of 24 bits; the hit's end is its last sound.
        for (int i = 0; i < read.getNumSamples(); ++i)
        {
            ASSERT_NEAR (read.getSample (0, i), left[(size_t) i], 2.0f / 8388608.0f) << i;
            ASSERT_NEAR (read.getSample (1, i), right[(size_t) i], 2.0f / 8388608.0f) << i;
        }
    }
}

TEST (OneShot, AHitIsTheKnobsAloneWhateverTheVoicesSwitchesAndNotesSay)
{
    // Muted, soloed elsewhere, with a MIDI note held: the one-shot is the programmed hit.
    ORBDrumAudioProcessor p;
    const auto before = OneShot::render (p, 3, 48000.0);

    TestHost::setPlain (p, "VOICE4 TOGGLE", 0.0f);
    TestHost::setPlain (p, "VOICE1 SOLO", 1.0f);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (4, 90, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);

    const auto after = OneShot::render (p, 3, 48000.0);
    ASSERT_EQ (after.getNumSamples(), before.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < after.getNumSamples(); ++i)
            ASSERT_EQ (after.getSample (channel, i), before.getSample (channel, i));

    EXPECT_EQ (OneShot::sampleRateOf (p), 48000.0) << "before the host gives a rate";
    p.setRateAndBufferSizeDetails (88200.0, 256);
    p.prepareToPlay (88200.0, 256);
    EXPECT_EQ (OneShot::sampleRateOf (p), 88200.0);
}
