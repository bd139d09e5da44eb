// Choke groups: a hit on a voice of a group fades out every other sounding voice of
// that group over DrumEngine::chokeFadeSeconds, after which that voice is silent.

#include "support/DrumEngineProbe.h"
#include "support/EngineRig.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace ORB;
using ORB::EngineTest::EngineRig;

namespace
{
    constexpr int closedHat = 2, openHat = 3; // voices 3 and 4, 0-based

    juce::MidiMessage hitOn (int voice) { return juce::MidiMessage::noteOn (voice + 1, 60, (juce::uint8) 100); }

    /** An open hat that rings for seconds, so the choke is what ends it. */
    void ringLong (EngineRig& rig, int voice)
    {
        rig.setKnob (voice, VoiceParam::release2, 1.0f);
        rig.setKnob (voice, VoiceParam::release1, 1.0f);
    }

    /** The first sample from which a bus stays exactly 0 to its end, or its size. */
    int silentFrom (const std::vector<float>& bus)
    {
        auto i = (int) bus.size();
        while (i > 0 && bus[(size_t) i - 1] == 0.0f)
            --i;
        return i;
    }
}

TEST (ChokeGroups, AHitFadesTheOtherVoicesOfItsGroupOverFiveMillisecondsThenSilencesThem)
{
    struct Case
    {
        double sampleRate;
        int fadeSamples;
        int blockSize;
    };

    for (const auto& c : { Case { 44100.0, 220, 512 }, Case { 48000.0, 240, 64 }, Case { 96000.0, 480, 2048 } })
    {
        SCOPED_TRACE (c.sampleRate);
        const auto chokeAt = (int) (c.sampleRate * 0.1);
        const auto length = (int) (c.sampleRate * 0.5);
        const std::vector<EngineRig::TimedMessage> midi { { 0, hitOn (openHat) }, { chokeAt, hitOn (closedHat) } };

        EngineRig unchoked;
        ringLong (unchoked, openHat);
        unchoked.render (length, c.blockSize, midi, c.sampleRate);

        EngineRig choked;
        ringLong (choked, openHat);
        choked.settings.chokeGroups[closedHat].store (2.0f);
        choked.settings.chokeGroups[openHat].store (2.0f);
        choked.render (length, c.blockSize, midi, c.sampleRate);

        ASSERT_EQ (DrumEngineProbe::chokeFadeSamples (choked.engine), c.fadeSamples);

        const auto& before = unchoked.voiceBus (openHat);
        const auto& after = choked.voiceBus (openHat);
        ASSERT_GT (silentFrom (before), length - 1) << "without the choke the open hat rings to the end";

        // Untouched up to the closed hat's hit, then scaled down by a linear fade
        // whose last sample is 0, then silent for good.
        for (int i = 0; i < chokeAt; ++i)
            ASSERT_EQ (after[(size_t) i], before[(size_t) i]) << i;

        for (int i = 0; i < c.fadeSamples; ++i)
        {
            const auto gain = (float) (c.fadeSamples - 1 - i) / (float) c.fadeSamples;
            const auto expected = before[(size_t) (chokeAt + i)] * gain;
            ASSERT_NEAR (after[(size_t) (chokeAt + i)], expected, 1.0e-6f + std::abs (expected) * 1.0e-6f) << i;
        }

        EXPECT_EQ (silentFrom (after), chokeAt + c.fadeSamples - 1);
        EXPECT_TRUE (DrumEngineProbe::voice (choked.engine, openHat).isFinished()) << "the choked voice stops, it is not only muted";

        // The closed hat itself is not touched by its own choke.
        EXPECT_EQ (choked.voiceBus (closedHat), unchoked.voiceBus (closedHat));
    }
}

