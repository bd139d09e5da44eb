/*
 * Pins down the plugin's parameters as a host sees them: order, IDs, names, ranges, defaults and
 * step counts, then the curves between normalised and plain values. Tables of expected rows are
 * compared with a real processor's parameter list by index, so inserting or moving a parameter
 * fails the test. The curve tests take the frequency and release ranges directly, and one test
 * writes through the value tree state to see what the engine-side raw values become after limiting
 * and snapping.
 */
#include "plugin/ParameterLayout.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    // One table row shared by six voices: the # in both strings stands for the voice number, and
    // the values are in plain units, not normalised ones.
    struct Expected
    {
        const char* idSuffix;
        const char* nameSuffix;
        float minimum, maximum, defaultValue;
        int numSteps; // as the host sees it: 0x7fffffff for continuous
    };

    constexpr int continuous = 0x7fffffff;
    // Negative, so it can't be mistaken for a real step count; expectParameter then checks the
    // range's interval instead of getNumSteps().
    constexpr int stepped = -1; // float knob on a 0.01 grid

    // The sixteen parameters of voice/track n, in host order.
    const Expected perVoice[] = {
        { "VOICE# TOGGLE", "Voice # Toggle", 0.0f, 1.0f, 1.0f, 2 },
        { "VOICE# SOLO", "Voice # Solo", 0.0f, 1.0f, 0.0f, 2 },
        { "VOICE# LEVEL", "Voice # Level", 0.0f, 1.0f, 0.5f, stepped },
        { "VOICE# PAN", "Voice # Pan", 0.0f, 1.0f, 0.5f, stepped },
        { "VOICE# FREQUENCY START", "Voice # Start Frequency", 20.0f, 3001.0f, 150.0f, continuous },
        { "VOICE# FREQUENCY END", "Voice # End Frequency", 20.0f, 3001.0f, 150.0f, continuous },
        { "VOICE# RATIO", "Voice # Ratio", 0.0f, 1.0f, 0.0f, stepped },
        { "VOICE# WAVE", "Voice # Wave", 0.0f, 1.0f, 0.0f, stepped },
        { "VOICE# FEEDBACK", "Voice # Feedback", 0.0f, 1.0f, 0.0f, stepped },
        { "VOICE# RELEASE1", "Voice # Release 1", 0.0002f, 1.0f, 0.1f, continuous },
        { "VOICE# RELEASE2", "Voice # Release 2", 0.0002f, 1.0f, 0.1f, continuous },
        { "VOICE# SPEED", "Voice # Speed", 0.0f, 1.0f, 0.0f, stepped },
        { "VOICE# ALGO", "Voice # Algorithm", 0.0f, 1.0f, 0.0f, 2 },
        { "ACTIVE TRACK # MASK", "Track #", 0.0f, 65535.0f, 0.0f, 65536 },
        { "ACTIVE TRACK # LENGTH", "Track # Length", 1.0f, 16.0f, 8.0f, 16 },
        { "ACTIVE TRACK # SPEED", "Track # Speed", 1.0f, 10.0f, 7.0f, 10 },
    };

    // The five filter and drive parameters of voice n, in host order after the first 97.
    const Expected perVoiceCharacter[] = {
        { "VOICE# FILTER MODE", "Voice # Filter Mode", 0.0f, 3.0f, 0.0f, 4 },
        { "VOICE# FILTER CUTOFF", "Voice # Filter Cutoff", 20.0f, 20000.0f, 2000.0f, continuous },
        { "VOICE# FILTER RESONANCE", "Voice # Filter Resonance", 0.0f, 1.0f, 0.0f, stepped },
        { "VOICE# FILTER ENVELOPE", "Voice # Filter Envelope", -1.0f, 1.0f, 0.0f, stepped },
        { "VOICE# DRIVE", "Voice # Drive", 0.0f, 1.0f, 0.0f, stepped },
    };

    // The parameter must be a RangedAudioParameter, because the result of the cast is dereferenced
    // directly.
    juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* p)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (p);
    }
}

