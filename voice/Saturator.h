#pragma once

#include <algorithm>

namespace ORB
{
    /** The drive's smooth saturation, with its level compensated.

        The curve is the rational approximation x (27 + x^2) / (27 + 9 x^2) of tanh,
        limited to +-1 beyond |x| = 3, where both its value (1) and its slope (0) meet
        the limit, so it bends without a corner. Being plain arithmetic it gives the
        same bits wherever it runs, and costs a division where tanh costs a library
        call.

        Drive d (0..1) raises the gain into the curve from 1 to 16 (+24 dB) and blends
        from the dry signal to the saturated one:
            y = x + d (shape (g x) / shape (g) - x).
        Dividing by shape (g) compensates the level: a full-scale input (|x| = 1)
        comes out at exactly its own level at every drive, and no input within +-1
        comes out beyond +-1, so turning the drive up thickens a hit (its tail comes
        up towards its peak) rather than simply making it louder. At d = 0 the output
        is the input, bit for bit.

        Audio thread only, inside the voice's VoiceCharacter.
    */
    class Saturator
    {
    public:
        static float shape (float x) noexcept
        {
            const auto c = std::clamp (x, -3.0f, 3.0f);
            const auto c2 = c * c;
            return c * (27.0f + c2) / (27.0f + 9.0f * c2);
        }

        static constexpr float maxGain = 16.0f;

        void setDrive (float newDrive) noexcept
        {
            drive = std::clamp (newDrive, 0.0f, 1.0f);
            gain = 1.0f + (maxGain - 1.0f) * drive * drive;
            compensation = 1.0f / shape (gain);
        }

        float process (float x) const noexcept
        {
            return x + drive * (shape (gain * x) * compensation - x);
        }

        float getDrive() const noexcept { return drive; }

    private:
        float drive = 0.0f, gain = 1.0f, compensation = 1.0f / shape (1.0f);
    };
}
