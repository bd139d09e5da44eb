#include "patterns/SequencerSettings.h"
#include "base/PlainValueParameter.h"

namespace
{
    const juce::Identifier channelProperty { "midiPatternChannel" };
    const juce::Identifier changeProperty { "midiPatternChange" };
    const juce::Identifier exportProperty { "midiExportNotes" };
    const juce::Identifier tuningProperty { "midiNoteTuning" };

    constexpr const char* atOnce = "now";
    constexpr const char* generalMidi = "gm";
    constexpr const char* voiceTuning = "voice";

    constexpr int numChannelChoices = SequencerSettings::lastPatternChannel - SequencerSettings::firstPatternChannel + 1;

    juce::ParameterID id (const char* identifier)
    {
        return { identifier, 1 };
    }
}

SequencerSettings::SequencerSettings()
    : patternChannel (std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (&channelValue, id ("midiPatternChannel"),
                                                                                      "Pattern changes from MIDI", 0, numChannelChoices, 0)),
      changeAtOnce (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&atOnceValue, id ("midiPatternChange"),
                                                                                     "Pattern changes at once", false)),
      generalMidiExport (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&generalMidiValue, id ("midiExportNotes"),
                                                                                          "Export General MIDI drums", false)),
      ownTuning (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&ownTuningValue, id ("midiNoteTuning"),
                                                                                  "MIDI notes keep the voice's tuning", false))
{
}

SequencerSettings::~SequencerSettings() = default;

int SequencerSettings::getPatternChannel() const noexcept
{
    const auto choice = (int) channelValue.load (std::memory_order_relaxed);
    return choice > 0 ? firstPatternChannel + choice - 1 : 0;
}

bool SequencerSettings::changesAtOnce() const noexcept
{
    return atOnceValue.load (std::memory_order_relaxed) != 0.0f;
}

bool SequencerSettings::exportsGeneralMidiDrums() const noexcept
{
    return generalMidiValue.load (std::memory_order_relaxed) != 0.0f;
}

bool SequencerSettings::notesKeepOwnTuning() const noexcept
{
    return ownTuningValue.load (std::memory_order_relaxed) != 0.0f;
}

float SequencerSettings::normalisedChannel (int channel) const noexcept
{
    const auto choice = juce::isPositiveAndNotGreaterThan (channel - firstPatternChannel, numChannelChoices - 1)
                            ? channel - firstPatternChannel + 1 : 0;
    return patternChannel->convertTo0to1 ((float) choice);
}

void SequencerSettings::write (juce::ValueTree& miscData) const
{
    if (const auto channel = getPatternChannel(); channel > 0)
        miscData.setProperty (channelProperty, channel, nullptr);
    else
        miscData.removeProperty (channelProperty, nullptr);

    if (changesAtOnce())
        miscData.setProperty (changeProperty, atOnce, nullptr);
    else
        miscData.removeProperty (changeProperty, nullptr);

    if (exportsGeneralMidiDrums())
        miscData.setProperty (exportProperty, generalMidi, nullptr);
    else
        miscData.removeProperty (exportProperty, nullptr);

    if (notesKeepOwnTuning())
        miscData.setProperty (tuningProperty, voiceTuning, nullptr);
    else
        miscData.removeProperty (tuningProperty, nullptr);
}

void SequencerSettings::read (const juce::ValueTree& miscData)
{
    const auto channel = miscData.hasProperty (channelProperty) ? (int) miscData[channelProperty] : 0;
    patternChannel->setValueNotifyingHost (normalisedChannel (channel));
    changeAtOnce->setValueNotifyingHost (miscData[changeProperty].toString() == atOnce ? 1.0f : 0.0f);
    generalMidiExport->setValueNotifyingHost (miscData[exportProperty].toString() == generalMidi ? 1.0f : 0.0f);
    ownTuning->setValueNotifyingHost (miscData[tuningProperty].toString() == voiceTuning ? 1.0f : 0.0f);
}
