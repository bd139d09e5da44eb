#include "voice/VoiceEnvelope.h"

#include <cmath>
#include <limits>

namespace ORB
{
    namespace
    {
        constexpr double attackPeak = 1.03;
        constexpr double releaseFloor = 0.03125;    // 2^-5, where the release curve ends

        // In the release stage the output reaches exactly 0 only when position lands
        // exactly on 1; the last samples before that are evaluated directly so that
        // such a zero is never missed or invented by rounding.
        constexpr double releaseExactZone = 1.0 - 1.0e-9;

        double powerAt (double position) noexcept      { return std::exp2 (-5.0 * position); }
    }

    VoiceEnvelope::VoiceEnvelope() noexcept
    {
        enterStage (Stage::attack);
    }

    void VoiceEnvelope::prepare (float newSampleRate, float newAttackTime) noexcept
    {
        sampleRate = newSampleRate;
        attackTime = newAttackTime;
        releaseTime = 0.5f;
        enterStage (Stage::attack);
    }

    void VoiceEnvelope::start (float newReleaseTime) noexcept
    {
        releaseTime = newReleaseTime;
        enterStage (Stage::attack);
    }

    void VoiceEnvelope::enterStage (Stage newStage) noexcept
    {
        stage = newStage;

        switch (newStage)
        {
            case Stage::attack:
                position = 0.0;
                // The product in double precision: in single precision 0.005 x 48000 rounds
                // to exactly 240 and the attack would end one sample late.
                increment = 1.0 / ((double) attackTime * (double) sampleRate);
                offset = attackPeak;
                sign = -1.0;
                break;

            case Stage::release:
                position = 0.0;
                increment = 1.0 / (2.0f * sampleRate * releaseTime);
                offset = -releaseFloor;
                sign = 1.0;
                break;

            case Stage::idle:
                // Position stays where the release left it; nothing moves any more
                // and the output is a constant 0.
                increment = 0.0;
                power = 0.0;
                factor = 0.0;
                offset = 0.0;
                sign = 1.0;
                checkpoint = std::numeric_limits<double>::infinity();
                return;
        }

        // A zero stage time gives an infinite increment: the factor becomes 0 and
        // the first sample passes the checkpoint, which ends the stage.
        power = 1.0;
        factor = powerAt (increment);
        scheduleCheckpoint();
    }

    void VoiceEnvelope::scheduleCheckpoint() noexcept
    {
        const auto stageLimit = stage == Stage::release ? releaseExactZone : 1.0;
        checkpoint = std::min (position + resyncInterval * increment, stageLimit);
    }

    float VoiceEnvelope::resynchronise() noexcept
    {
        power = powerAt (position);
        const auto output = static_cast<float> (offset + sign * power);

        if (position > 1.0)
            enterStage (stage == Stage::attack ? Stage::release : Stage::idle);
        else
            scheduleCheckpoint();

        return output;
    }
}
