/*
 * Builds the plugin's processor, without preparing it or rendering a block, and checks what it
 * tells a host: its name and capabilities, the buses it starts with and the layouts it accepts.
 * Each test makes its own processor, so no state passes between them. The layout test varies a
 * layout from stereoLayout one bus at a time, so a failed case points to a single rule.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ORB;

using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
    // One main output plus auxBuses more, all stereo, and no input bus: 6 gives the seven outputs
    // the processor starts with.
    Layout stereoLayout (int auxBuses)
    {
        Layout layout;
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        for (int i = 0; i < auxBuses; ++i)
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
        return layout;
    }
}

TEST (ProcessorShell, IdentityAndCapabilities)
{
    ORBDrumAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Sabro Kirune");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi()) << "the hits go out as MIDI when asked to";
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorShell, SevenStereoOutputsAndNoInput)
{
    ORBDrumAudioProcessor processor;

    EXPECT_EQ (processor.getBusCount (true), 0);
    // Fatal, because the loop below dereferences the bus at each index up to 6.
    ASSERT_EQ (processor.getBusCount (false), 7);

    const juce::StringArray names { "Output", "Aux 1", "Aux 2", "Aux 3", "Aux 4", "Aux 5", "Aux 6" };
    for (int i = 0; i < 7; ++i)
    {
        auto* bus = processor.getBus (false, i);
        EXPECT_EQ (bus->getName(), names[i]);
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
        EXPECT_FALSE (processor.canAddBus (false));
        EXPECT_FALSE (processor.canRemoveBus (false));
    }
    // Seven buses of two channels each.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 14);
}

TEST (ProcessorShell, BusLayoutRules)
{
    ORBDrumAudioProcessor processor;

    struct Case
    {
        const char* what;
        Layout layout;
        bool accepted;
    };
    std::vector<Case> cases;

    cases.push_back ({ "main and six stereo aux", stereoLayout (6), true });
    cases.push_back ({ "five aux buses", stereoLayout (5), false });
    cases.push_back ({ "seven aux buses", stereoLayout (7), false });

    auto mono = stereoLayout (6);
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    cases.push_back ({ "mono main", mono, false });

    auto monoAux = stereoLayout (6);
    // Output 0 is the main bus, so index 3 is the third aux.
    monoAux.outputBuses.getReference (3) = juce::AudioChannelSet::mono();
    cases.push_back ({ "one mono aux", monoAux, false });

    auto disabledAux = stereoLayout (6);
    disabledAux.outputBuses.getReference (6) = juce::AudioChannelSet::disabled();
    cases.push_back ({ "one disabled aux", disabledAux, false });

    auto withInput = stereoLayout (6);
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    cases.push_back ({ "stereo input", withInput, false });

    auto disabledInput = stereoLayout (6);
    // A disabled bus has no channels, so the layout still brings no input signal and is accepted,
    // whereas a disabled aux output above is refused.
    disabledInput.inputBuses.add (juce::AudioChannelSet::disabled());
    cases.push_back ({ "disabled input", disabledInput, true });

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.what;
}
