#include "voice/VoiceCharacter.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        constexpr double lowestCutoff = 20.0;
        constexpr double topCutoff = 20000.0;

        /** The glide's time constant: short enough to follow a knob, long enough not to click. */
        constexpr double glideSeconds = 0.005;

        /** One step of a one-pole glide; it lands on the target once it is within a
            hair of it, so a settled value costs no more arithmetic. */
        bool glide (double& value, double target, double step) noexcept
        {
            if (value == target)
                return false;

            // In double precision: in single, the last steps towards a cutoff around
            // 13 octaves (8 kHz) round to nothing and the glide stalls short of it.
            value += step * (target - value);

            if (std::abs (target - value) < 1.0e-6)
                value = target;

            return true;
        }

        StateVariableFilter::Response responseOf (CharacterParams::FilterMode mode) noexcept
        {
            switch (mode)
            {
                case CharacterParams::FilterMode::bandPass: return StateVariableFilter::Response::bandPass;
                case CharacterParams::FilterMode::highPass: return StateVariableFilter::Response::highPass;
                case CharacterParams::FilterMode::off:
                case CharacterParams::FilterMode::lowPass: break;
            }

            return StateVariableFilter::Response::lowPass;
        }
    }

    double VoiceCharacter::dampingFor (float r) noexcept
    {
        // Linear in the damping: the ring grows slowly over most of the knob and
        // steeply near its end, where Q climbs towards 25.
        return 2.0 - (2.0 - smallestDamping) * (double) std::clamp (r, 0.0f, 1.0f);
    }

    void VoiceCharacter::prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
        highestCutoff = std::min (topCutoff, 0.45 * sampleRate);
        smoothing = 1.0 - std::exp (-1.0 / (glideSeconds * sampleRate));
        filter.reset();
    }

    void VoiceCharacter::start (const Settings& s, float newEnvelopeScale) noexcept
    {
        filtered = s.mode != CharacterParams::FilterMode::off;
        envelopeScale = newEnvelopeScale;
        filter.setResponse (responseOf (s.mode));
        filter.reset();

        follow (s);
        cutoffOctaves = targetCutoffOctaves;
        resonance = targetResonance;
        envelopeAmount = targetEnvelopeAmount;
        drive = targetDrive;
        saturator.setDrive ((float) drive);

        // Forces the first sample to work out its coefficients.
        cutoffInUse = 0.0;
        dampingInUse = 0.0;
    }

    void VoiceCharacter::follow (const Settings& s) noexcept
    {
        targetCutoffOctaves = std::log2 (std::clamp ((double) s.cutoff, lowestCutoff, topCutoff));
        targetResonance = std::clamp ((double) s.resonance, 0.0, 1.0);
        targetEnvelopeAmount = std::clamp ((double) s.envelopeAmount, -1.0, 1.0) * envelopeScale;
        targetDrive = std::clamp ((double) s.drive, 0.0, 1.0);
    }

    void VoiceCharacter::updateFilter (float envelope) noexcept
    {
        glide (cutoffOctaves, targetCutoffOctaves, smoothing);
        glide (resonance, targetResonance, smoothing);
        glide (envelopeAmount, targetEnvelopeAmount, smoothing);

        const auto octaves = cutoffOctaves + envelopeAmount * (double) (CharacterParams::envelopeOctaves * envelope);
        const auto cutoff = std::clamp (std::exp2 (octaves), lowestCutoff, highestCutoff);
        const auto damping = dampingFor ((float) resonance);

        // The tangent is the costly part; a cutoff that stands still keeps its coefficients.
        if (cutoff != cutoffInUse || damping != dampingInUse)
        {
            cutoffInUse = cutoff;
            dampingInUse = damping;
            filter.setCoefficients (StateVariableFilter::gainFor (cutoff, sampleRate), damping);
        }
    }

    float VoiceCharacter::process (float input, float envelope) noexcept
    {
        if (glide (drive, targetDrive, smoothing))
            saturator.setDrive ((float) drive);

        const auto driven = drive > 0.0 ? saturator.process (input) : input;

        if (! filtered)
            return driven;

        updateFilter (envelope);
        return (float) filter.process ((double) driven);
    }
}
