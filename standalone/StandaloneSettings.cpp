/*
 * Carries the transport's tempo and clock source to and from the standalone app's property set,
 * the clock source as one of two fixed words.
 */
#include "standalone/StandaloneSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace ORB
{
    namespace StandaloneSettings
    {
        namespace
        {
            // These words are what gets stored: with a changed spelling, restore() would no longer
            // recognise an earlier choice.
            constexpr auto internalName = "internal";
            constexpr auto midiClockName = "midiClock";
        }

        juce::PropertySet* find()
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                return holder->settings.get();

            return nullptr;
        }

        void restore (StandaloneTransport& transport, const juce::PropertySet& settings)
        {
            // setTempo() limits the stored number to the transport's range and ignores one that is
            // not finite.
            if (settings.containsKey (tempoKey.toString()))
                transport.setTempo (settings.getDoubleValue (tempoKey.toString(), StandaloneTransport::defaultTempo));

            // A missing key or an unknown word matches neither name, so the clock source stays as
            // it was.
            const auto source = settings.getValue (clockSourceKey.toString());
            if (source == internalName)
                transport.setClockSource (StandaloneTransport::ClockSource::internal);
            else if (source == midiClockName)
                transport.setClockSource (StandaloneTransport::ClockSource::midiClock);
        }

        void store (const StandaloneTransport& transport, juce::PropertySet& settings)
        {
            settings.setValue (tempoKey.toString(), transport.getTempo());
            settings.setValue (clockSourceKey.toString(),
                               transport.getClockSource() == StandaloneTransport::ClockSource::midiClock ? midiClockName : internalName);
        }
    }
}
