/*
 * Turns a trigger into a set of per-hit values and renders the hit from them in runs of samples.
 * trigger and triggerNote both lead to startHit, which loads the bound parameters, folds in a
 * step's amounts or a held note, and sets up operators, envelopes and gains. renderRun then plays
 * the hit directly, or through renderCharacterRun when drive or filter is in use, where the
 * filter's ring can outlast the operators. The finished flag and the last outputs carry the hit's
 * state between runs. setParameterSources and prepare must come before a trigger, in either order.
 */
#include "voice/FMVoice.h"
#include "voice/FMVoiceRun.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        constexpr auto numParams = (size_t) VoiceParams::count;

        constexpr size_t indexOf (VoiceParam p) noexcept { return (size_t) VoiceParams::index (p); }
    }

    void FMVoice::setParameterSources (const ParameterSources& newSources) noexcept
    {
        sources = newSources;
        // A single null pointer closes canTrigger, which is what lets startHit load through each
        // source without checking it.
        hasAllSources = std::all_of (sources.begin(), sources.end(), [] (auto* s) { return s != nullptr; });
    }

    void FMVoice::setCharacterSources (const CharacterSources& newSources) noexcept
    {
        characterSources = newSources;
        hasCharacterSources = std::all_of (characterSources.begin(), characterSources.end(), [] (auto* s) { return s != nullptr; });
    }

    VoiceCharacter::Settings FMVoice::readCharacter() const noexcept
    {
        // Relaxed loads are enough because each value stands alone; one read may mix knob values
        // from before and after a change.
        const auto value = [this] (CharacterParam p) {
            return characterSources[(size_t) CharacterParams::index (p)]->load (std::memory_order_relaxed);
        };

        return { CharacterParams::filterModeOf (value (CharacterParam::filterMode)), value (CharacterParam::cutoff),
                 value (CharacterParam::resonance), value (CharacterParam::envelopeAmount), value (CharacterParam::drive) };
    }

    float FMVoice::velocityGain (int velocity) noexcept
    {
        // The clamp keeps the gain within 0..1 for an out-of-range velocity. Velocity 100 gives
        // 0.787, squared 0.620.
        const auto v = (float) juce::jlimit (0, 127, velocity) / 127.0f;
        return v * v;
    }

    bool FMVoice::canTrigger() const noexcept
    {
        return hasAllSources && sampleRate > 0.0;
    }

    void FMVoice::prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        const auto rate = (float) newSampleRate;

        carrier.prepare (rate);
        modulator.prepare (rate);
        modulator.setModulationSource (&modulator);
        carrier.setModulationSource (&modulator);

        // Only the amplitude has an audible attack; the modulation depth and the
        // pitch start at their peaks.
        amplitudeEnvelope.prepare (rate, 0.005f);
        modulationEnvelope.prepare (rate, 0.0f);
        pitchEnvelope.prepare (rate, 0.0f);
        character.prepare (newSampleRate);
    }

    void FMVoice::trigger (const StepModulation* step) noexcept
    {
        startHit (step, 1.0f, 1.0f);
    }

    void FMVoice::triggerNote (int velocity) noexcept
    {
        // Velocity 64 scales the level by about 0.254 but the filter envelope by about 0.504, as
        // only the level is squared. Velocity 0 still starts a hit, at zero level.
        startHit (nullptr, velocityGain (velocity), (float) juce::jlimit (0, 127, velocity) / 127.0f);
    }

    void FMVoice::startHit (const StepModulation* step, float levelScale, float envelopeScale) noexcept
    {
        // Leaves before finished is cleared, so an ignored trigger changes nothing in the voice.
        if (! canTrigger())
            return;

        finished = false;

        // Each operator's table runs at 2 x ratio x its frequency, so the
        // frequencies are halved on every path (knobs alone, steps, MIDI notes):
        // a hit then sounds at ratio x the frequency it asks for.
        for (size_t i = 0; i < numParams; ++i)
        {
            const auto p = static_cast<VoiceParam> (i);
            const auto base = sources[i]->load (std::memory_order_relaxed);
            const bool isFrequency = VoiceParams::info (p).stepRule == VoiceParams::StepRule::towardsTopFrequency;

            // Modulation is worked out on the full frequency and halved afterwards, so its top
            // limit applies to the pitch heard at ratio 1. A 200 Hz knob without a step is stored
            // as 100.
            if (step == nullptr)
                played[i] = isFrequency ? base * 0.5f : base;
            else if (isFrequency)
                played[i] = (float) (VoiceParams::modulated (p, base, step[i].load (std::memory_order_relaxed)) * 0.5);
            else
                played[i] = (float) VoiceParams::modulated (p, base, step[i].load (std::memory_order_relaxed));
        }

        // These are references into played, so a held note's frequencies also show up in
        // getPlayedValue.
        auto& start = played[indexOf (VoiceParam::frequencyStart)];
        auto& end = played[indexOf (VoiceParam::frequencyEnd)];

        if (noteFrequency != noNote)
        {
            // A held note sets the start and keeps the glide's interval to the
            // end, which stays within 20..3000 Hz; both are halved as above.
            const auto interval = end / start;
            // The halving cancels out in interval, which must be taken before start is
            // overwritten. Knobs at 200 and 50 Hz are stored as 100 and 25, an interval of 0.25,
            // so a 440 Hz note glides from 220 to 55.
            start = (float) (noteFrequency * 0.5);
            end = (float) (juce::jlimit (20.0, maxModulatedFrequency, (double) interval * noteFrequency) * 0.5);
        }

        const auto speed = getPlayedValue (VoiceParam::speed);
        amplitudeEnvelope.start (getPlayedValue (VoiceParam::release2));
        modulationEnvelope.start (getPlayedValue (VoiceParam::release1));
        pitchEnvelope.start (1.0f - speed);

        // A step can move this value between the two settings; from 0.5 upwards it counts as
        // parallel.
        parallel = getPlayedValue (VoiceParam::algorithm) >= 0.5f;
        carrier.reset();
        modulator.reset();
        modulator.setModulationSource (&modulator);
        carrier.setModulationSource (parallel ? nullptr : &modulator);

        const auto wave = VoiceParams::waveIndex (getPlayedValue (VoiceParam::wave));
        carrier.setWave (wave);
        modulator.setWave (wave);

        const auto feedback = getPlayedValue (VoiceParam::feedback);
        modulator.setModulationIndex (feedback);
        hasFeedback = feedback != 0.0f;

        // One knob walks through (modulator, carrier) ratio pairs.
        const auto ratios = VoiceParams::ratioPair (getPlayedValue (VoiceParam::ratio));
        carrier.setRatio (ratios.carrier);
        modulator.setRatio (ratios.modulator);

        // Without a glide (Speed 0) the pitch envelope is never consulted.
        frequencyStart = start;
        frequencyEnd = end;
        // Tests the same expression the pitch envelope was given, so a Speed too small to change
        // 1.0f, such as 1e-9, also counts as no glide.
        glides = 1.0f - speed != 1.0f;
        carrier.setFrequency (frequencyStart);
        modulator.setFrequency (frequencyStart);

        // The pan is linear and the two gains add up to 1. At level 1, pan 0.5 gives each side 0.5
        // x 0.5 = 0.25, while pan 0 gives 0.5 on the left and nothing on the right.
        const auto pan = getPlayedValue (VoiceParam::pan);
        leftGain = 1.0f - pan;
        rightGain = pan;
        outputGain = getPlayedValue (VoiceParam::level) * 0.5f;

        // Scaling by exactly 1 would change nothing either; skipped all the same.
        if (levelScale != 1.0f)
            outputGain *= levelScale;

        const auto shape = hasCharacterSources ? readCharacter() : VoiceCharacter::Settings {};
        hasCharacter = VoiceCharacter::changesSound (shape);
        // Cleared so that a retrigger during the filter's ring runs the operators again.
        operatorsDone = false;

        if (hasCharacter)
            character.start (shape, envelopeScale);
    }

    void FMVoice::renderRun (int numSamples, float* left, float* right, int stride) noexcept
    {
        // hasCharacter stays set after the hit ends, so finished is tested too; an ended hit then
        // goes to the holding loop below.
        if (hasCharacter && ! finished)
        {
            renderCharacterRun (numSamples, left, right, stride);
            return;
        }

        int i = 0;

        if (! finished)
        {
            FMVoiceRun run (*this);
            i = run.renderFrom (0, numSamples, left, right, stride);
        }

        // A finished hit holds its last outputs.
        for (; i < numSamples; ++i)
        {
            left[i * stride] = outputLeft;
            right[i * stride] = outputRight;
        }
    }

    void FMVoice::renderCharacterRun (int numSamples, float* left, float* right, int stride) noexcept
    {
        character.follow (readCharacter());

        int i = 0;
        auto lastLeft = outputLeft, lastRight = outputRight;

        // Captures i by reference and so writes at the loops' current sample. Level and pan come
        // after the shaping, so they do not alter what the drive and filter receive.
        const auto write = [&] (float shaped) {
            lastLeft = leftGain * shaped * outputGain;
            lastRight = rightGain * shaped * outputGain;
            left[i * stride] = lastLeft;
            right[i * stride] = lastRight;
        };

        if (! operatorsDone)
        {
            FMVoiceRun run (*this);
            bool sounding = true;

            // The sample on which renderSample returns false is still written and counted, so the
            // ring carries on at the one after it.
            for (; i < numSamples && sounding; ++i)
            {
                sounding = run.renderSample();
                write (character.process (run.getOperatorSample(), run.getAmplitude()));
            }

            operatorsDone = ! sounding;
        }

        // The run has written the operators' state back, and marked the hit finished
        // with its envelopes; the filter's ring decides.
        for (; operatorsDone && i < numSamples && character.isRinging(); ++i)
            write (character.process (0.0f, 0.0f));

        // If the samples run out while the filter still rings, the hit stays unfinished and the
        // next call goes straight to the ring.
        finished = operatorsDone && ! character.isRinging();

        if (finished)
        {
            // Ends exactly at 0, so the held output is silence and no denormal is left.
            character.clear();
            lastLeft = lastRight = 0.0f;
        }

        outputLeft = lastLeft;
        outputRight = lastRight;

        // Has samples left to fill only when the hit has just finished, so it writes zeros;
        // otherwise the loops above have reached numSamples.
        for (; i < numSamples; ++i)
        {
            left[i * stride] = outputLeft;
            right[i * stride] = outputRight;
        }
    }
}
