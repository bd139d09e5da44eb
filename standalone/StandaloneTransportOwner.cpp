#include "standalone/StandaloneTransportOwner.h"
#include "plugin/PluginProcessor.h"
#include "standalone/StandaloneSettings.h"
#include "standalone/TransportStrip.h"

namespace ORB
{
    StandaloneTransportOwner::StandaloneTransportOwner()
    {
        // Each plug-in window gets a strip on the transport, and its processor plays at
        // the transport (the processor is made anew when the app resets its state, and
        // its window with it).
        EditorFooter::setMaker ([this] (ORBDrumAudioProcessor& processor, juce::LookAndFeel& controlLook) {
            processor.setOwnSongPosition (&transport);
            return std::make_unique<TransportStrip> (transport, StandaloneSettings::find(), controlLook);
        });
    }

    StandaloneTransportOwner::~StandaloneTransportOwner()
    {
        EditorFooter::setMaker ({});
    }
}
