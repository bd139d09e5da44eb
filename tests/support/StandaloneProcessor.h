#pragma once

// A processor as the Standalone app sets one up, without the app's window.

#include "plugin/PluginProcessor.h"
#include "standalone/StandaloneTransport.h"

#include <memory>

namespace ORB
{
    /** The processor with the app's own transport handed in, as the app's window hands
        in its own (the transport outlives every block the processor plays). */
    class StandaloneProcessor final : public ORBDrumAudioProcessor
    {
    public:
        StandaloneProcessor() { setOwnSongPosition (&transport); }
        ~StandaloneProcessor() override { setOwnSongPosition (nullptr); }

        StandaloneTransport& getStandaloneTransport() noexcept { return transport; }

        /** Made for the Standalone app's wrapper, as its window makes it. */
        static std::unique_ptr<StandaloneProcessor> make()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            auto processor = std::make_unique<StandaloneProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return processor;
        }

    private:
        StandaloneTransport transport;
    };
}
