// Loads the built VST3 module through JUCE's VST3 hosting, as a host would.

#include "HostedPlugin.h"
#include "ModuleUnderTest.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    const juce::File module = moduleUnderTest();

    std::unique_ptr<juce::AudioPluginInstance> loadModule()
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
}

TEST (Vst3Module, ReportsItsIdentity)
{
    const auto types = HostedPlugin::scan (module);
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types.getFirst();
    EXPECT_EQ (d.name, "Sabro Kirune");
    EXPECT_EQ (d.manufacturerName, "ORB Co.");
    EXPECT_EQ (d.version, "1.2.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 14);
}

TEST (Vst3Module, HasNoInputAndSevenStereoOutputs)
{
    auto plugin = loadModule();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (plugin->getBus (false, i)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << i;

    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 6)->getName(), "Aux 6");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi()) << "an event output for the hits sent as MIDI";
}

TEST (Vst3Module, ExposesTheParametersInOrder)
{
    auto plugin = loadModule();
    ASSERT_NE (plugin, nullptr);

    const auto& params = plugin->getParameters();

    // The 97 parameters, then the wrapper's own (bypass, and program once there are programs).
    juce::StringArray names;
    for (auto* p : params)
        names.add (p->getName (100));

    ASSERT_GE (names.size(), 98);
    EXPECT_LE (names.size(), 99);
    const auto wrapperOwn = static_cast<int> (names.contains ("Bypass")) + static_cast<int> (names.contains ("Program"));
    EXPECT_EQ (names.size() - wrapperOwn, 97) << names.joinIntoString (", ");
    EXPECT_EQ (names[0], "Selected Pattern");
    EXPECT_EQ (names[1], "Voice 1 Toggle");
    EXPECT_EQ (names[5], "Voice 1 Start Frequency");
    EXPECT_EQ (names[14], "Track 1");
    EXPECT_EQ (names[96], "Track 6 Speed");
    EXPECT_TRUE (names.contains ("Bypass"));

    // Defaults as the host sees them (normalised).
    EXPECT_NEAR (params[5]->getDefaultValue(), 0.4021f, 1.0e-4f);       // 150 Hz
    EXPECT_NEAR (params[10]->getDefaultValue(), 0.4905f, 1.0e-4f);      // release 0.1
    EXPECT_NEAR (params[15]->getDefaultValue(), 7.0f / 15.0f, 1.0e-6f); // length 8
    EXPECT_NEAR (params[16]->getDefaultValue(), 6.0f / 9.0f, 1.0e-6f);  // speed 7
    EXPECT_EQ (params[1]->getDefaultValue(), 1.0f);                     // voice on
}

TEST (Vst3Module, OpensThePlugInWindowWithoutTheStandaloneTransport)
{
    auto plugin = loadModule();
    ASSERT_NE (plugin, nullptr);

    // The plug-in window keeps its 4:3 design; the Standalone app's strip would make it taller.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1069);
    EXPECT_EQ (editor->getHeight(), 802);
}