namespace
{
    /** defaultTolerance: the cutoff's 2 kHz is a hair off its curve's nearest value. */
    void expectParameter (juce::RangedAudioParameter& p, const Expected& e, int n, double defaultTolerance = 1.0e-4)
    {
        const auto number = juce::String (n);

        // With n = 3, "VOICE# PAN" becomes "VOICE3 PAN". Saved states and host automation find
        // parameters by ID, so these strings must stay as they are.
        EXPECT_EQ (p.getParameterID(), juce::String (e.idSuffix).replace ("#", number));
        EXPECT_EQ (p.getName (100), juce::String (e.nameSuffix).replace ("#", number));
        EXPECT_FLOAT_EQ (p.getNormalisableRange().start, e.minimum) << p.getParameterID();
        EXPECT_FLOAT_EQ (p.getNormalisableRange().end, e.maximum) << p.getParameterID();
        // getDefaultValue() is normalised, so it goes through the curve before the comparison; the
        // tolerance absorbs the rounding of that round trip.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), e.defaultValue, defaultTolerance) << p.getParameterID();
        if (e.numSteps == stepped)
            EXPECT_FLOAT_EQ (p.getNormalisableRange().interval, 0.01f) << p.getParameterID();
        else
            EXPECT_EQ (p.getNumSteps(), e.numSteps) << p.getParameterID();
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_EQ (p.getLabel(), juce::String());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // JUCE uses the version hint when ordering Audio Unit parameters, so changing it can
        // disturb existing automation.
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID&> (p).getVersionHint(), 1);
    }
}

TEST (ParameterLayout, NinetySevenParametersInHostOrder)
{
    ORBDrumAudioProcessor processor;
    const auto& params = processor.getParameters();
    // 97 is the pattern selector plus 6 x 16 voice and track parameters; five filter and drive
    // parameters a voice bring the total to 127.
    ASSERT_EQ (params.size(), 97 + 6 * CharacterParams::count);

    auto& pattern = ranged (params[0]);
    EXPECT_EQ (pattern.getParameterID(), "PATTERN");
    EXPECT_EQ (pattern.getName (100), "Selected Pattern");
    EXPECT_EQ (pattern.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (pattern.getNormalisableRange().end, 15.0f);
    EXPECT_EQ (pattern.getNumSteps(), 16);
    EXPECT_EQ (pattern.convertFrom0to1 (pattern.getDefaultValue()), 0.0f);

    for (int n = 1; n <= 6; ++n)
    {
        // Index 0 is the pattern, so voice 1 takes 1..16 and voice 6 takes 81..96.
        for (size_t k = 0; k < std::size (perVoice); ++k)
            expectParameter (ranged (params[1 + (n - 1) * 16 + (int) k]), perVoice[k], n);

        // The filter and drive come after all 97, voice by voice.
        for (size_t k = 0; k < std::size (perVoiceCharacter); ++k)
            expectParameter (ranged (params[97 + (n - 1) * CharacterParams::count + (int) k]), perVoiceCharacter[k], n, 1.0e-3);
    }

    // Literal IDs on both sides of the boundary at 97 check the index arithmetic independently of
    // the tables.
    EXPECT_EQ (ranged (params[96]).getParameterID(), "ACTIVE TRACK 6 SPEED");
    EXPECT_EQ (ranged (params[97]).getParameterID(), "VOICE1 FILTER MODE");
    EXPECT_EQ (ranged (params.getLast()).getParameterID(), "VOICE6 DRIVE");
}

TEST (ParameterLayout, FrequencyCurveIsAnExponentialSweep)
{
    const auto range = ParameterLayout::frequencyRange();

    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 3001.0f, 0.01f);
    // Halfway along an exponential sweep lies the geometric mean of its ends: sqrt(20 x 3001) is
    // about 245 Hz, far below the arithmetic middle of about 1510 Hz.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 20.0 * std::sqrt (3001.0 / 20.0), 0.01);
    // ln(150 / 20) / ln(3001 / 20) = 2.0149 / 5.0110 = 0.4021.
    EXPECT_NEAR (range.convertTo0to1 (150.0f), 0.4021f, 1.0e-4f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5000.0f), 3001.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (1.0f), 20.0f);

    // The tolerance grows with the frequency: 0.0002 Hz at 20 Hz, about 0.03 Hz at 3001 Hz.
    for (const auto hz : { 20.0f, 55.5f, 150.0f, 1234.5f, 3001.0f })
        EXPECT_NEAR (range.convertFrom0to1 (range.convertTo0to1 (hz)), hz, hz * 1.0e-5f);
}

