// The voices' filter, drive and note velocity through the whole processor: the
// rendering paths, the saved state and the MIDI setting.

#include "support/ProcessorRunner.h"
#include "base/ParameterIds.h"
#include "voice/FMVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

using namespace ORB;
using namespace TestHost;

namespace
{
    constexpr int blankSlate = 3;

    // Plain parameter values for one voice, filled by position in the tests, so the order of the
    // fields matters.
    struct Shape
    {
        float mode, cutoff, resonance, envelope, drive;
    };

    // Takes the voice number counted from one: voice 3 is read back below as VOICE3. It writes all
    // five values, so nothing of an earlier shape is left behind.
    void shapeVoice (ORBDrumAudioProcessor& p, int voice, const Shape& s)
    {
        setPlain (p, ParameterIds::voice (voice, CharacterParam::filterMode), s.mode);
        setPlain (p, ParameterIds::voice (voice, CharacterParam::cutoff), s.cutoff);
        setPlain (p, ParameterIds::voice (voice, CharacterParam::resonance), s.resonance);
        setPlain (p, ParameterIds::voice (voice, CharacterParam::envelopeAmount), s.envelope);
        setPlain (p, ParameterIds::voice (voice, CharacterParam::drive), s.drive);
    }

    // An empty buffer gives 0, because the divisor is held at 1 or more.
    double rms (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (auto v : x)
            sum += (double) v * v;
        return std::sqrt (sum / (double) std::max<size_t> (1, x.size()));
    }

    // Note 60 on channels 1 to 6, staggered at samples 10, 20 and so on up to 60. Velocity should
    // be 1 to 127, since MIDI reads a note-on at velocity 0 as a note-off.
    juce::MidiBuffer notesOnEveryVoice (int velocity)
    {
        juce::MidiBuffer midi;
        for (int channel = 1; channel <= 6; ++channel)
            midi.addEvent (juce::MidiMessage::noteOn (channel, 60, (juce::uint8) velocity), 10 * channel);
        return midi;
    }
}

TEST (VoiceCharacterInTheProcessor, ShapedVoicesSoundTheSameOnEveryPath)
{
    // What is available depends on the machine. With a single path the comparison loop at the end
    // has nothing to compare, and only the check against the unshaped kit is left.
    std::vector<VoiceBatchRenderer::Path> paths;
    std::copy_if (std::begin (VoiceBatchRenderer::allPaths), std::end (VoiceBatchRenderer::allPaths), std::back_inserter (paths),
                  [] (auto path) { return VoiceBatchRenderer::isAvailable (path); });
    ASSERT_GE (paths.size(), 1u);

    // All six shaped, and two of six shaped: the others then still go in the slots.
    const std::vector<int> shapedSets[] { { 1, 2, 3, 4, 5, 6 }, { 2, 5 } };
    // Handed out in turn by position in the set: with all six voices, voice 5 gets the first shape
    // again and voice 6 the second; with { 2, 5 } only the first two are used. The last one has
    // mode 0, so it tests drive with the filter mode at its default.
    const Shape shapes[] { { 1, 600, 0.9f, 0.7f, 0.8f }, { 2, 1500, 0.5f, -0.3f, 0.0f }, { 3, 4000, 1.0f, 0.2f, 0.4f }, { 0, 2000, 0, 0, 1.0f } };

    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto& shaped : shapedSets)
        {
            std::vector<std::array<std::vector<float>, 14>> recordings;
            std::vector<float> unshaped;

            for (auto path : paths)
            {
                for (const bool shape : { true, false })
                {
                    // One unshaped render for each rate and set is enough, so it is made on the
                    // first path and skipped on the others.
                    if (! shape && ! unshaped.empty())
                        continue;

                    // A new processor for each render, so no ringing filter or voice state carries
                    // over from one path to the next.
                    ORBDrumAudioProcessor p (DrumEngine::Options { path, 5 });
                    p.setCurrentProgram (13);

                    if (shape)
                        for (size_t i = 0; i < shaped.size(); ++i)
                            shapeVoice (p, shaped[i], shapes[i % std::size (shapes)]);

                    ProcessorRunner run (p, rate, 480);
                    run.play (200);

                    if (! shape)
                    {
                        unshaped = run.channel (0);
                        continue;
                    }

                    std::array<std::vector<float>, 14> channels;
                    for (int ch = 0; ch < 14; ++ch)
                        channels[(size_t) ch] = run.channel (ch);
                    // One entry per path, in the order of paths: the failure message below relies
                    // on recordings[n] belonging to paths[n].
                    recordings.push_back (channels);
                }
            }

            // The stage ran: the shaped kit is not the plain one.
            EXPECT_NE (recordings[0][0], unshaped);

            // The first path is the reference, and the match is exact, so even a rounding
            // difference fails. Comparing inside EXPECT_TRUE keeps the samples out of the message.
            for (size_t n = 1; n < recordings.size(); ++n)
                for (size_t ch = 0; ch < 14; ++ch)
                    EXPECT_TRUE (recordings[n][ch] == recordings[0][ch])
                        << "path " << (int) paths[n] << ", channel " << ch << ", rate " << rate << ", voices shaped " << shaped.size();
        }
    }
}

