#pragma once

#include "base/VoiceCharacterParameters.h"
#include "base/VoiceParameters.h"
#include "voice/DrumVoiceBase.h"
#include "voice/FMOperator.h"
#include "voice/VoiceCharacter.h"
#include "voice/VoiceEnvelope.h"

#include <array>
#include <atomic>

namespace ORB
{
    /** The two-operator FM drum voice.

        A hit reads the voice's eleven parameters once, combines them with the step's
        modulation amounts and then plays on its own: a pitch glide from Frequency
        Start to Frequency End, an amplitude envelope (5 ms attack, decay over
        2 x Release 2 seconds) and a modulation envelope (decay over 2 x Release 1
        seconds) that sets the FM depth, or, in the parallel algorithm, the level
        of the second operator.

        Whatever starts a hit (the knobs alone, a step or a held MIDI note), it
        sounds at ratio x the frequency asked for. The mixer applies the track's on/off
        fade; the voice knows nothing of it.

        After the operators, a hit may pass its VoiceCharacter (drive and filter)
        before its level and pan. Whether it does is decided at the trigger: with the
        filter off and no drive the hit renders exactly as it would without one, on
        the same code. A filtered hit rings on after its amplitude envelope has ended
        until its filter has fallen silent; only then is it finished.

        A MIDI note may bring its velocity (triggerNote): it scales the hit's level
        by velocityGain and its filter envelope amount by velocity / 127.

        A voice without a complete set of parameter sources, or one that has not been
        prepared, ignores triggers and stays silent. Without character sources it
        plays no filter and no drive.
    */
    class FMVoice final : public DrumVoiceBase
    {
    public:
        using ParameterSources = std::array<const std::atomic<float>*, (size_t) VoiceParams::count>;
        using CharacterSources = std::array<const std::atomic<float>*, (size_t) CharacterParams::count>;

        FMVoice() noexcept = default;
        ~FMVoice() override = default;

        /** Binds the plain values of the voice's parameters, in VoiceParam order.
            They are read once per hit, at the trigger. */
        void setParameterSources (const ParameterSources& newSources) noexcept;

        /** Binds the plain values of the filter and drive, in CharacterParam order.
            The mode is read at the trigger, the others at every run of samples. */
        void setCharacterSources (const CharacterSources& newSources) noexcept;

        void prepare (double sampleRate) noexcept override;
        void trigger (const StepModulation* step) noexcept override;

        /** A hit from a MIDI note of velocity 1..127 (the knobs alone, like
            trigger (nullptr)), at velocityGain (velocity) x the voice's level. */
        void triggerNote (int velocity) noexcept;

        /** The level a note of velocity 1..127 plays at: (velocity / 127)^2, so 127
            is full level, 64 about -12 dB and 32 about -24 dB. A square law follows
            how hard a pad is struck: soft strokes stay soft without vanishing. */
        static float velocityGain (int velocity) noexcept;

        /** True while the current hit passes its drive or filter. */
        bool hasCharacterStage() const noexcept { return hasCharacter; }
        const VoiceCharacter& getCharacter() const noexcept { return character; }

        /** Renders numSamples samples (none while finished, holding the last
            outputs) into left[i x stride] and right[i x stride]. */
        void renderRun (int numSamples, float* left, float* right, int stride) noexcept;

        /** The value the current hit plays for a parameter (frequencies in Hz as
            they drive the operators, i.e. half the frequency the voice sounds at
            with ratio 1). */
        float getPlayedValue (VoiceParam p) const noexcept { return played[(size_t) VoiceParams::index (p)]; }

        const FMOperator& getCarrier() const noexcept { return carrier; }
        const FMOperator& getModulator() const noexcept { return modulator; }
        double getSampleRate() const noexcept { return sampleRate; }

        /** Highest frequency a step's modulation leads to, before halving. */
        static constexpr double maxModulatedFrequency = VoiceParams::topFrequency;

    private:
        friend class VoiceBatchRenderer;
        friend class FMVoiceRun;

        bool canTrigger() const noexcept;
        void startHit (const StepModulation* step, float levelScale, float envelopeScale) noexcept;
        VoiceCharacter::Settings readCharacter() const noexcept;
        void renderCharacterRun (int numSamples, float* left, float* right, int stride) noexcept;

        ParameterSources sources {};
        bool hasAllSources = false;
        CharacterSources characterSources {};
        bool hasCharacterSources = false;
        double sampleRate = 0.0;

        FMOperator carrier, modulator;
        VoiceEnvelope amplitudeEnvelope, modulationEnvelope, pitchEnvelope;

        std::array<float, (size_t) VoiceParams::count> played {};

        // Per-hit settings that each sample reads.
        float frequencyStart = 0.0f, frequencyEnd = 0.0f;
        float leftGain = 0.0f, rightGain = 0.0f, outputGain = 0.0f;
        bool glides = false, parallel = false, hasFeedback = false;

        // The hit's drive and filter; operatorsDone once its envelopes have ended
        // and only the filter's ring is left.
        VoiceCharacter character;
        bool hasCharacter = false, operatorsDone = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FMVoice)
    };
}
