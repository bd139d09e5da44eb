#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ORB
{
    /** A deliberately literal rendering of the drum voice, for checking FMVoice.

        Every rule is written out the obvious way: the wave tables are computed from
        their formulas with the C library's sine, the envelopes evaluate their powers
        of two on every sample, and the operators follow their modulation source
        pointers. It is slow and shares no code with the plug-in.
    */
    class ReferenceVoice
    {
    public:
        using Values = std::array<float, 11>;

        void prepare (double sampleRate);
        void setNoteFrequency (double hz)       { noteFrequency = hz; }

        /** Starts a hit from the knob values; amounts null means no step modulation. */
        void trigger (const Values& knobs, const Values* amounts);

        void render();

        float left = 0.0f;
        float right = 0.0f;
        bool finished = true;
        Values played {};

        /** Wave w, entries 0..1024, from the tables' defining formulas. */
        static const std::vector<int>& table (int w);

    private:
        struct Envelope
        {
            enum Stage { idle, attack, release };

            float next();

            Stage stage = attack;
            double position = 0.0;
            float sampleRate = 0.0f;
            float attackTime = 0.0f;
            float releaseTime = 0.5f;
        };

        struct Operator
        {
            void advance();

            Operator* source = nullptr;
            std::uint16_t phase = 0;
            float frequency = 0.0f;
            float output = 0.0f;
            int wave = 0;
            int ratio = 1;
            float sampleRate = 0.0f;
            double index = 0.5;
        };

        Operator carrier, modulator;
        Envelope amplitude, modulation, pitch;
        double noteFrequency = -1.0;
    };
}
