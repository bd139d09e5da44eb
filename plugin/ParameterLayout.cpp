#include "plugin/ParameterLayout.h"
#include "plugin/ParameterIds.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ParameterLayout
{
    namespace
    {
        /** The float closest to start (start itself, then up to three steps either way)
            that satisfies the predicate, if any. */
        template <typename Predicate>
        std::optional<float> nearestFloatWhere (float start, Predicate&& predicate)
        {
            auto below = start, above = start;

            if (predicate (start))
                return start;

            for (int i = 0; i < 3; ++i)
            {
                above = std::nextafter (above, std::numeric_limits<float>::max());
                if (predicate (above))
                    return above;

                below = std::nextafter (below, std::numeric_limits<float>::lowest());
                if (predicate (below))
                    return below;
            }

            return std::nullopt;
        }
    }

    juce::NormalisableRange<float> logarithmicRange (float start, float end, float base)
    {
        // Single precision throughout: saved projects hold the values this curve produced.
        const float logStart = std::log (start);
        const float logSpan = std::log (end) - std::log (start);
        const float logBase = std::log (base);

        auto curve = [=] (float normalised)
        {
            const auto n = juce::jlimit (0.0f, 1.0f, normalised);
            return juce::jlimit (start, end, powf (base, logStart + n * logSpan));
        };

        auto fromNormalised = [=] (float, float, float normalised) { return curve (normalised); };

        auto toNormalised = [=] (float, float, float value)
        {
            const auto v = juce::jlimit (start, end, value);
            const auto estimate = (std::log (v) / logBase - logStart) / logSpan;

            // The curve is evaluated in single precision, so it is not exactly
            // invertible: the estimate above can map a knob value onto a neighbour of
            // itself, and every save and restore would nudge the knob. So the inverse is
            // searched for exactly: first the exponent e whose power gives v, then the
            // normalised value whose exponent rounds to e.
            const auto approximateExponent = (float) (std::log ((double) v) / std::log ((double) base));
            const auto exponent = nearestFloatWhere (approximateExponent, [&] (float e) { return powf (base, e) == v; })
                                      .value_or (approximateExponent);

            const auto approximate = (float) (((double) exponent - (double) logStart) / (double) logSpan);
            const auto normalised = nearestFloatWhere (approximate, [&] (float n) { return n >= 0.0f && n <= 1.0f && curve (n) == v; });
            return normalised.value_or (estimate);   // not a value of the curve: the plain estimate will do
        };

        auto snap = [=] (float, float, float value) { return juce::jlimit (start, end, value); };

        return { start, end, std::move (fromNormalised), std::move (toNormalised), std::move (snap) };
    }

    juce::NormalisableRange<float> frequencyRange()
    {
        return logarithmicRange (20.0f, 3001.0f, juce::MathConstants<float>::euler);
    }

    juce::NormalisableRange<float> releaseRange()
    {
        return logarithmicRange (0.0002f, 1.0f, 1.7f);
    }

    namespace
    {
        juce::ParameterID id (const juce::String& identifier)
        {
            return { identifier, ParameterIds::version };
        }

        std::unique_ptr<juce::AudioParameterFloat> linearKnob (const juce::String& identifier, const juce::String& name, float defaultValue)
        {
            return std::make_unique<juce::AudioParameterFloat> (id (identifier), name,
                                                                juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                                defaultValue);
        }

        void addVoiceAndTrack (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int n)
        {
            using namespace ParameterIds;
            const auto voiceName = "Voice " + juce::String (n);
            const auto trackName = "Track " + juce::String (n);
            auto voiceId = [n] (const char* suffix) { return ParameterIds::voice (n, suffix); };

            layout.add (std::make_unique<juce::AudioParameterBool> (id (voiceId (Suffix::toggle)), voiceName + " Toggle", true),
                        std::make_unique<juce::AudioParameterBool> (id (voiceId (Suffix::solo)), voiceName + " Solo", false),
                        linearKnob (voiceId (" LEVEL"), voiceName + " Level", 0.5f),
                        linearKnob (voiceId (" PAN"), voiceName + " Pan", 0.5f),
                        std::make_unique<juce::AudioParameterFloat> (id (voiceId (" FREQUENCY START")), voiceName + " Start Frequency", frequencyRange(), 150.0f),
                        std::make_unique<juce::AudioParameterFloat> (id (voiceId (" FREQUENCY END")), voiceName + " End Frequency", frequencyRange(), 150.0f),
                        linearKnob (voiceId (" RATIO"), voiceName + " Ratio", 0.0f),
                        linearKnob (voiceId (" WAVE"), voiceName + " Wave", 0.0f),
                        linearKnob (voiceId (" FEEDBACK"), voiceName + " Feedback", 0.0f),
                        std::make_unique<juce::AudioParameterFloat> (id (voiceId (" RELEASE1")), voiceName + " Release 1", releaseRange(), 0.1f),
                        std::make_unique<juce::AudioParameterFloat> (id (voiceId (" RELEASE2")), voiceName + " Release 2", releaseRange(), 0.1f),
                        linearKnob (voiceId (" SPEED"), voiceName + " Speed", 0.0f),
                        std::make_unique<juce::AudioParameterInt> (id (voiceId (" ALGO")), voiceName + " Algorithm", 0, 1, 0),
                        std::make_unique<juce::AudioParameterInt> (id (track (n, Suffix::mask)), trackName, 0, 65535, 0),
                        std::make_unique<juce::AudioParameterInt> (id (track (n, Suffix::length)), trackName + " Length", 1, 16, 8),
                        std::make_unique<juce::AudioParameterInt> (id (track (n, Suffix::speed)), trackName + " Speed", 1, 10, 7));
        }
    }

    juce::AudioProcessorValueTreeState::ParameterLayout create()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterInt> (id (ParameterIds::pattern), "Selected Pattern", 0, 15, 0));

        for (int n = 1; n <= ParameterIds::numVoices; ++n)
            addVoiceAndTrack (layout, n);

        return layout;
    }
}
