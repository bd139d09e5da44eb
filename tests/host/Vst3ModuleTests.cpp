// Loads the built VST3 module through JUCE's VST3 hosting, as a host would.

#include "HostedPlugin.h"
#include "ModuleUnderTest.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    // Resolved once, during static initialisation, and shared by the tests below, which scan or
    // load this same module.
    const juce::File module = moduleUnderTest();

    // A failed load is recorded with EXPECT because gtest's ASSERT macros return void and cannot
    // be used here. The pointer may therefore be null, and callers must assert on it before using
    // it.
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
    // Stops here on any other count, since an empty list has no first entry to dereference below.
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types.getFirst();
    EXPECT_EQ (d.name, "Sabro Kirune");
    EXPECT_EQ (d.manufacturerName, "ORB Co.");
    EXPECT_EQ (d.version, "1.2.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    // Seven stereo buses of two channels each.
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

    // The 97 parameters, the 30 of the voices' filters and drives, then the wrapper's
    // own (bypass, and program once there are programs).
    juce::StringArray names;
    for (auto* p : params)
        names.add (p->getName (100));

    constexpr int ownParameters = 97 + 30;
    ASSERT_GE (names.size(), ownParameters + 1);
    EXPECT_LE (names.size(), ownParameters + 2);
    const auto wrapperOwn = static_cast<int> (names.contains ("Bypass")) + static_cast<int> (names.contains ("Program"));
    EXPECT_EQ (names.size() - wrapperOwn, ownParameters) << names.joinIntoString (", ");
    EXPECT_EQ (names[0], "Selected Pattern");
    EXPECT_EQ (names[1], "Voice 1 Toggle");
    EXPECT_EQ (names[5], "Voice 1 Start Frequency");
    EXPECT_EQ (names[14], "Track 1");
    EXPECT_EQ (names[96], "Track 6 Speed");
    EXPECT_EQ (names[97], "Voice 1 Filter Mode");
    EXPECT_EQ (names[98], "Voice 1 Filter Cutoff");
    EXPECT_EQ (names[101], "Voice 1 Drive");
    EXPECT_EQ (names[126], "Voice 6 Drive");

    // The new ranges as the host sees them: four modes, Off first; the cutoff's
    // 2 kHz default on its 20 Hz..20 kHz exponential sweep; the envelope centred.
    EXPECT_EQ (params[97]->getText (0.0f, 100), "0");
    EXPECT_EQ (params[97]->getText (1.0f, 100), "3");
    EXPECT_EQ (params[97]->getDefaultValue(), 0.0f);
    EXPECT_NEAR (params[98]->getDefaultValue(), std::log (100.0) / std::log (1000.0), 1.0e-4);
    EXPECT_NEAR (params[100]->getDefaultValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (params[101]->getDefaultValue(), 0.0f);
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
    // Declared before the editor so that it is destroyed after it; a processor must outlive its
    // editor.
    auto plugin = loadModule();
    ASSERT_NE (plugin, nullptr);

    // The plug-in window keeps its 4:3 design; the Standalone app's strip would make it taller.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // 802 * 4 / 3 is 1069.33, hence 1069 whole pixels.
    EXPECT_EQ (editor->getWidth(), 1069);
    EXPECT_EQ (editor->getHeight(), 802);
}