TEST (ChokeGroups, OnlyTheHitsGroupIsCutAndHitsOnOneSampleAllSound)
{
    struct Case
    {
        const char* what;
        float closedGroup, openGroup;
        int closedHitAt; // the open hat is hit at sample 0
        bool openHatCut;
    };

    const Case cases[] {
        { "no groups", 0.0f, 0.0f, 4800, false },
        { "different groups", 1.0f, 2.0f, 4800, false },
        { "only the hitting voice in a group", 1.0f, 0.0f, 4800, false },
        { "only the ringing voice in a group", 0.0f, 1.0f, 4800, false },
        { "same group", 3.0f, 3.0f, 4800, true },
        { "same group, hit on the same sample", 1.0f, 1.0f, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineRig rig;
        ringLong (rig, openHat);
        ringLong (rig, closedHat);
        rig.settings.chokeGroups[closedHat].store (c.closedGroup);
        rig.settings.chokeGroups[openHat].store (c.openGroup);
        rig.render (24000, 512, { { 0, hitOn (openHat) }, { c.closedHitAt, hitOn (closedHat) } });

        EXPECT_EQ (silentFrom (rig.voiceBus (openHat)) < 24000, c.openHatCut);
        EXPECT_EQ (silentFrom (rig.voiceBus (closedHat)), 24000) << "the hitting voice rings on";
    }
}

TEST (ChokeGroups, StepsChokeLikeNotesAndAChokedVoiceHitAgainPlaysAtFullLevel)
{
    // The open hat on steps 1 and 9, the closed hat on step 5 (x4 at 120 BPM: a step is
    // 6000 samples); the open hat's second hit sounds as its first did.
    EngineRig rig;
    ringLong (rig, openHat);
    rig.tracks[openHat].mask.store ((float) (1 | (1 << 8)));
    rig.tracks[closedHat].mask.store ((float) (1 << 4));
    rig.settings.chokeGroups[closedHat].store (1.0f);
    rig.settings.chokeGroups[openHat].store (1.0f);
    rig.render (60000, 256);

    EngineRig unchoked;
    ringLong (unchoked, openHat);
    unchoked.tracks[openHat].mask.store (rig.tracks[openHat].mask.load());
    unchoked.tracks[closedHat].mask.store (rig.tracks[closedHat].mask.load());
    unchoked.render (60000, 256);

    const auto& bus = rig.voiceBus (openHat);
    const auto fade = DrumEngineProbe::chokeFadeSamples (rig.engine);

    // Cut within a fade after step 5's window and silent until step 9.
    EXPECT_NE (bus[24000 - 1], 0.0f);
    for (int i = 24000 + 24 + fade; i < 48000 - 24; ++i)
        ASSERT_EQ (bus[(size_t) i], 0.0f) << i;

    // Step 9 plays as it does where nothing choked the voice before.
    auto hit = 48000 - 24;
    while (hit < 60000 && bus[(size_t) hit] == 0.0f)
        ++hit;

    ASSERT_LT (hit, 48000 + 24);
    for (int i = hit; i < 60000; ++i)
        ASSERT_EQ (bus[(size_t) i], unchoked.voiceBus (openHat)[(size_t) i]) << i;
}

TEST (ChokeGroups, AreSavedWithTheKitOnlyWhenSetAndEachChoiceIsOneUndoStep)
{
    using namespace TestHost;

    ORBDrumAudioProcessor p;
    const auto defaults = saveState (p);
    const auto& settings = p.getSettings();
    auto& edits = p.getEdits();
    const auto choose = [&] (int voice, int group) {
        auto& setting = settings.getChokeGroupSetting (voice);
        edits.setValue (ModelValue::host (setting), setting.convertTo0to1 ((float) group));
    };

    choose (closedHat, 1);
    choose (openHat, 1);
    choose (5, 3);
    EXPECT_EQ (edits.getHistory().getUndoName(), "Voice 6 Choke Group");

    const auto saved = saveState (p);
    const auto miscData = juce::ValueTree::readFromData (saved.getData(), saved.getSize()).getChildWithName ("miscData");
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (miscData.hasProperty ("chokeGroup" + juce::String (v + 1)), v == closedHat || v == openHat || v == 5) << v;
    EXPECT_EQ ((int) miscData["chokeGroup4"], 1);
    EXPECT_EQ ((int) miscData["chokeGroup6"], 3);

    ORBDrumAudioProcessor restored;
    restoreState (restored, saved);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (restored.getSettings().getChokeGroup (v), v == 5 ? 3 : (v == closedHat || v == openHat ? 1 : 0)) << v;

    // A state without them (every older state) has no groups; a damaged value reads as none.
    auto damaged = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    damaged.getChildWithName ("miscData").setProperty ("chokeGroup6", 7, nullptr);
    damaged.getChildWithName ("miscData").setProperty ("chokeGroup4", "loud", nullptr);
    juce::MemoryOutputStream stream;
    damaged.writeToStream (stream);
    restoreState (restored, stream.getMemoryBlock());
    EXPECT_EQ (restored.getSettings().getChokeGroup (5), 0);
    EXPECT_EQ (restored.getSettings().getChokeGroup (openHat), 0);
    EXPECT_EQ (restored.getSettings().getChokeGroup (closedHat), 1);

    restoreState (restored, defaults);
    EXPECT_EQ (restored.getSettings().getChokeGroup (closedHat), 0);

    // Three choices, three steps back to a state saved as it always was.
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE (edits.undo()) << step;
    EXPECT_TRUE (saveState (p) == defaults);
}