TEST (ParameterLayout, ReleaseCurveBottomsOutAboveItsDeclaredMinimum)
{
    const auto range = ParameterLayout::releaseRange();

    // The range declares 0.0002 as its start, but the curve's lowest output is about 0.0109, so a
    // plain value below that can't be reached by the knob.
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 0.010894869f, 1.0e-8f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 1.0f);
    EXPECT_NEAR (range.convertTo0to1 (0.1f), 0.4905f, 1.0e-4f);
    // The declared minimum lies below the curve's floor and is limited to position 0 instead of
    // giving a negative one.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.0002f), 0.0f);
}

TEST (ParameterLayout, PlainValuesReadBackThroughTheCurves)
{
    ORBDrumAudioProcessor processor;
    auto& apvts = processor.getValueTreeState();

    struct Case
    {
        const char* id;
        float plainIn, plainOut, tolerance;
    };
    // The rows cover the ways a plain value can change on its way in: raised to the curve's floor
    // (0.0002), limited to the range (70000 to 65535, length 0 to 1) or snapped to the 0.01 grid
    // (0.333 to 0.33). The others must come back as they went in.
    for (const auto c : { Case { "VOICE1 RELEASE1", 0.0002f, 0.010894869f, 1.0e-8f },
                          Case { "VOICE1 RELEASE2", 0.5f, 0.5f, 1.0e-6f },
                          Case { "VOICE1 FREQUENCY START", 245.0f, 245.0f, 1.0e-3f },
                          Case { "ACTIVE TRACK 1 MASK", 65535.0f, 65535.0f, 0.0f },
                          Case { "ACTIVE TRACK 1 MASK", 70000.0f, 65535.0f, 0.0f },
                          Case { "ACTIVE TRACK 1 LENGTH", 0.0f, 1.0f, 0.0f },
                          Case { "VOICE1 LEVEL", 0.333f, 0.33f, 1.0e-6f } })
    {
        auto* p = apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        // The setter takes a normalised value while the raw value is read in plain units, so each
        // case passes through the curve in both directions.
        p->setValueNotifyingHost (p->convertTo0to1 (c.plainIn));
        EXPECT_NEAR (apvts.getRawParameterValue (c.id)->load(), c.plainOut, c.tolerance) << c.id << " <- " << c.plainIn;
    }

    auto* release = apvts.getParameter ("VOICE1 RELEASE1");
    // Position 0 set directly must land on the same floor as the plain 0.0002 did above.
    release->setValueNotifyingHost (0.0f);
    EXPECT_NEAR (apvts.getRawParameterValue ("VOICE1 RELEASE1")->load(), 0.010894869f, 1.0e-8f);
}

TEST (ParameterLayout, CurvedValuesSurviveASaveAndRestoreUnchanged)
{
    // A plain value the curve produced must map back onto itself, or every
    // save and restore of a project would nudge the knob.
    for (const auto& range : { ParameterLayout::frequencyRange(), ParameterLayout::releaseRange() })
    {
        for (int i = 0; i <= 10000; ++i)
        {
            // Starts from a knob position because only values the curve can produce have to map
            // onto themselves; a release of 0.0002 would come back as about 0.0109.
            const auto plain = range.convertFrom0to1 ((float) i / 10000.0f);
            // Compared exactly, since even a tiny error could build up over repeated saves. The
            // normalised value in between may round differently, as long as the plain value is the
            // same.
            ASSERT_EQ (range.convertFrom0to1 (range.convertTo0to1 (plain)), plain) << i;
        }
    }
}
