#pragma once

#include "base/VoiceCharacterParameters.h"
#include "voice/Saturator.h"
#include "voice/StateVariableFilter.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** What shapes a voice after its two operators: drive, then the filter.

        The drive comes first so that the filter tames the harmonics it adds (a
        low-passed, driven kick stays round instead of fizzing), and so that a
        resonant filter's ring is never flattened by the saturation: the resonance
        stays the clean, pitched ring it is set to be, and the tail after the hit is
        the filter's alone, a linear decay.

        The cutoff follows the knob and the voice's own amplitude envelope: the
        envelope amount moves it up (or, below 0, down) by up to six octaves at the
        envelope's peak, so a filtered hit opens and closes with its decay. Cutoff,
        resonance, envelope amount and drive glide to new knob values over a few
        milliseconds (no zipper noise); the mode is fixed for a hit. The cutoff is
        kept within 20 Hz .. 20 kHz and below 0.45 x the rate, so at 22.05 kHz it
        stops short of Nyquist.

        Audio thread only: the voice starts it at a hit and feeds it every sample.
    */
    class VoiceCharacter
    {
    public:
        VoiceCharacter() noexcept = default;

        struct Settings
        {
            CharacterParams::FilterMode mode = CharacterParams::FilterMode::off;
            float cutoff = 2000.0f, resonance = 0.0f, envelopeAmount = 0.0f, drive = 0.0f;
        };

        /** True where a hit with these settings is not simply the operators' sound. */
        static bool changesSound (const Settings& s) noexcept
        {
            return s.mode != CharacterParams::FilterMode::off || s.drive > 0.0f;
        }

        /** The filter's damping (1 / Q) at a resonance of 0..1: from 2 (none) down to
            just short of self-oscillation. */
        static double dampingFor (float resonance) noexcept;

        static constexpr double smallestDamping = 0.04;

        /** Below this the ring after a hit is over (about -140 dB). */
        static constexpr double silentEnergy = 1.0e-7;

        void prepare (double sampleRate) noexcept;

        /** A new hit: the filter starts empty and the values start where they are
            asked for. envelopeScale scales the envelope amount for this hit. */
        void start (const Settings&, float envelopeScale) noexcept;

        /** The knobs' latest values, which the hit glides to; the mode stays. */
        void follow (const Settings&) noexcept;

        /** One sample: input the operators' sound, envelope the amplitude envelope's value. */
        float process (float input, float envelope) noexcept;

        /** True while the filter still rings (after the operators have ended). */
        bool isRinging() const noexcept { return filtered && filter.getEnergy() > silentEnergy; }

        /** Ends the ring at once. */
        void clear() noexcept { filter.reset(); }

        /** The cutoff the filter last ran at, in Hz. */
        double getCutoff() const noexcept { return cutoffInUse; }

    private:
        void updateFilter (float envelope) noexcept;

        StateVariableFilter filter;
        Saturator saturator;

        double sampleRate = 44100.0, highestCutoff = 19845.0;
        double smoothing = 1.0; // the one-pole glide's step per sample

        bool filtered = false;
        float envelopeScale = 1.0f;

        // The glides' positions and targets; the cutoff in octaves (log2 Hz).
        double cutoffOctaves = 0.0, targetCutoffOctaves = 0.0;
        double resonance = 0.0, targetResonance = 0.0;
        double envelopeAmount = 0.0, targetEnvelopeAmount = 0.0;
        double drive = 0.0, targetDrive = 0.0;

        double cutoffInUse = 0.0, dampingInUse = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceCharacter)
    };
}
