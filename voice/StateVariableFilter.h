#pragma once

#include <algorithm>
#include <cmath>

namespace ORB
{
    /** A two-pole state-variable filter in its trapezoidal (topology-preserving)
        form: low-pass, band-pass and high-pass from one structure.

        Why this design for drums: a drum's filter moves fast (an envelope sweeps it
        every sample), and this structure keeps its state as the two integrators'
        charges, so a new cutoff changes no stored value and cannot make the state
        jump or blow up the way a direct-form biquad's recomputed coefficients can.
        The bilinear prewarp g = tan(pi x cutoff / rate) keeps the cutoff where it is
        asked for at every sample rate, and the filter is stable for every g > 0 and
        damping k > 0.

        Damping k = 1 / Q: 2 gives no resonance (two real poles at the cutoff); the
        smallest damping allowed is kept just above 0, short of self-oscillation.

        Every response peaks at 1 whatever the resonance: the band-pass is k x the band
        output, and the low- and high-pass are scaled by 1 / their resonant peak once
        there is one (k below sqrt 2). Resonance then narrows and sharpens the peak
        instead of lifting it by up to 28 dB, so six resonant voices stay within the
        level six plain ones reach; below k = sqrt 2 the pass band comes down instead.

        Double precision: at 20 Hz and 192 kHz g is about 3e-4, where single
        precision loses the low end. Audio thread only.
    */
    class StateVariableFilter
    {
    public:
        enum class Response
        {
            lowPass,
            bandPass,
            highPass
        };

        /** g from the cutoff in Hz, which must lie strictly between 0 and half the rate. */
        static double gainFor (double cutoff, double sampleRate) noexcept
        {
            return std::tan (3.14159265358979323846 * cutoff / sampleRate);
        }

        void setResponse (Response r) noexcept { response = r; }

        /** The largest gain of the unscaled low- or high-pass at damping k: 1 without a
            resonant peak, else 1 / (k sqrt (1 - k^2 / 4)). */
        static double resonantPeak (double k) noexcept
        {
            return k >= 1.4142135623730951 ? 1.0 : 1.0 / (k * std::sqrt (1.0 - 0.25 * k * k));
        }

        /** g from gainFor, k the damping (0 < k <= 2). */
        void setCoefficients (double g, double k) noexcept
        {
            if (k != damping)
            {
                damping = k;
                peakScale = 1.0 / resonantPeak (k);
            }

            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }

        double process (double input) noexcept
        {
            const auto v3 = input - state2;
            const auto v1 = a1 * state1 + a2 * v3;
            const auto v2 = state2 + a2 * state1 + a3 * v3;
            state1 = 2.0 * v1 - state1;
            state2 = 2.0 * v2 - state2;

            switch (response)
            {
                case Response::lowPass: return peakScale * v2;
                case Response::bandPass: return damping * v1;
                case Response::highPass: break;
            }

            return peakScale * (input - damping * v1 - v2);
        }

        /** The larger of the two integrators' charges: how much the filter still rings. */
        double getEnergy() const noexcept { return std::max (std::abs (state1), std::abs (state2)); }

        void reset() noexcept { state1 = state2 = 0.0; }

    private:
        Response response = Response::lowPass;
        double a1 = 1.0, a2 = 0.0, a3 = 0.0, damping = 2.0, peakScale = 1.0;
        double state1 = 0.0, state2 = 0.0;
    };
}