TEST (VoiceCharacterInTheProcessor, AStateHoldsTheShapeOnlyWhereItIsSet)
{
    ORBDrumAudioProcessor p;
    runBlock (p);
    const auto plainState = saveState (p);

    const Shape shape { 3, 440.0f, 0.75f, -0.5f, 0.33f };
    shapeVoice (p, 3, shape);
    const auto shapedState = saveState (p);
    EXPECT_NE (shapedState, plainState);

    ORBDrumAudioProcessor restored;
    restoreState (restored, shapedState);
    EXPECT_EQ (plain (restored, "VOICE3 FILTER MODE"), shape.mode);
    // Near 440 a float's step is about 0.00003, so this allows some 33 steps where EXPECT_FLOAT_EQ
    // allows 4.
    EXPECT_NEAR (plain (restored, "VOICE3 FILTER CUTOFF"), shape.cutoff, 1.0e-3f);
    EXPECT_FLOAT_EQ (plain (restored, "VOICE3 FILTER RESONANCE"), shape.resonance);
    EXPECT_FLOAT_EQ (plain (restored, "VOICE3 FILTER ENVELOPE"), shape.envelope);
    EXPECT_FLOAT_EQ (plain (restored, "VOICE3 DRIVE"), shape.drive);
    // A neighbour that was never shaped must not pick up voice 3's values.
    EXPECT_EQ (plain (restored, "VOICE2 FILTER MODE"), 0.0f);
    EXPECT_EQ (saveState (restored), shapedState) << "saved again, the same bytes";

    // Back at the defaults, the state is the one without any shape, byte for byte;
    // and an old state (without the nodes) brings every shape back to its default.
    shapeVoice (p, 3, { 0, 2000.0f, 0, 0, 0 });
    EXPECT_EQ (saveState (p), plainState);

    // This processor still holds mode 3 and drive 0.33 from the first load, so the zeros can only
    // come from loading a state that lacks them.
    restoreState (restored, plainState);
    EXPECT_EQ (plain (restored, "VOICE3 FILTER MODE"), 0.0f);
    EXPECT_EQ (plain (restored, "VOICE3 DRIVE"), 0.0f);
    EXPECT_EQ (saveState (restored), plainState);
}

TEST (VoiceCharacterInTheProcessor, NoteVelocitySetsTheLevelOnlyWhenTheSettingIsOn)
{
    auto render = [] (int velocity, bool followVelocity) {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (blankSlate);
        runBlock (p);
        if (followVelocity)
            p.getEdits().setValue (ModelValue::host (p.getSettings().getVelocitySetting()), 1.0f);

        ProcessorRunner run (p);
        // The ratios below need a render whose sound comes from the notes alone.
        run.playHead.playing = false;
        run.play (8, notesOnEveryVoice (velocity));
        return run.channel (0);
    };

    const auto full = render (127, false);
    // Silence would make the equality checks pass for nothing and put a zero under the ratios.
    ASSERT_GT (rms (full), 1.0e-3);

    // Off (the default), every note plays at the voice's level; on, 127 is that level
    // and a softer note is the same hit scaled by the curve.
    EXPECT_EQ (render (30, false), full);
    EXPECT_EQ (render (127, true), full);

    for (const auto velocity : { 100, 64, 20 })
    {
        const auto soft = render (velocity, true);
        // All six notes share one velocity, so the whole mix scales by one gain and the RMS ratio
        // is that gain: for 64, (64 / 127) squared, about 0.254.
        EXPECT_NEAR (rms (soft) / rms (full), FMVoice::velocityGain (velocity), 1.0e-4) << velocity;
    }

    // The setting is saved only when it is on.
    ORBDrumAudioProcessor p;
    const auto plainState = saveState (p);
    p.getEdits().setValue (ModelValue::host (p.getSettings().getVelocitySetting()), 1.0f);
    ORBDrumAudioProcessor restored;
    restoreState (restored, saveState (p));
    EXPECT_TRUE (restored.getSettings().notesFollowVelocity());
    // The setting was changed through the edits, so one undo takes it back, and the saved bytes
    // must then show no trace of it.
    p.getEdits().undo();
    EXPECT_EQ (saveState (p), plainState);
}
