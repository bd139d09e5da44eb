/*
 * Holds four sequencer settings as parameters and moves them to and from properties of the saved
 * node. Edits go through the parameter objects, while the getters and write take their answers
 * from the plain values those parameters were constructed with. Reading sets the parameters and
 * notifies the host, so listeners hear of a restored state.
 */
#include "patterns/SequencerSettings.h"
#include "base/PlainValueParameter.h"

namespace ORB
{
    namespace
    {
        const juce::Identifier channelProperty { "midiPatternChannel" };
        const juce::Identifier changeProperty { "midiPatternChange" };
        const juce::Identifier exportProperty { "midiExportNotes" };
        const juce::Identifier tuningProperty { "midiNoteTuning" };

        constexpr const char* atOnce = "now";
        constexpr const char* generalMidi = "gm";
        constexpr const char* voiceTuning = "voice";

        // Channels 7 to 16 make 10 choices. Choice 0 is off, so the parameter runs from 0 to 10.
        constexpr int numChannelChoices = SequencerSettings::lastPatternChannel - SequencerSettings::firstPatternChannel + 1;

        juce::ParameterID id (const char* identifier)
        {
            return { identifier, 1 };
        }
    }

    // Each parameter receives the address of a field in values. That member is declared before the
    // parameters, so it is constructed first and destroyed last; the order of declaration must
    // stay that way.
    SequencerSettings::SequencerSettings()
        : patternChannel (std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (&values.patternChannelChoice, id ("midiPatternChannel"),
                                                                                          "Pattern changes from MIDI", 0, numChannelChoices, 0)),
          changeAtOnce (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.changeAtOnce, id ("midiPatternChange"),
                                                                                         "Pattern changes at once", false)),
          generalMidiExport (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.generalMidiDrums, id ("midiExportNotes"),
                                                                                              "Export General MIDI drums", false)),
          ownTuning (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.ownTuning, id ("midiNoteTuning"),
                                                                                      "MIDI notes keep the voice's tuning", false))
    {
    }

    SequencerSettings::~SequencerSettings() = default;

    int SequencerSettings::getPatternChannel() const noexcept
    {
        return values.patternChannel();
    }

    bool SequencerSettings::changesAtOnce() const noexcept
    {
        return values.changesAtOnce();
    }

    bool SequencerSettings::exportsGeneralMidiDrums() const noexcept
    {
        return values.exportsGeneralMidiDrums();
    }

    bool SequencerSettings::notesKeepOwnTuning() const noexcept
    {
        return values.notesKeepOwnTuning();
    }

    float SequencerSettings::normalisedChannel (int channel) const noexcept
    {
        // Channel 7 becomes choice 1 and channel 16 choice 10, which normalise to 0.1 and 1.0.
        // Anything outside the range, such as channel 3 or 0, becomes choice 0, which is off.
        const auto choice = juce::isPositiveAndNotGreaterThan (channel - firstPatternChannel, numChannelChoices - 1)
                                ? channel - firstPatternChannel + 1 : 0;
        return patternChannel->convertTo0to1 ((float) choice);
    }

    void SequencerSettings::write (juce::ValueTree& miscData) const
    {
        // The channel number itself is saved, not the choice index. Here and below, a setting at
        // its default has its property removed, since the StateStore writes into the same node at
        // each save and an old entry would otherwise return on the next restore.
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
        // A stored number outside 7..16 also ends up as off, through normalisedChannel.
        const auto channel = miscData.hasProperty (channelProperty) ? (int) miscData[channelProperty] : 0;
        patternChannel->setValueNotifyingHost (normalisedChannel (channel));
        // An absent property converts to an empty string, which differs from the keyword, so the
        // setting goes back to its default. The same holds for any unknown word, and for the two
        // settings below.
        changeAtOnce->setValueNotifyingHost (miscData[changeProperty].toString() == atOnce ? 1.0f : 0.0f);
        generalMidiExport->setValueNotifyingHost (miscData[exportProperty].toString() == generalMidi ? 1.0f : 0.0f);
        ownTuning->setValueNotifyingHost (miscData[tuningProperty].toString() == voiceTuning ? 1.0f : 0.0f);
    }
}
