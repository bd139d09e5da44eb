/*
 * Moves normalised parameter values between the plug-in's parameters and value trees. The voice
 * operations all go through soundParameters, whose result runs parallel to VoiceParams::hostOrder,
 * so index i means the same parameter in both. Pattern operations are handed on to the model.
 * Nothing here records undo steps.
 */
#include "patterns/Clipboards.h"
#include "patterns/StateIds.h"
#include "base/ParameterIds.h"

namespace ORB
{
    namespace
    {
        /** A voice parameter's property: its identifier suffix without the blank. */
        juce::Identifier clipboardName (VoiceParam p)
        {
            // Skips the suffix's first character, so " LEVEL" becomes "LEVEL".
            return VoiceParams::info (p).idSuffix + 1;
        }

        void setAndNotify (juce::RangedAudioParameter& parameter, float normalisedValue)
        {
            parameter.setValue (normalisedValue);
            parameter.sendValueChangedMessageToListeners (normalisedValue);
        }
    }

    Clipboards::Clipboards (juce::AudioProcessorValueTreeState& p, PatternModel& m)
        : parameters (p), model (m)
    {
    }

    std::vector<juce::RangedAudioParameter*> Clipboards::soundParameters (int voice) const
    {
        std::vector<juce::RangedAudioParameter*> result;
        // Voices are 0-based here but 1-based in parameter identifiers. The callers dereference
        // every entry, so each parameter in hostOrder has to exist in the parameter tree.
        for (const auto p : VoiceParams::hostOrder)
            result.push_back (parameters.getParameter (ParameterIds::voice (voice + 1, p)));
        return result;
    }

    void Clipboards::copyVoiceToClipboard (int voice, juce::ValueTree& clipboard) const
    {
        const auto sound = soundParameters (voice);
        for (size_t i = 0; i < sound.size(); ++i)
            clipboard.setProperty (clipboardName (VoiceParams::hostOrder[i]), (double) sound[i]->getValue(), nullptr);
    }

    void Clipboards::pasteVoiceFromClipboard (int voice, const juce::ValueTree& clipboard)
    {
        const auto sound = soundParameters (voice);
        // An invalid clipboard has no properties, so pasting it would set every parameter to 0;
        // hasVoice() tells whether there is anything to paste.
        for (size_t i = 0; i < sound.size(); ++i)
            setAndNotify (*sound[i], (float) static_cast<double> (clipboard.getProperty (clipboardName (VoiceParams::hostOrder[i]), 0.0)));
    }

    void Clipboards::resetVoice (int voice)
    {
        for (auto* parameter : soundParameters (voice))
            setAndNotify (*parameter, parameter->getDefaultValue());
    }

    void Clipboards::copyVoice (int voice)
    {
        // The tree has to be made before the copy, as an invalid one can't hold properties.
        voiceClipboard = juce::ValueTree (StateIds::clipboard);
        copyVoiceToClipboard (voice, voiceClipboard);
    }

    void Clipboards::pasteVoice (int voice)
    {
        pasteVoiceFromClipboard (voice, voiceClipboard);
    }

    void Clipboards::copyPattern (int pattern)
    {
        patternClipboard = juce::ValueTree (StateIds::clipboard);
        model.copyPatternToClipboard (pattern, patternClipboard);
    }

    void Clipboards::pastePattern (int pattern)
    {
        model.pastePattern (pattern, patternClipboard);
    }
}
