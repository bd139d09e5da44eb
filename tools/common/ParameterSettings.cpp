/*
 * Collects the --set options and later turns them into parameter changes. take stores each
 * well-formed setting or keeps the first syntax error, and apply resolves the stored settings
 * against a processor. apply does not look at the syntax error, so a caller has to ask problem()
 * as well.
 */
#include "ParameterSettings.h"

namespace ORB
{
    bool ParameterSettings::take (const OptionReader::Option& given)
    {
        if (given.name != option)
            return false;

        // Splitting at the last "=" lets an identifier contain one: "A=B=3" gives "A=B" and "3".
        const auto identifier = given.value.upToLastOccurrenceOf ("=", false, false).trim();
        const auto number = given.value.fromLastOccurrenceOf ("=", false, false).trim();

        if (! given.value.contains ("=") || identifier.isEmpty() || number.isEmpty() || ! number.containsOnly ("0123456789.-+eE"))
        {
            if (syntaxProblem.isEmpty())
                syntaxProblem = juce::String (option) + " needs ID=VALUE (a host parameter and its plain value), not \"" + given.value + "\"";
        }
        else
        {
            settings.push_back ({ identifier, number.getFloatValue() });
        }

        // A malformed value still counts as taken, since the option itself was recognised.
        return true;
    }

    juce::String ParameterSettings::apply (juce::AudioProcessor& processor) const
    {
        // Pointers and values wait here until every setting has passed, so a bad second one leaves
        // the first unapplied.
        std::vector<std::pair<juce::RangedAudioParameter*, float>> found;

        for (const auto& s : settings)
        {
            juce::RangedAudioParameter* parameter = nullptr;
            for (auto* each : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (each); ranged != nullptr && ranged->getParameterID() == s.identifier)
                    parameter = ranged;

            if (parameter == nullptr)
                return juce::String (option) + ": the plug-in has no parameter \"" + s.identifier + "\"";

            const auto& range = parameter->getNormalisableRange();
            if (s.value < range.start || s.value > range.end)
                return juce::String (option) + ": " + s.identifier + " takes " + juce::String (range.start) + ".." + juce::String (range.end)
                       + ", not " + juce::String (s.value);

            found.emplace_back (parameter, s.value);
        }

        // The host call wants 0..1: on a linear range of 0..200, 50 becomes 0.25.
        for (const auto& [parameter, value] : found)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        return {};
    }
}
