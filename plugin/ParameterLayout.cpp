#include "plugin/ParameterLayout.h"
#include "base/ParameterIds.h"
#include "base/PlainValueParameter.h"
#include "base/RawValueParameter.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ORB
{
    namespace ParameterLayout
    {
        namespace
        {
            /** The float closest to start (start itself, then up to three steps either way)
                that satisfies the predicate, if any. */
            template <typename Predicate>
            std::optional<float> nearestFloatWhere (float start, Predicate&& predicate)
            {
                // The two cursors move outwards one representable float at a time, the upper one
                // tried first, so at most seven candidates are tested, start included.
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

            auto curve = [=] (float normalised) {
                const auto n = juce::jlimit (0.0f, 1.0f, normalised);
                return juce::jlimit (start, end, powf (base, logStart + n * logSpan));
            };

            auto fromNormalised = [=] (float, float, float normalised) { return curve (normalised); };

            auto toNormalised = [=] (float, float, float value) {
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
                return normalised.value_or (estimate); // not a value of the curve: the plain estimate will do
            };

            auto snap = [=] (float, float, float value) { return juce::jlimit (start, end, value); };

            return { start, end, std::move (fromNormalised), std::move (toNormalised), std::move (snap) };
        }

        juce::NormalisableRange<float> knobRange (const VoiceParams::Range& r)
        {
            // A curve base of zero or less marks a linear knob, and only that kind uses the
            // interval.
            if (r.curveBase > 0.0f)
                return logarithmicRange (r.start, r.end, r.curveBase);

            return { r.start, r.end, r.interval };
        }

        juce::NormalisableRange<float> frequencyRange() { return knobRange (VoiceParams::Ranges::frequency); }
        juce::NormalisableRange<float> releaseRange() { return knobRange (VoiceParams::Ranges::release); }

        namespace
        {
            juce::ParameterID id (const juce::String& identifier)
            {
                return { identifier, ParameterIds::version };
            }

            template <typename Info>
            std::unique_ptr<juce::RangedAudioParameter> voiceParameter (int n, const Info& info)
            {
                const auto identifier = id (ParameterIds::voice (n, info.idSuffix));
                const auto name = "Voice " + juce::String (n) + info.displaySuffix;
                const auto& r = info.range;

                // The voices read the raw value these publish, which a value set on the
                // audio thread (a learned MIDI controller) reaches at once.
                if (r.isInteger)
                    return std::make_unique<RawValueParameter<juce::AudioParameterInt>> (identifier, name, (int) r.start, (int) r.end, (int) info.defaultValue);

                return std::make_unique<RawValueParameter<juce::AudioParameterFloat>> (identifier, name, knobRange (r), info.defaultValue);
            }

            // The parameters the TrackSequencers read publish their plain values (see PlainValueParameter).
            std::unique_ptr<juce::RangedAudioParameter> voiceSwitch (int n, const Sequencer::Switch& s)
            {
                return std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (nullptr, id (ParameterIds::voice (n, s.idSuffix)),
                                                                                        "Voice " + juce::String (n) + s.displaySuffix, s.defaultValue);
            }

            std::unique_ptr<juce::RangedAudioParameter> trackSetting (int n, const Sequencer::TrackSetting& s)
            {
                return std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (nullptr, id (ParameterIds::track (n, s.idSuffix)),
                                                                                       "Track " + juce::String (n) + s.displaySuffix,
                                                                                       s.minimum, s.maximum, s.defaultValue);
            }

            void addVoiceAndTrack (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int n)
            {
                // The order of these calls sets the order of the parameters in the layout:
                // switches first, then the knobs in hostOrder, then the track settings.
                layout.add (voiceSwitch (n, Sequencer::toggle), voiceSwitch (n, Sequencer::solo));

                for (const auto p : VoiceParams::hostOrder)
                    layout.add (voiceParameter (n, VoiceParams::info (p)));

                layout.add (trackSetting (n, Sequencer::mask), trackSetting (n, Sequencer::length), trackSetting (n, Sequencer::speed));
            }
        }

        juce::AudioProcessorValueTreeState::ParameterLayout create()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (nullptr, id (ParameterIds::pattern), "Selected Pattern",
                                                                                        0, Sequencer::numPatterns - 1, 0));

            for (int n = 1; n <= Sequencer::numTracks; ++n)
                addVoiceAndTrack (layout, n);

            // Added later, so after everything a host has already seen.
            for (int n = 1; n <= Sequencer::numTracks; ++n)
                for (const auto& info : CharacterParams::table)
                    layout.add (voiceParameter (n, info));

            return layout;
        }
    }
}
