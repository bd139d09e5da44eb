/*
 * Holds each sequencer setting as a parameter object bound to one field of a shared plain-value
 * struct, and converts the set to and from properties of a state node. Edits and restores go
 * through the parameters, while the getters and the save path look at the plain fields, so both
 * sides meet in that struct. Saving turns values into channel numbers, short words and group
 * numbers; restoring turns those back into normalised values. StateStore calls both directions
 * with its lock and the pattern mirror held, and restores the settings after the patterns.
 */
#include "patterns/SequencerSettings.h"
#include "base/PlainValueParameter.h"

namespace ORB
{
    namespace
    {
        // These names are part of the saved format, shared by write() and read(). Renaming one
        // makes existing states load that setting at its default.
        const juce::Identifier channelProperty { "midiPatternChannel" };
        const juce::Identifier changeProperty { "midiPatternChange" };
        const juce::Identifier exportProperty { "midiExportNotes" };
        const juce::Identifier tuningProperty { "midiNoteTuning" };
        const juce::Identifier velocityProperty { "midiNoteVelocity" };
        const juce::Identifier voiceNotesProperty { "midiVoiceNotes" };
        const juce::Identifier sendHitsProperty { "midiSendHits" };

        // Takes a 0-based voice and gives a 1-based name: voice 0 is stored under "chokeGroup1".
        juce::Identifier chokeGroupProperty (int voice)
        {
            return "chokeGroup" + juce::String (voice + 1);
        }

        // The words stored for settings away from their default. read() compares them exactly,
        // case included, so a changed word would no longer be recognised in states already saved.
        constexpr const char* atOnce = "now";
        constexpr const char* generalMidi = "gm";
        constexpr const char* voiceTuning = "voice";
        constexpr const char* velocityLevel = "level";
        constexpr const char* sendingHits = "on";

        // Channels 7 to 16 make 16 - 7 + 1 = 10 choices. Off is not counted, so the parameter runs
        // from 0 to 10.
        constexpr int numChannelChoices = SequencerSettings::lastPatternChannel - SequencerSettings::firstPatternChannel + 1;

        // The 1 is JUCE's version hint for the parameter ID, not part of the identifier text.
        juce::ParameterID id (const char* identifier)
        {
            return { identifier, 1 };
        }
    }

