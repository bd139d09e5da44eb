#pragma once

namespace ORB
{
    /** What a processor benchmark plays. */
    enum class BenchmarkScene
    {
        defaultKit,    // the default kit, the transport playing at 120 BPM
        allVoicesBusy, // every step of every track switched on: all six voices sound
        stopped        // the transport stands still and nothing sounds: what any block costs
    };
}
