// sabro-jack-probe: the JACK stage's own client. It records audio ports into a raw
// file, logs JACK's transport as every client sees it in each cycle, and forwards
// a MIDI stream (a MIDI clock) from one port to another, optionally with a random
// delay per event, logging each event as it came in and as it went out. Every
// time in the log is an absolute JACK frame time (jack_last_frame_time plus the
// offset in the cycle), so the recording, the transport and the MIDI line up; where
// the server skipped or repeated frames, a "gap" line says where the recording was.
//
//   sabro-jack-probe --out rec.raw --log probe.log [--record PORT]... [--seconds S]
//                    [--midi-from PORT] [--midi-to PORT] [--jitter-ms J] [--seed N]
//                    [--name NAME] [--ready FILE] [--wait-seconds W] [--timebase BPM]
//
// With --timebase the probe is JACK's timebase master in 4/4: its BBT is the
// transport frame at the tempo, computed afresh in every cycle (jack_transport's
// tempo map, without its whole-tick drift), and "tempo BPM" on standard input
// changes the tempo. With --midi-to, "send HEX" on standard input (a MIDI message of
// up to three bytes, such as "send b01400") goes out of the relay's port at the start
// of its next cycle, logged as the relay's other messages are.
//
// Log lines: "rate R", "period P", "channels N", "port I NAME", "start FRAME" (the
// first recorded frame), "transport FRAME ROLLING POSFRAME BBT BAR BEAT TICK
// TICKSPERBEAT BPM BEATSPERBAR BEATTYPE" (in the cycle starting at FRAME, whenever
// the state, the position's continuity, the tempo or BBT's presence changed),
// "in FRAME HEX" and "out FRAME HEX" (MIDI), "gap EXPECTED FRAME RECORDED" (a cycle
// began at FRAME instead of EXPECTED, when RECORDED frames had been recorded),
// "xrun FRAME" (one per xrun, about when it was reported), "xruns N", "lost N" (frames the
// writer could not keep), "end FRAME" (after the last recorded frame).
//
// Exit codes: 0 done; 2 usage; 3 a JACK fault (no server, a port missing or not
// connectable); 4 the server went away during the run; 5 the probe itself fell
// behind (its buffer overflowed).

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    struct Options
    {
        std::string name = "sabro-probe", out, log, midiFrom, midiTo, ready;
        std::vector<std::string> record;
        double seconds = 0.0, jitterMs = 0.0, waitSeconds = 20.0, timebaseBpm = 0.0;
        std::uint64_t seed = 1;
    };

    /** A fixed-size record the audio thread hands to the writer thread. */
    struct Record
    {
        enum Kind : std::uint8_t
        {
            start,
            transport,
            midiIn,
            midiOut,
            gap,
            end
        } kind;
        std::uint8_t size = 0;
        std::uint8_t bytes[3] {};
        std::uint8_t rolling = 0, bbt = 0;
        jack_nframes_t frame = 0, positionFrame = 0;
        std::int32_t bar = 0, beat = 0, tick = 0;
        double ticksPerBeat = 0.0, bpm = 0.0;
        float beatsPerBar = 0.0f, beatType = 0.0f;
    };

    struct PendingEvent
    {
        jack_nframes_t frame; // absolute, when it goes out
        std::uint8_t size;
        std::uint8_t bytes[3];
    };

    std::atomic<bool> stopRequested { false }, serverGone { false };
    void onSignal (int) { stopRequested = true; }

    struct Probe
    {
        Options options;
        jack_client_t* client = nullptr;
        std::vector<jack_port_t*> inputs;
        jack_port_t* midiIn = nullptr;
        jack_port_t* midiOut = nullptr;
        jack_ringbuffer_t* audioRing = nullptr;
        jack_ringbuffer_t* recordRing = nullptr;
        jack_ringbuffer_t* sendRing = nullptr; // the relay's: "send" messages, a size byte and three bytes each

        std::atomic<int> xruns { 0 };
        std::array<std::atomic<jack_nframes_t>, 256> xrunFrames {};
        jack_nframes_t lastCycleEnd = 0;
        bool anyCycle = false;
        std::atomic<long> lostFrames { 0 };
        std::atomic<bool> recording { true }, finished { false };
        bool started = false;
        jack_nframes_t endFrame = 0, limitFrames = 0, recordedFrames = 0;

        // The transport as the last cycle saw it.
        bool lastRolling = false, lastBbt = false;
        jack_nframes_t expectedPosition = 0;
        double lastBpm = 0.0;
        bool firstCycle = true;

        std::vector<PendingEvent> pending;
        size_t pendingCount = 0;
        jack_nframes_t lastOut = 0;
        bool anyOut = false;
        std::uint64_t random = 0x9e3779b97f4a7c15ull;

        std::vector<float> interleaved;
        std::vector<const float*> channelBuffers;

        // As timebase master: the tempo, changed by "tempo BPM" on standard input.
        std::atomic<double> tempo { 120.0 };

        /** BBT in 4/4 from the transport frame at the current tempo, afresh every cycle. */
        void timebase (jack_position_t* pos)
        {
            const auto bpm = tempo.load();
            const auto rate = pos->frame_rate > 0 ? (double) pos->frame_rate : (double) jack_get_sample_rate (client);
            const auto beats = (double) pos->frame / rate * bpm / 60.0;
            const auto wholeBeats = std::floor (beats);
            const auto bars = std::floor (wholeBeats / 4.0);

            pos->valid = JackPositionBBT;
            pos->beats_per_bar = 4.0f;
            pos->beat_type = 4.0f;
            pos->ticks_per_beat = 1920.0;
            pos->beats_per_minute = bpm;
            pos->bar = (std::int32_t) bars + 1;
            pos->beat = (std::int32_t) (wholeBeats - bars * 4.0) + 1;
            pos->tick = std::min ((std::int32_t) ((beats - wholeBeats) * 1920.0), (std::int32_t) 1919);
            pos->bar_start_tick = bars * 4.0 * 1920.0;
        }

        double nextUniform() // -1..1
        {
            random ^= random << 13;
            random ^= random >> 7;
            random ^= random << 17;
            return (double) (random >> 11) / (double) (1ull << 53) * 2.0 - 1.0;
        }

        void push (const Record& record)
        {
            if (jack_ringbuffer_write_space (recordRing) >= sizeof (Record))
                jack_ringbuffer_write (recordRing, (const char*) &record, sizeof (Record));
            else
                lostFrames.fetch_add (1);
        }

        void logTransport (jack_nframes_t cycleStart, jack_nframes_t nframes)
        {
            jack_position_t pos;
            const auto rolling = jack_transport_query (client, &pos) == JackTransportRolling;
            const auto bbt = (pos.valid & JackPositionBBT) != 0;
            const auto bpm = bbt ? pos.beats_per_minute : 0.0;

            if (firstCycle || rolling != lastRolling || bbt != lastBbt || bpm != lastBpm || pos.frame != expectedPosition)
            {
                Record r {};
                r.kind = Record::transport;
                r.frame = cycleStart;
                r.rolling = rolling ? 1 : 0;
                r.positionFrame = pos.frame;
                r.bbt = bbt ? 1 : 0;
                if (bbt)
                {
                    r.bar = pos.bar;
                    r.beat = pos.beat;
                    r.tick = pos.tick;
                    r.ticksPerBeat = pos.ticks_per_beat;
                    r.bpm = pos.beats_per_minute;
                    r.beatsPerBar = pos.beats_per_bar;
                    r.beatType = pos.beat_type;
                }
                push (r);
            }

            firstCycle = false;
            lastRolling = rolling;
            lastBbt = bbt;
            lastBpm = bpm;
            expectedPosition = rolling ? pos.frame + nframes : pos.frame;
        }

        /** Holds a message back to go out at a frame, never overtaking an earlier one. */
        void queue (jack_nframes_t frame, std::uint8_t size, const std::uint8_t* bytes)
        {
            if (anyOut && (std::int32_t) (frame - lastOut) < 0)
                frame = lastOut;
            lastOut = frame;
            anyOut = true;

            auto& p = pending[pendingCount++];
            p.frame = frame;
            p.size = size;
            std::memcpy (p.bytes, bytes, 3);
        }

        void relayMidi (jack_nframes_t cycleStart, jack_nframes_t nframes)
        {
            if (midiIn != nullptr)
            {
                auto* in = jack_port_get_buffer (midiIn, nframes);
                const auto count = jack_midi_get_event_count (in);
                const auto delayFrames = options.jitterMs * 0.001 * jack_get_sample_rate (client);

                for (std::uint32_t i = 0; i < count; ++i)
                {
                    jack_midi_event_t event;
                    if (jack_midi_event_get (&event, in, i) != 0 || event.size == 0 || event.size > 3)
                        continue;

                    Record r {};
                    r.kind = Record::midiIn;
                    r.frame = cycleStart + event.time;
                    r.size = (std::uint8_t) event.size;
                    std::memcpy (r.bytes, event.buffer, event.size);
                    push (r);

                    if (midiOut == nullptr || pendingCount == pending.size())
                        continue;

                    // delay J +- J ms
                    const auto delay = delayFrames > 0.0 ? (long) (delayFrames + delayFrames * nextUniform() + 0.5) : 0L;
                    queue (r.frame + (jack_nframes_t) delay, r.size, r.bytes);
                }
            }

            if (midiOut == nullptr)
                return;

            // Messages sent from standard input go out now, after any held back before them.
            char message[4];
            while (sendRing != nullptr && jack_ringbuffer_read_space (sendRing) >= sizeof (message) && pendingCount < pending.size())
            {
                jack_ringbuffer_read (sendRing, message, sizeof (message));
                queue (cycleStart, (std::uint8_t) message[0], reinterpret_cast<const std::uint8_t*> (message + 1));
            }

            auto* out = jack_port_get_buffer (midiOut, nframes);
            jack_midi_clear_buffer (out);

            size_t sent = 0;
            while (sent < pendingCount && (std::int32_t) (pending[sent].frame - (cycleStart + nframes)) < 0)
            {
                const auto& p = pending[sent];
                auto offset = (std::int32_t) (p.frame - cycleStart);
                if (offset < 0)
                    offset = 0; // late (cannot happen in order, kept for safety)

                if (jack_midi_event_write (out, (jack_nframes_t) offset, p.bytes, p.size) == 0)
                {
                    Record r {};
                    r.kind = Record::midiOut;
                    r.frame = cycleStart + (jack_nframes_t) offset;
                    r.size = p.size;
                    std::memcpy (r.bytes, p.bytes, 3);
                    push (r);
                }
                ++sent;
            }

            if (sent > 0)
            {
                std::memmove (pending.data(), pending.data() + sent, (pendingCount - sent) * sizeof (PendingEvent));
                pendingCount -= sent;
            }
        }

        bool records = true; // false for the relay's own client

        int process (jack_nframes_t nframes)
        {
            const auto cycleStart = jack_last_frame_time (client);

            if (! records)
            {
                relayMidi (cycleStart, nframes);
                return 0;
            }

            // Cycles follow each other without a gap unless the server skipped frames.
            if (anyCycle && cycleStart != lastCycleEnd)
            {
                Record r {};
                r.kind = Record::gap;
                r.frame = lastCycleEnd;
                r.positionFrame = cycleStart;
                r.bar = (std::int32_t) recordedFrames;
                push (r);
            }
            anyCycle = true;
            lastCycleEnd = cycleStart + nframes;

            logTransport (cycleStart, nframes);

            if (! recording.load())
            {
                if (started && ! finished.load())
                {
                    Record r {};
                    r.kind = Record::end;
                    r.frame = endFrame;
                    push (r);
                    finished = true;
                }
                return 0;
            }

            if (! started)
            {
                started = true;
                Record r {};
                r.kind = Record::start;
                r.frame = cycleStart;
                push (r);
            }

            const auto channels = inputs.size();
            if (channels > 0)
            {
                auto& buffers = channelBuffers;
                for (size_t c = 0; c < channels; ++c)
                    buffers[c] = (const float*) jack_port_get_buffer (inputs[c], nframes);

                const auto bytes = nframes * channels * sizeof (float);
                if (jack_ringbuffer_write_space (audioRing) >= bytes)
                {
                    for (jack_nframes_t i = 0; i < nframes; ++i)
                        for (size_t c = 0; c < channels; ++c)
                            interleaved[i * channels + c] = buffers[c][i];
                    jack_ringbuffer_write (audioRing, (const char*) interleaved.data(), bytes);
                }
                else
                {
                    lostFrames.fetch_add ((long) nframes);
                }
            }

            recordedFrames += nframes;
            endFrame = cycleStart + nframes;

            if (limitFrames > 0 && recordedFrames >= limitFrames)
                recording = false;

            return 0;
        }
    };

    int processCallback (jack_nframes_t nframes, void* arg) { return static_cast<Probe*> (arg)->process (nframes); }
    void timebaseCallback (jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* arg)
    {
        static_cast<Probe*> (arg)->timebase (pos);
    }
    int xrunCallback (void* arg)
    {
        auto* probe = static_cast<Probe*> (arg);
        const auto index = probe->xruns.fetch_add (1);
        if (index < (int) probe->xrunFrames.size())
            probe->xrunFrames[(size_t) index] = jack_frame_time (probe->client);
        return 0;
    }
    void shutdownCallback (void*) { serverGone = true; }

    std::string hex (const std::uint8_t* bytes, int size)
    {
        std::string text;
        char part[4];
        for (int i = 0; i < size; ++i)
        {
            std::snprintf (part, sizeof (part), "%02x", bytes[i]);
            text += part;
        }
        return text;
    }

    bool waitForPort (jack_client_t* client, const std::string& name, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        while (std::chrono::steady_clock::now() < deadline && ! stopRequested && ! serverGone)
        {
            if (jack_port_by_name (client, name.c_str()) != nullptr)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return jack_port_by_name (client, name.c_str()) != nullptr;
    }

    int usage()
    {
        std::fprintf (stderr, "usage: sabro-jack-probe --out FILE --log FILE [--record PORT]... [--seconds S]\n"
                              "       [--midi-from PORT] [--midi-to PORT] [--jitter-ms J] [--seed N] [--name NAME]\n"
                              "       [--ready FILE] [--wait-seconds W]\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };

        if (arg == "--out")
            options.out = value();
        else if (arg == "--log")
            options.log = value();
        else if (arg == "--record")
            options.record.push_back (value());
        else if (arg == "--seconds")
            options.seconds = std::atof (value().c_str());
        else if (arg == "--midi-from")
            options.midiFrom = value();
        else if (arg == "--midi-to")
            options.midiTo = value();
        else if (arg == "--jitter-ms")
            options.jitterMs = std::atof (value().c_str());
        else if (arg == "--seed")
            options.seed = std::strtoull (value().c_str(), nullptr, 10);
        else if (arg == "--name")
            options.name = value();
        else if (arg == "--ready")
            options.ready = value();
        else if (arg == "--wait-seconds")
            options.waitSeconds = std::atof (value().c_str());
        else if (arg == "--timebase")
            options.timebaseBpm = std::atof (value().c_str());
        else
            return usage();
    }

    if (options.out.empty() || options.log.empty())
        return usage();

    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    Probe probe;
    probe.options = options;
    probe.random ^= options.seed * 0xbf58476d1ce4e5b9ull;

    jack_status_t status {};
    probe.client = jack_client_open (options.name.c_str(), JackNoStartServer, &status);
    if (probe.client == nullptr)
    {
        std::fprintf (stderr, "JACK fault: cannot connect to the JACK server (status 0x%x)\n", (unsigned) status);
        return 3;
    }

    const auto rate = jack_get_sample_rate (probe.client);
    const auto period = jack_get_buffer_size (probe.client);

    for (size_t c = 0; c < options.record.size(); ++c)
        probe.inputs.push_back (jack_port_register (probe.client, ("in_" + std::to_string (c + 1)).c_str(),
                                                    JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    // The relay is a client of its own: the clock reaches the app in the cycle it was
    // sent (relay before app), and the app's sound is recorded in the cycle it was
    // played (app before recorder). One client doing both would close a loop, which
    // JACK breaks by delaying one of them by a period.
    Probe relay;
    relay.options = options;
    relay.records = false;
    relay.random ^= options.seed * 0x94d049bb133111ebull;
    const auto relays = ! options.midiFrom.empty() || ! options.midiTo.empty();
    if (relays)
    {
        relay.client = jack_client_open ((options.name + "-relay").c_str(), JackNoStartServer, &status);
        if (relay.client == nullptr)
        {
            std::fprintf (stderr, "JACK fault: cannot connect the relay to the JACK server (status 0x%x)\n", (unsigned) status);
            return 3;
        }
        if (! options.midiFrom.empty())
            relay.midiIn = jack_port_register (relay.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (! options.midiTo.empty())
        {
            relay.midiOut = jack_port_register (relay.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            relay.sendRing = jack_ringbuffer_create (4 * 256);
        }
        relay.pending.resize (4096);
        relay.recordRing = jack_ringbuffer_create (sizeof (Record) * 65536);
        jack_ringbuffer_mlock (relay.recordRing);
        jack_set_process_callback (relay.client, processCallback, &relay);
        if (jack_activate (relay.client) != 0)
        {
            std::fprintf (stderr, "JACK fault: cannot activate the relay\n");
            return 3;
        }
    }

    probe.pending.resize (4096);
    probe.channelBuffers.resize (probe.inputs.size());
    probe.interleaved.resize ((size_t) period * 8 * std::max<size_t> (1, probe.inputs.size()));
    // Eight seconds of audio and plenty of log records between the writer's visits.
    probe.audioRing = jack_ringbuffer_create ((size_t) rate * 8 * sizeof (float) * std::max<size_t> (1, probe.inputs.size()));
    probe.recordRing = jack_ringbuffer_create (sizeof (Record) * 65536);
    jack_ringbuffer_mlock (probe.audioRing);
    jack_ringbuffer_mlock (probe.recordRing);
    probe.limitFrames = options.seconds > 0.0 ? (jack_nframes_t) (options.seconds * rate) : 0;

    // Recording starts once every port is connected.
    probe.recording = false;

    std::FILE* audioFile = std::fopen (options.out.c_str(), "wb");
    std::FILE* logFile = std::fopen (options.log.c_str(), "w");
    if (audioFile == nullptr || logFile == nullptr)
    {
        std::fprintf (stderr, "cannot write %s or %s\n", options.out.c_str(), options.log.c_str());
        return 2;
    }

    jack_set_process_callback (probe.client, processCallback, &probe);

    if (options.timebaseBpm > 0.0)
    {
        probe.tempo = options.timebaseBpm;
        if (jack_set_timebase_callback (probe.client, 0, timebaseCallback, &probe) != 0)
        {
            std::fprintf (stderr, "JACK fault: cannot become the timebase master\n");
            return 3;
        }
    }

    // "tempo BPM" lines on standard input change the tempo, "send HEX" lines send MIDI.
    if (options.timebaseBpm > 0.0 || relay.sendRing != nullptr)
    {
        std::thread ([&probe, &relay] {
            char line[128];
            while (std::fgets (line, sizeof (line), stdin) != nullptr)
            {
                if (std::strncmp (line, "tempo ", 6) == 0)
                {
                    probe.tempo = std::atof (line + 6);
                }
                else if (std::strncmp (line, "send ", 5) == 0 && relay.sendRing != nullptr)
                {
                    char message[4] {};
                    const char* hex = line + 5;
                    int size = 0;
                    for (; size < 3 && std::isxdigit ((unsigned char) hex[0]) && std::isxdigit ((unsigned char) hex[1]); ++size, hex += 2)
                        message[1 + size] = (char) std::strtol (std::string (hex, 2).c_str(), nullptr, 16);
                    message[0] = (char) size;
                    if (size > 0 && jack_ringbuffer_write_space (relay.sendRing) >= sizeof (message))
                        jack_ringbuffer_write (relay.sendRing, message, sizeof (message));
                }
            }
        }).detach();
    }
    jack_set_xrun_callback (probe.client, xrunCallback, &probe);
    jack_on_shutdown (probe.client, shutdownCallback, nullptr);

    if (jack_activate (probe.client) != 0)
    {
        std::fprintf (stderr, "JACK fault: cannot activate the client\n");
        return 3;
    }

    const auto connect = [&] (const std::string& from, const std::string& to) -> bool {
        // A port appears when its client registers it, but takes connections only once
        // that client is active: try again for a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (options.waitSeconds);
        for (;;)
        {
            const auto result = jack_connect (probe.client, from.c_str(), to.c_str());
            if (result == 0 || result == EEXIST)
                return true;
            if (std::chrono::steady_clock::now() > deadline || stopRequested || serverGone)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    };

    std::fprintf (logFile, "rate %u\nperiod %u\nchannels %zu\n", rate, period, probe.inputs.size());
    for (size_t c = 0; c < options.record.size(); ++c)
    {
        std::fprintf (logFile, "port %zu %s\n", c + 1, options.record[c].c_str());
        if (! waitForPort (probe.client, options.record[c], options.waitSeconds))
        {
            std::fprintf (stderr, "JACK fault: port missing: %s\n", options.record[c].c_str());
            return 3;
        }
        if (! connect (options.record[c], jack_port_name (probe.inputs[c])))
        {
            std::fprintf (stderr, "JACK fault: cannot connect %s\n", options.record[c].c_str());
            return 3;
        }
    }

    if (relay.midiIn != nullptr)
    {
        if (! waitForPort (probe.client, options.midiFrom, options.waitSeconds))
        {
            std::fprintf (stderr, "JACK fault: port missing: %s\n", options.midiFrom.c_str());
            return 3;
        }
        if (! connect (options.midiFrom, jack_port_name (relay.midiIn)))
        {
            std::fprintf (stderr, "JACK fault: cannot connect %s\n", options.midiFrom.c_str());
            return 3;
        }
    }

    if (relay.midiOut != nullptr)
    {
        if (! waitForPort (probe.client, options.midiTo, options.waitSeconds))
        {
            std::fprintf (stderr, "JACK fault: port missing: %s\n", options.midiTo.c_str());
            return 3;
        }
        if (! connect (jack_port_name (relay.midiOut), options.midiTo))
        {
            std::fprintf (stderr, "JACK fault: cannot connect to %s\n", options.midiTo.c_str());
            return 3;
        }
    }

    probe.recording = true;

    if (! options.ready.empty())
        if (auto* ready = std::fopen (options.ready.c_str(), "w"))
            std::fclose (ready);

    // The writer: drains both rings until the audio thread has written its end.
    std::vector<char> chunk (1 << 16);
    const auto drain = [&] {
        while (const auto available = jack_ringbuffer_read_space (probe.audioRing))
        {
            const auto n = jack_ringbuffer_read (probe.audioRing, chunk.data(), std::min (available, chunk.size()));
            std::fwrite (chunk.data(), 1, n, audioFile);
        }

        Record r;
        for (auto* ring : { probe.recordRing, relay.recordRing })
            while (ring != nullptr && jack_ringbuffer_read_space (ring) >= sizeof (Record))
            {
                jack_ringbuffer_read (ring, (char*) &r, sizeof (Record));
                switch (r.kind)
                {
                    case Record::start: std::fprintf (logFile, "start %u\n", r.frame); break;
                    case Record::end: std::fprintf (logFile, "end %u\n", r.frame); break;
                    case Record::gap: std::fprintf (logFile, "gap %u %u %d\n", r.frame, r.positionFrame, r.bar); break;
                    case Record::midiIn: std::fprintf (logFile, "in %u %s\n", r.frame, hex (r.bytes, r.size).c_str()); break;
                    case Record::midiOut: std::fprintf (logFile, "out %u %s\n", r.frame, hex (r.bytes, r.size).c_str()); break;
                    case Record::transport:
                        std::fprintf (logFile, "transport %u %d %u %d %d %d %d %.17g %.17g %g %g\n", r.frame, r.rolling, r.positionFrame,
                                      r.bbt, r.bar, r.beat, r.tick, r.ticksPerBeat, r.bpm, (double) r.beatsPerBar, (double) r.beatType);
                        break;
                }
            }
    };

    while (! probe.finished.load() && ! serverGone)
    {
        if (stopRequested)
            probe.recording = false;

        drain();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    drain();
    const auto numXruns = std::min ((int) probe.xrunFrames.size(), probe.xruns.load());
    for (int x = 0; x < numXruns; ++x)
        std::fprintf (logFile, "xrun %u\n", probe.xrunFrames[(size_t) x].load());
    std::fprintf (logFile, "xruns %d\nlost %ld\n", probe.xruns.load(), probe.lostFrames.load() + relay.lostFrames.load());
    std::fclose (audioFile);
    std::fclose (logFile);

    if (serverGone)
    {
        std::fprintf (stderr, "JACK fault: the server went away during the run\n");
        return 4;
    }

    jack_deactivate (probe.client);
    jack_client_close (probe.client);
    if (relay.client != nullptr)
    {
        jack_deactivate (relay.client);
        jack_client_close (relay.client);
    }

    if (probe.lostFrames.load() + relay.lostFrames.load() > 0)
    {
        std::fprintf (stderr, "the probe fell behind: %ld frames or records lost\n", probe.lostFrames.load() + relay.lostFrames.load());
        return 5;
    }

    return 0;
}