    // Every parameter is given the address of its field in values, which must therefore outlive
    // it. The header declares values before the pointers, so it is built first and destroyed last;
    // keep that order.
    SequencerSettings::SequencerSettings()
        : patternChannel (std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (&values.patternChannelChoice, id ("midiPatternChannel"),
                                                                                          "Pattern changes from MIDI", 0, numChannelChoices, 0)),
          changeAtOnce (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.changeAtOnce, id ("midiPatternChange"),
                                                                                         "Pattern changes at once", false)),
          generalMidiExport (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.generalMidiDrums, id ("midiExportNotes"),
                                                                                              "Export General MIDI drums", false)),
          ownTuning (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.ownTuning, id ("midiNoteTuning"),
                                                                                      "MIDI notes keep the voice's tuning", false)),
          velocity (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.noteVelocity, id ("midiNoteVelocity"),
                                                                                     "MIDI note velocity sets the level", false)),
          generalMidiVoices (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.generalMidiVoices, id ("midiVoiceNotes"),
                                                                                              "Play voices from General MIDI drums", false)),
          sendHits (std::make_unique<PlainValueParameter<juce::AudioParameterBool>> (&values.sendHits, id ("midiSendHits"),
                                                                                     "Send hits as MIDI", false))
    {
        // The parameter ID ("voice1ChokeGroup") and the saved property ("chokeGroup1") are
        // different names for the same setting.
        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            const auto name = "Voice " + juce::String (v + 1) + " Choke Group";
            chokeGroups[(size_t) v] = std::make_unique<PlainValueParameter<juce::AudioParameterInt>> (
                &values.chokeGroups[(size_t) v], juce::ParameterID { "voice" + juce::String (v + 1) + "ChokeGroup", 1 }, name,
                0, SequencerSettingValues::numChokeGroups, 0);
        }
    }

    SequencerSettings::~SequencerSettings() = default;

    int SequencerSettings::getPatternChannel() const noexcept
    {
        // The field behind this holds the choice index 0..10; the values struct turns it into a
        // channel number, which is also what write() stores.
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
        // Channel 7 gives 0 + 1 = 1 and channel 16 gives 9 + 1 = 10. Channel 0 gives -7, which
        // fails the range test and becomes 0, off, as does any other channel outside 7..16.
        const auto choice = juce::isPositiveAndNotGreaterThan (channel - firstPatternChannel, numChannelChoices - 1)
                                ? channel - firstPatternChannel + 1
                                : 0;
        // The range is 0..10, so channel 10, choice 4, becomes 0.4.
        return patternChannel->convertTo0to1 ((float) choice);
    }

    // StateStore passes the same tree from one save to the next, so a setting back at its default
    // must have its property removed; otherwise the value of an earlier save would stay and return
    // on restore. The null undo manager keeps these writes out of the undo history.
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

        if (voicesPlayFromGeneralMidiDrums())
            miscData.setProperty (voiceNotesProperty, generalMidi, nullptr);
        else
            miscData.removeProperty (voiceNotesProperty, nullptr);

        if (notesKeepOwnTuning())
            miscData.setProperty (tuningProperty, voiceTuning, nullptr);
        else
            miscData.removeProperty (tuningProperty, nullptr);

        if (notesFollowVelocity())
            miscData.setProperty (velocityProperty, velocityLevel, nullptr);
        else
            miscData.removeProperty (velocityProperty, nullptr);
        if (sendsHitsAsMidi())
            miscData.setProperty (sendHitsProperty, sendingHits, nullptr);
        else
            miscData.removeProperty (sendHitsProperty, nullptr);

        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            if (const auto group = getChokeGroup (v); group > 0)
                miscData.setProperty (chokeGroupProperty (v), group, nullptr);
            else
                miscData.removeProperty (chokeGroupProperty (v), nullptr);
        }
    }

    // Sets every parameter, even where the node has no property for it, so nothing of the previous
    // state's settings survives a restore.
    void SequencerSettings::read (const juce::ValueTree& miscData)
    {
        const auto channel = miscData.hasProperty (channelProperty) ? (int) miscData[channelProperty] : 0;
        patternChannel->setValueNotifyingHost (normalisedChannel (channel));
        // A missing property reads as an empty string, which matches none of the words, so the
        // setting goes to false. An unknown word does the same.
        changeAtOnce->setValueNotifyingHost (miscData[changeProperty].toString() == atOnce ? 1.0f : 0.0f);
        generalMidiExport->setValueNotifyingHost (miscData[exportProperty].toString() == generalMidi ? 1.0f : 0.0f);
        ownTuning->setValueNotifyingHost (miscData[tuningProperty].toString() == voiceTuning ? 1.0f : 0.0f);
        velocity->setValueNotifyingHost (miscData[velocityProperty].toString() == velocityLevel ? 1.0f : 0.0f);
        generalMidiVoices->setValueNotifyingHost (miscData[voiceNotesProperty].toString() == generalMidi ? 1.0f : 0.0f);
        sendHits->setValueNotifyingHost (miscData[sendHitsProperty].toString() == sendingHits ? 1.0f : 0.0f);

        // A group out of range (a damaged or later state) reads as none.
        for (int v = 0; v < Sequencer::numTracks; ++v)
        {
            const auto& stored = miscData[chokeGroupProperty (v)];
            // Only numeric types count here: a group stored as the text "2" reads as 0, none.
            const auto number = stored.isInt() || stored.isInt64() || stored.isDouble() ? (double) stored : 0.0;
            // The range is tested on the double, before the cast, because converting a huge value
            // to int would be undefined. NaN fails both comparisons and gives 0. A fraction within
            // range is cut: 2.7 becomes 2, while 3.5 is above 3 and becomes 0.
            const auto group = number >= 1.0 && number <= SequencerSettingValues::numChokeGroups ? (int) number : 0;
            auto& setting = *chokeGroups[(size_t) v];
            // The parameter takes a normalised value, so group 2 of 0..3 is set as about 0.667.
            setting.setValueNotifyingHost (setting.convertTo0to1 ((float) group));
        }
    }
}
