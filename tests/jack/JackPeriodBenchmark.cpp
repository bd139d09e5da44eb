// sabro-jack-bench: the plug-in's time per JACK period. A JACK client plays the
// default kit at 120 BPM into seven stereo output ports (one per bus, as the
// Standalone app has them), timing the processor's work in each period, and
// counts the xruns the server reports. It reports the median, the 99.9th
// percentile and the maximum as a share of the period; it never fails on speed.
//
//   sabro-jack-bench [--seconds S] [--out FILE.json]

#include "plugin/PluginProcessor.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ORB;

namespace
{
    /** A steady 120 BPM transport, playing from bar 1, as a host shows it. */
    class SteadyPlayHead final : public juce::AudioPlayHead
    {
    public:
        // The rate must not be zero, because getPosition divides by it.
        explicit SteadyPlayHead (double rate) : sampleRate (rate) {}

        // Called once per period after the block is rendered, so during processBlock the position
        // is that of the block's first sample.
        void advance (int numSamples) noexcept { samples += numSamples; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setTimeInSamples (samples);
            // 120 BPM is two quarter notes a second, so 96000 samples at 48000 Hz give a PPQ
            // position of 4.0, the start of bar 2.
            info.setPpqPosition ((double) samples / sampleRate * 2.0);
            info.setIsPlaying (true);
            return info;
        }

    private:
        double sampleRate;
        juce::int64 samples = 0;
    };

    // State shared by main and JACK's callbacks. Main fills in the pointers and sizes the vectors
    // before activation, process alone writes the timings while the client runs, and main reads
    // them after deactivation.
    struct Bench
    {
        jack_client_t* client = nullptr;
        std::vector<jack_port_t*> ports;
        // Same length as ports; the pointers are refreshed in each period.
        std::vector<float*> channels;
        ORBDrumAudioProcessor* processor = nullptr;
        SteadyPlayHead* playHead = nullptr;
        juce::MidiBuffer midi;

        std::vector<double> seconds; // per period, preallocated
        std::atomic<size_t> count { 0 };
        std::atomic<int> xruns { 0 };
        size_t skip = 0; // periods of warm-up left out
        size_t seen = 0;

        int process (jack_nframes_t nframes)
        {
            // JACK's port buffers are only valid for the current cycle, so the pointers cannot be
            // kept from one period to the next.
            for (size_t c = 0; c < ports.size(); ++c)
                channels[c] = static_cast<float*> (jack_port_get_buffer (ports[c], nframes));

            // The buffer refers to JACK's own memory, so the processor renders straight into the
            // output ports without a copy.
            juce::AudioBuffer<float> buffer (channels.data(), (int) channels.size(), (int) nframes);
            midi.clear();

            // Only processBlock lies between the two clock readings; fetching the buffers and
            // moving the transport are not counted.
            const auto begin = std::chrono::steady_clock::now();
            processor->processBlock (buffer, midi);
            const auto end = std::chrono::steady_clock::now();
            playHead->advance ((int) nframes);

            // The old value of seen is compared, so a skip of 93 leaves out periods 0 to 92 and
            // times the next one.
            if (seen++ >= skip)
            {
                const auto index = count.load();
                // Once the vector is full, further periods still play but are not timed; growing
                // it here would allocate on the audio thread.
                if (index < seconds.size())
                {
                    seconds[index] = std::chrono::duration<double> (end - begin).count();
                    count.store (index + 1);
                }
            }
            return 0;
        }
    };

    int processCallback (jack_nframes_t nframes, void* arg) { return static_cast<Bench*> (arg)->process (nframes); }
    int xrunCallback (void* arg)
    {
        static_cast<Bench*> (arg)->xruns.fetch_add (1);
        return 0;
    }
}

int main (int argc, char** argv)
{
    double runSeconds = 15.0;
    std::string out;
    // Options are read in pairs, so a last argument without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds")
            runSeconds = std::atof (argv[i + 1]);
        else if (arg == "--out")
            out = argv[i + 1];
    }

    const juce::ScopedJuceInitialiser_GUI framework;

    jack_status_t status {};
    auto* client = jack_client_open ("sabro-bench", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "JACK fault: cannot connect to the JACK server\n");
        return 3;
    }

    const auto rate = (double) jack_get_sample_rate (client);
    const auto period = (int) jack_get_buffer_size (client);

    ORBDrumAudioProcessor processor;
    SteadyPlayHead playHead (rate);
    processor.setPlayHead (&playHead);
    // The channel layout, with no inputs, has to be set before prepareToPlay.
    processor.setPlayConfigDetails (0, processor.getTotalNumOutputChannels(), rate, period);
    processor.prepareToPlay (rate, period);

    Bench bench;
    bench.client = client;
    bench.processor = &processor;
    bench.playHead = &playHead;
    bench.midi.ensureSize (1024);
    for (int c = 0; c < processor.getTotalNumOutputChannels(); ++c)
        bench.ports.push_back (jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    bench.channels.resize (bench.ports.size());
    // At 48000 Hz and 512 frames, 93.75 is cut to 93 periods.
    bench.skip = (size_t) (rate / period); // the first second warms up
    // With the same figures, 15 seconds need 1406 slots, plus 16 spare.
    bench.seconds.resize ((size_t) (runSeconds * rate / period) + 16);

    // Both callbacks go in before jack_activate, after which process may run at once on JACK's
    // thread.
    jack_set_process_callback (client, processCallback, &bench);
    jack_set_xrun_callback (client, xrunCallback, &bench);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "JACK fault: cannot activate the client\n");
        return 3;
    }

    // The extra second makes up for the warm-up.
    std::this_thread::sleep_for (std::chrono::duration<double> (runSeconds + 1.0));
    jack_deactivate (client);
    jack_client_close (client);
    // playHead is declared after processor and so destroyed first; detaching it leaves no dangling
    // pointer.
    processor.setPlayHead (nullptr);

    // Only the filled slots are copied, as the zeros left behind them would pull the percentiles
    // down.
    std::vector<double> times (bench.seconds.begin(), bench.seconds.begin() + (long) bench.count.load());
    if (times.empty())
    {
        std::fprintf (stderr, "no period was timed\n");
        return 1;
    }

    std::sort (times.begin(), times.end());
    const auto periodSeconds = period / rate;
    // Nearest rank in the sorted times: of 1407 values, 0.999 gives index 1405, the second
    // largest. A time of 1 ms in a 10 ms period is returned as 10.
    const auto share = [&] (double fraction) {
        const auto index = std::min (times.size() - 1, (size_t) (fraction * (double) (times.size() - 1) + 0.5));
        return times[index] / periodSeconds * 100.0;
    };

    const auto median = share (0.5), p999 = share (0.999), maximum = times.back() / periodSeconds * 100.0;
    std::printf ("JACK benchmark, %d frames at %.0f Hz (%.2f ms), %zu periods: median %.2f %%, 99.9th percentile %.2f %%, "
                 "maximum %.2f %% of the period; xruns %d\n",
                 period, rate, periodSeconds * 1000.0, times.size(), median, p999, maximum, bench.xruns.load());

    if (! out.empty())
        if (auto* file = std::fopen (out.c_str(), "w"))
        {
            std::fprintf (file, "{\"period_frames\": %d, \"sample_rate\": %.0f, \"periods\": %zu, \"median_percent\": %.3f, "
                                "\"p99_9_percent\": %.3f, \"max_percent\": %.3f, \"xruns\": %d}\n",
                          period, rate, times.size(), median, p999, maximum, bench.xruns.load());
            std::fclose (file);
        }

    return 0;
}
