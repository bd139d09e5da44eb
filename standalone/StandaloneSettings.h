#pragma once

#include "standalone/StandaloneTransport.h"

namespace ORB
{
    /** The Standalone app's transport settings (tempo and clock source), kept among
        the app's own settings beside its audio device and window position: they belong
        to the app on this computer, not to a song, so the plug-in state never holds them.
    */
    namespace StandaloneSettings
    {
        /** The Standalone app's settings; nullptr in a plug-in, or in an app that keeps none. */
        juce::PropertySet* find();

        /** Sets the transport as the settings have it; what they lack keeps its value. */
        void restore (StandaloneTransport&, const juce::PropertySet&);

        void store (const StandaloneTransport&, juce::PropertySet&);

        inline const juce::Identifier tempoKey { "transportTempo" };
        inline const juce::Identifier clockSourceKey { "transportClockSource" };
    }
}
