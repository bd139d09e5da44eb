// What the drum machine played on a real JACK server (tests/jack/run_jack.py), set
// against the plug-in's own offline rendering of the same song through the built
// VST3. The song is what JACK reported: the transport's positions as JACK gave them
// to every client (the LV2 in jalv), the app's own transport from the cycle it
// started in (the Standalone app), or the MIDI clock as jack_midi_clock sent it
// (the app following a clock). The reference renders the default kit along that
// song; the recording must then have
//   - on the main outputs, every hit within a small tolerance of the reference's and
//     the level per 1/128 note within 1 dB (not where the clock was jittered);
//   - on each voice's own bus, every hit the reference has, each exactly the hit of
//     that step, sample for sample, within the same tolerance: no hit doubled, none
//     missing, none cut short.
// Around an xrun (or a cycle the server skipped) the recording is not compared.
// The LV2's hits sent as MIDI, as jack_midi_dump recorded them, must be note for note
// what sabro-midi exports for the same bars of the same state; a controller learnt in a
// saved state must move its knob in the LV2 and the app, and the app's state, saved
// again as it closes, must keep it.
//
// SABRO_JACK_RESULTS names the folder the runs filled.

#include "HostedPlugin.h"
#include "host/ModuleUnderTest.h"
#include "host/OnsetDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numRecorded = 8; // Main L, Main R, then the left channel of Aux 1..6
    constexpr int numVoices = 6;
    constexpr int renderBlock = 32;
    constexpr double levelToleranceDb = 1.0;
    constexpr double quietDb = -60.0;
    // An xrun is reported up to about 0.1 s after the cycle it spoiled (seen on a busy
    // machine), and a clock that came late sways the app's song for a clock or two more:
    // from 0.15 s before to 0.3 s after it, the recording is not compared.
    constexpr juce::int64 disturbanceBefore = 7200, disturbanceAfter = 14400;

    juce::File resultsFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("SABRO_JACK_RESULTS", {}));
    }

    //==============================================================================
    /** One run of the probe: the recording and the log, in samples from the recording's start. */
    struct ProbeRun
    {
        struct TransportReport
        {
            juce::int64 sample = 0;
            bool rolling = false, bbt = false;
            juce::int64 position = 0;
            int bar = 0, beat = 0, tick = 0;
            double ticksPerBeat = 1920.0, bpm = 120.0, beatsPerBar = 4.0, beatType = 4.0;
        };

        struct Midi
        {
            juce::int64 sample = 0;
            std::vector<juce::uint8> bytes;
        };

        int period = 0;
        juce::uint32 start = 0;
        juce::int64 length = 0; // recorded samples
        juce::AudioBuffer<float> audio;
        std::vector<TransportReport> transport;
        std::vector<Midi> in, out;

        /** Around each xrun or skipped cycle the recording is not compared. */
        std::vector<std::pair<juce::int64, juce::int64>> zones;

        bool disturbed (juce::int64 sample) const noexcept
        {
            for (const auto& zone : zones)
                if (sample >= zone.first && sample < zone.second)
                    return true;
            return false;
        }

        bool disturbed (juce::int64 from, juce::int64 to) const noexcept
        {
            for (const auto& zone : zones)
                if (from < zone.second && zone.first < to)
                    return true;
            return false;
        }

        /** Leaves out a further stretch after each disturbance, for a song that takes a
            while to settle after one. */
        void extendDisturbances (juce::int64 samples) noexcept
        {
            for (auto& zone : zones)
                zone.second = std::min (zone.second + samples, length + 1);
        }

        juce::int64 undisturbedSamples() const noexcept
        {
            juce::int64 n = 0;
            for (juce::int64 i = 0; i < length; i += 480)
                n += disturbed (i) ? 0 : 480;
            return n;
        }

        // Frames become samples of the recording from the last place where the two were
        // known to match: the start, or a cycle after the server skipped or repeated frames.
        juce::uint32 anchorFrame = 0;
        juce::int64 anchorSample = 0;
        std::vector<std::pair<juce::uint32, juce::int64>> anchors;

        juce::int64 toSample (juce::uint32 frame) const noexcept { return anchorSample + (juce::int32) (frame - anchorFrame); }

        /** The frame a sample of the recording was recorded at. */
        juce::uint32 frameOfSample (juce::int64 sample) const noexcept
        {
            auto best = anchors.front();
            for (const auto& anchor : anchors)
                if (anchor.second <= sample)
                    best = anchor;
            return best.first + (juce::uint32) (sample - best.second);
        }

        /** The same from the last anchor at or before the frame, for lines out of cycle order. */
        juce::int64 sampleOfFrame (juce::uint32 frame) const noexcept
        {
            auto best = anchors.front();
            for (const auto& anchor : anchors)
                if ((juce::int32) (frame - anchor.first) >= 0)
                    best = anchor;
            return best.second + (juce::int32) (frame - best.first);
        }

        static std::optional<ProbeRun> load (const juce::File& folder, juce::String& error)
        {
            juce::StringArray lines;
            folder.getChildFile ("probe.log").readLines (lines);
            if (lines.isEmpty())
            {
                error = "no probe.log in " + folder.getFullPathName();
                return std::nullopt;
            }

            ProbeRun run;
            int channels = 0;
            bool started = false;
            std::vector<juce::int64> disturbances;

            for (const auto& line : lines)
            {
                auto parts = juce::StringArray::fromTokens (line, " ", "");
                if (parts.size() >= 2 && parts[0] == "start")
                {
                    run.start = (juce::uint32) parts[1].getLargeIntValue();
                    started = true;
                }
                else if (parts.size() >= 2 && parts[0] == "channels")
                {
                    channels = parts[1].getIntValue();
                }
            }

            if (! started || channels != numRecorded)
            {
                error = "the probe's log lacks its start or names " + juce::String (channels) + " channels";
                return std::nullopt;
            }

            run.anchorFrame = run.start;
            run.anchors.push_back ({ run.start, 0 });

            for (const auto& line : lines)
            {
                auto parts = juce::StringArray::fromTokens (line, " ", "");
                if (parts.isEmpty())
                    continue;

                const auto& kind = parts[0];
                if (kind == "period")
                {
                    run.period = parts[1].getIntValue();
                }
                else if (kind == "start")
                {
                    run.anchorFrame = run.start;
                    run.anchorSample = 0;
                }
                else if (kind == "gap" && parts.size() >= 4)
                {
                    run.anchorFrame = (juce::uint32) parts[2].getLargeIntValue();
                    run.anchorSample = parts[3].getLargeIntValue();
                    run.anchors.push_back ({ run.anchorFrame, run.anchorSample });
                    disturbances.push_back (run.anchorSample);
                }
                else if (kind == "xrun")
                {
                    // Reported a little after it happened, at the end of the log.
                    disturbances.push_back (run.sampleOfFrame ((juce::uint32) parts[1].getLargeIntValue()));
                }
                else if (kind == "transport" && parts.size() >= 12)
                {
                    TransportReport r;
                    r.sample = run.toSample ((juce::uint32) parts[1].getLargeIntValue());
                    r.rolling = parts[2].getIntValue() != 0;
                    r.position = parts[3].getLargeIntValue();
                    r.bbt = parts[4].getIntValue() != 0;
                    r.bar = parts[5].getIntValue();
                    r.beat = parts[6].getIntValue();
                    r.tick = parts[7].getIntValue();
                    r.ticksPerBeat = parts[8].getDoubleValue();
                    r.bpm = parts[9].getDoubleValue();
                    r.beatsPerBar = parts[10].getDoubleValue();
                    r.beatType = parts[11].getDoubleValue();
                    run.transport.push_back (r);
                }
            }

            for (const auto& line : lines)
            {
                auto parts = juce::StringArray::fromTokens (line, " ", "");
                if (parts.size() >= 3 && (parts[0] == "in" || parts[0] == "out"))
                {
                    // The relay is a client of its own: its lines are not in step with the gaps.
                    Midi m;
                    m.sample = run.sampleOfFrame ((juce::uint32) parts[1].getLargeIntValue());
                    juce::MemoryBlock bytes;
                    bytes.loadFromHexString (parts[2]);
                    m.bytes.assign ((const juce::uint8*) bytes.getData(), (const juce::uint8*) bytes.getData() + bytes.getSize());
                    (parts[0] == "in" ? run.in : run.out).push_back (m);
                }
            }

            juce::MemoryBlock raw;
            folder.getChildFile ("rec.raw").loadFileAsData (raw);
            run.length = (juce::int64) (raw.getSize() / (sizeof (float) * numRecorded));
            run.audio.setSize (numRecorded, (int) run.length);
            const auto* samples = static_cast<const float*> (raw.getData());
            for (int c = 0; c < numRecorded; ++c)
                for (juce::int64 i = 0; i < run.length; ++i)
                    run.audio.setSample (c, (int) i, samples[i * numRecorded + c]);

            for (auto at : disturbances)
                if (at + disturbanceAfter >= 0 && at - disturbanceBefore < run.length)
                    run.zones.push_back ({ at - disturbanceBefore, at + disturbanceAfter });

            // An xrun in the last half second may be reported only after the recording ended.
            run.zones.push_back ({ run.length - (juce::int64) (0.5 * sampleRate), run.length + 1 });

            return run;
        }
    };

    juce::String seconds (juce::int64 sample)
    {
        return juce::String ((double) sample / sampleRate, 3) + " s";
    }

    //==============================================================================
    /** The song along the recording: from each point's sample on, running or not, at a
        song position moving by a fixed amount per sample. */
    struct SongMap
    {
        struct Point
        {
            juce::int64 sample = 0;
            bool running = false;
            double ppq = 0.0;
            double quarterNotesPerSample = 0.0;
        };

        std::vector<Point> points; // in order of their samples

        void add (const Point& p)
        {
            while (! points.empty() && points.back().sample >= p.sample)
                points.pop_back();
            points.push_back (p);
        }

        const Point* at (juce::int64 sample) const
        {
            const Point* found = nullptr;
            for (const auto& p : points)
            {
                if (p.sample > sample)
                    break;
                found = &p;
            }
            return found;
        }

        juce::int64 nextChangeAfter (juce::int64 sample) const
        {
            for (const auto& p : points)
                if (p.sample > sample)
                    return p.sample;
            return std::numeric_limits<juce::int64>::max();
        }

        /** Samples where the transport stops or jumps: hits due right there may go either way. */
        std::vector<juce::int64> edges() const
        {
            std::vector<juce::int64> result;
            for (size_t i = 1; i < points.size(); ++i)
                if (points[i - 1].running && ! points[i].running)
                    result.push_back (points[i].sample);
            return result;
        }
    };

    /** The transport as JACK reported it to every client (jalv passes each change on to
        the LV2): the transport frame at the reported tempo from each report on, the
        tempo map the stage's timebase master gives (jack_transport's), whose BBT must
        agree with it to a tick wherever the transport rolls. */
    SongMap songFromJackTransport (const ProbeRun& run, juce::StringArray& disagreements, int& freshReports)
    {
        SongMap map;
        freshReports = 0;
        const ProbeRun::TransportReport* previous = nullptr;

        for (const auto& r : run.transport)
        {
            if (! r.bbt)
                continue;

            const auto quarterNotesPerBeat = 4.0 / r.beatType;
            const auto fromFrames = (double) r.position / sampleRate * r.bpm / 60.0 * quarterNotesPerBeat;
            map.add ({ r.sample, r.rolling, fromFrames, r.rolling ? r.bpm / 60.0 / sampleRate * quarterNotesPerBeat : 0.0 });

            const auto expected = previous == nullptr ? 0.0
                                                      : (double) previous->position + (previous->rolling ? (double) (r.sample - previous->sample) : 0.0);
            const auto fresh = previous == nullptr || r.rolling != previous->rolling || r.bpm != previous->bpm
                               || std::abs ((double) r.position - expected) > sampleRate;
            if (fresh && r.rolling)
                ++freshReports;

            if (fresh && r.rolling && ! run.disturbed (r.sample - 2400, r.sample + 2400))
            {
                const auto fromBbt = ((r.bar - 1) * r.beatsPerBar + (r.beat - 1) + r.tick / r.ticksPerBeat) * quarterNotesPerBeat;
                if (std::abs (fromBbt - fromFrames) > 1.01 / r.ticksPerBeat * quarterNotesPerBeat)
                    disagreements.add ("at " + seconds (r.sample) + " JACK reported " + juce::String (fromBbt, 4)
                                       + " quarter notes in BBT and " + juce::String (fromFrames, 4) + " from its frame and tempo");
            }
            previous = &r;
        }
        return map;
    }

    /** The transport as JACK reports it with no timebase master (jalv passes on only its
        frame and whether it rolls): the frame at 120 BPM, the tempo the LV2 keeps until
        a host gives one, from each report on. Counts the reports of a start and of a
        relocation while rolling. */
    SongMap songFromJackFrames (const ProbeRun& run, int& starts, int& relocations)
    {
        SongMap map;
        starts = relocations = 0;
        constexpr double quarterNotesPerSample = 2.0 / sampleRate;
        const ProbeRun::TransportReport *previous = nullptr, *lastRolling = nullptr;

        for (const auto& r : run.transport)
        {
            map.add ({ r.sample, r.rolling, (double) r.position * quarterNotesPerSample, r.rolling ? quarterNotesPerSample : 0.0 });

            // A relocation while rolling passes through a cycle or two of "starting".
            if (r.rolling && (previous == nullptr || ! previous->rolling))
                ++starts;
            if (r.rolling && lastRolling != nullptr)
            {
                const auto carried = lastRolling->position + (r.sample - lastRolling->sample);
                const auto briefStop = previous->rolling || r.sample - previous->sample < (juce::int64) (0.2 * sampleRate);
                if (briefStop && std::abs ((double) (r.position - carried)) > sampleRate)
                    ++relocations;
            }
            if (r.rolling)
                lastRolling = &r;
            previous = &r;
        }
        return map;
    }

    /** The app's own transport at 120 BPM from bar 1, from the sample it started on, in
        JACK's time as the recorder saw it: cycles the server skipped count as time gone
        by, once the period after them confirms the jump (a period that only came late
        bears the next cycle's frame, and the one after it the same again). */
    SongMap songFromOwnTransport (const ProbeRun& run, juce::int64 startSample)
    {
        constexpr double quarterNotesPerSample = 2.0 / sampleRate;
        SongMap map;
        map.add ({ 0, false, 0.0, 0.0 });
        map.add ({ startSample, true, 0.0, quarterNotesPerSample });

        auto expectedFrame = run.frameOfSample (startSample) + (juce::uint32) run.period;
        juce::int64 behind = 0, played = run.period;
        bool wasBehind = false;
        for (auto sample = startSample + run.period; sample < run.length; sample += run.period)
        {
            const auto frame = run.frameOfSample (sample);
            behind += (juce::int32) (frame - expectedFrame);
            expectedFrame = frame + (juce::uint32) run.period;

            if (behind > 0 && wasBehind)
            {
                played += std::exchange (behind, 0);
                map.add ({ sample, true, (double) played * quarterNotesPerSample, quarterNotesPerSample });
            }
            wasBehind = behind > 0;
            played += run.period;
        }
        return map;
    }

    /** The song a MIDI clock gives, as MIDI defines it: start puts the song at its
        beginning and continue where it was (or where a song position pointer moved
        it while stopped); the first clock after either plays that position, each
        further clock 1/24 quarter note later; between two clocks the song moves
        evenly; stop stops it where it is, no further than the next clock.
        delaySamples moves every message later (the mean delay of a jittered run). */
    SongMap songFromMidiClock (const std::vector<ProbeRun::Midi>& events, double delaySamples, int& clocks, int& stops, int& continues)
    {
        struct Anchor
        {
            double sample;
            double ppq;
        };
        SongMap map;
        map.add ({ 0, false, 0.0, 0.0 });

        juce::int64 position = 0; // in clocks
        bool running = false, armed = false;
        std::vector<Anchor> segment;
        clocks = stops = continues = 0;

        const auto closeSegment = [&] (std::optional<double> stopSample) {
            for (size_t i = 0; i < segment.size(); ++i)
            {
                double perSample = 0.0;
                if (i + 1 < segment.size())
                    perSample = (segment[i + 1].ppq - segment[i].ppq) / (segment[i + 1].sample - segment[i].sample);
                else if (i > 0)
                    perSample = (segment[i].ppq - segment[i - 1].ppq) / (segment[i].sample - segment[i - 1].sample);
                else
                    perSample = 2.0 / sampleRate;

                map.add ({ (juce::int64) std::ceil (segment[i].sample), true, segment[i].ppq, perSample });

                if (i + 1 == segment.size() && stopSample.has_value())
                {
                    const auto along = std::min (1.0 / 24.0, (*stopSample - segment[i].sample) * perSample);
                    map.add ({ (juce::int64) std::ceil (*stopSample), false, segment[i].ppq + along, 0.0 });
                }
            }
            segment.clear();
        };

        for (const auto& e : events)
        {
            if (e.bytes.empty())
                continue;

            const auto at = (double) e.sample + delaySamples;
            switch (e.bytes[0])
            {
                case 0xfa:
                    closeSegment (at);
                    position = 0;
                    running = false;
                    armed = true;
                    break;
                case 0xfb:
                    closeSegment (at);
                    running = false;
                    armed = true;
                    ++continues;
                    break;
                case 0xfc:
                    if (running)
                        ++stops;
                    closeSegment (at);
                    running = false;
                    armed = false;
                    break;
                case 0xf2:
                    if (! running && e.bytes.size() >= 3)
                        position = (juce::int64) (((e.bytes[2] & 0x7f) << 7) | (e.bytes[1] & 0x7f)) * 6;
                    break;
                case 0xf8:
                    if (armed)
                    {
                        armed = false;
                        running = true;
                    }
                    else if (running)
                    {
                        ++position;
                    }
                    else
                    {
                        break;
                    }
                    ++clocks;
                    segment.push_back ({ at, (double) position / 24.0 });
                    break;
                default: break;
            }
        }

        closeSegment (std::nullopt);
        return map;
    }

    //==============================================================================
    /** The offline host's view of the song map, block by block. */
    class MapPlayHead final : public juce::AudioPlayHead
    {
    public:
        explicit MapPlayHead (const SongMap& m) : map (m) {}
        void moveTo (juce::int64 sample) noexcept { current = sample; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setTimeInSamples (current);

            if (const auto* p = map.at (current))
            {
                info.setIsPlaying (p->running);
                info.setPpqPosition (p->ppq + (double) (current - p->sample) * p->quarterNotesPerSample);
                info.setBpm (p->quarterNotesPerSample > 0.0 ? p->quarterNotesPerSample * 60.0 * sampleRate : 120.0);
            }
            else
            {
                info.setIsPlaying (false);
                info.setPpqPosition (0.0);
                info.setBpm (120.0);
            }
            return info;
        }

    private:
        const SongMap& map;
        juce::int64 current = 0;
    };

    /** The default kit through the built VST3 along the song: the main pair and the left
        channel of each voice's bus, as recorded. */
    juce::AudioBuffer<float> renderAlong (const SongMap& map, juce::int64 numSamples, juce::String& error)
    {
        juce::AudioBuffer<float> result (numRecorded, (int) numSamples);
        result.clear();

        auto instance = HostedPlugin::load (moduleUnderTest(), sampleRate, renderBlock, error);
        if (instance == nullptr)
        {
            error = "cannot load the module: " + error;
            return result;
        }

        instance->releaseResources();
        auto layout = instance->getBusesLayout();
        for (auto& bus : layout.outputBuses)
            bus = juce::AudioChannelSet::stereo();
        if (! instance->setBusesLayout (layout))
        {
            error = "the module refuses seven stereo outputs";
            return result;
        }

        MapPlayHead playHead (map);
        instance->setNonRealtime (true);
        instance->setPlayHead (&playHead);
        instance->prepareToPlay (sampleRate, renderBlock);

        juce::AudioBuffer<float> block (instance->getTotalNumOutputChannels(), renderBlock);
        juce::MidiBuffer midi;

        for (juce::int64 start = 0; start < numSamples;)
        {
            // A block never straddles a change of the song, so each lands on its sample.
            const auto end = std::min ({ start + renderBlock, numSamples, map.nextChangeAfter (start) });
            const auto length = (int) (end - start);

            playHead.moveTo (start);
            block.setSize (block.getNumChannels(), length, false, false, true);
            block.clear();
            midi.clear();
            instance->processBlock (block, midi);

            result.copyFrom (0, (int) start, block, 0, 0, length);
            result.copyFrom (1, (int) start, block, 1, 0, length);
            for (int v = 0; v < numVoices; ++v)
                result.copyFrom (2 + v, (int) start, block, 2 + 2 * v, 0, length);

            start = end;
        }

        instance->setPlayHead (nullptr);
        instance->releaseResources();
        return result;
    }

    //==============================================================================
    /** Each voice's hits, one per step of the kit's pattern, as its bus carries them:
        rendered at 20 BPM, where every hit has died away before the next step. */
    struct HitLibrary
    {
        struct Hit
        {
            int step = 0;
            std::vector<float> samples;
        };

        std::array<std::vector<Hit>, numVoices> hits;
        juce::String error;

        static HitLibrary make()
        {
            HitLibrary library;
            constexpr double slowBpm = 20.0;
            constexpr int stepSamples = (int) (sampleRate * 60.0 / slowBpm / 4.0); // a sixteenth
            constexpr int steps = 16;

            SongMap map;
            map.add ({ 0, true, 0.0, slowBpm / 60.0 / sampleRate });
            const auto rendered = renderAlong (map, (juce::int64) stepSamples * (steps + 1), library.error);
            if (library.error.isNotEmpty())
                return library;

            for (int v = 0; v < numVoices; ++v)
            {
                const auto* bus = rendered.getReadPointer (2 + v);
                for (int s = 0; s < steps; ++s)
                {
                    const auto begin = s * stepSamples;
                    bool sounds = false;
                    for (int i = begin; i < begin + 4; ++i)
                        sounds = sounds || bus[i] != 0.0f;
                    if (! sounds)
                        continue;

                    if (bus[begin + stepSamples - 1] != 0.0f)
                    {
                        library.error = "voice " + juce::String (v + 1) + "'s hit on step " + juce::String (s + 1)
                                        + " still sounds after a sixteenth at 20 BPM";
                        return library;
                    }

                    Hit hit;
                    hit.step = s;
                    auto last = begin + stepSamples - 1;
                    while (last > begin && bus[last] == 0.0f)
                        --last;
                    hit.samples.assign (bus + begin, bus + last + 1);
                    library.hits[(size_t) v].push_back (std::move (hit));
                }
            }

            return library;
        }
    };

    struct Trigger
    {
        juce::int64 sample = 0;
        int step = 0;
    };

    struct Parse
    {
        std::vector<Trigger> triggers;
        std::vector<juce::int64> strays; // sound that is no hit of the kit
    };

    constexpr float sampleTolerance = 1.0e-6f;

    /** A bus read as a row of the library's hits, each from its trigger until the next:
        every sample must be the current hit's, or start another. */
    Parse parseHits (const float* bus, juce::int64 from, juce::int64 to, const std::vector<HitLibrary::Hit>& hits)
    {
        Parse parse;
        const HitLibrary::Hit* current = nullptr;
        juce::int64 triggered = 0;
        bool lost = false; // after a stray: every sample may start a hit

        // A voice's first sample of a hit is what it played last (silence for a hit on
        // its own): it is not compared.
        const auto expected = [&] (juce::int64 i) -> float {
            if (current == nullptr)
                return 0.0f;
            const auto k = i - triggered;
            if (k == 0)
                return bus[i];
            return k < (juce::int64) current->samples.size() ? current->samples[(size_t) k] : 0.0f;
        };

        // How many samples from `at` on are the hit's (zeros after its end).
        const auto matching = [&] (juce::int64 at, const HitLibrary::Hit& hit, juce::int64 limit) {
            juce::int64 k = 1;
            for (; k < limit && at + k < to; ++k)
            {
                const auto value = k < (juce::int64) hit.samples.size() ? hit.samples[(size_t) k] : 0.0f;
                if (std::abs (bus[at + k] - value) > sampleTolerance)
                    break;
            }
            return k;
        };

        // A hit starts at `at` when its first 48 samples are there; of the steps whose hits
        // begin alike (a different decay), the one that goes on longest.
        const auto startsAt = [&] (juce::int64 at) -> const HitLibrary::Hit* {
            if (at < from)
                return nullptr;

            const HitLibrary::Hit* best = nullptr;
            juce::int64 longest = 0;
            for (const auto& hit : hits)
            {
                const auto needed = std::min<juce::int64> ({ 48, (juce::int64) hit.samples.size(), to - at });
                if (needed < 8 || matching (at, hit, needed) < needed)
                    continue;

                const auto length = matching (at, hit, (juce::int64) hit.samples.size() + 4800);
                if (best == nullptr || length > longest)
                {
                    best = &hit;
                    longest = length;
                }
            }
            return best;
        };

        for (juce::int64 i = from; i < to; ++i)
        {
            if (! lost && std::abs (bus[i] - expected (i)) <= sampleTolerance)
                continue;

            // A new hit began here or a few samples before (its first samples may be too
            // quiet to tell from what the last one left).
            const HitLibrary::Hit* found = nullptr;
            juce::int64 at = i;
            for (juce::int64 back = lost ? 0 : 16; back >= 0 && found == nullptr; --back)
            {
                at = i - back;
                found = startsAt (at);
            }

            if (found != nullptr)
            {
                current = found;
                triggered = at;
                lost = false;
                parse.triggers.push_back ({ at, found->step });
                i = at; // the loop moves on to the hit's second sample
            }
            else if (! lost)
            {
                lost = true;
                parse.strays.push_back (i);
            }
        }

        return parse;
    }

    bool nearAny (juce::int64 sample, const std::vector<juce::int64>& edges, juce::int64 margin)
    {
        for (auto e : edges)
            if (std::abs (sample - e) <= margin)
                return true;
        return false;
    }

    /** Every hit of the reference on the voice's bus, once, within the tolerance, and the
        same step's sound; nothing else. Hits due right at a stop of the transport may go
        either way. */
    /** Whether a hit due at a sample may sound a given distance away: whole steps
        of the song after an xrun (see expectPlaysAlong). */
    using ExcusedMove = std::function<bool (juce::int64 due, juce::int64 by)>;

    juce::StringArray compareTriggers (int voice, const Parse& recorded, const Parse& reference, juce::int64 tolerance,
                                       const ProbeRun& run, const std::vector<juce::int64>& edges, const ExcusedMove& excused,
                                       std::vector<juce::int64>& movedAfterXruns)
    {
        juce::StringArray problems;
        const auto name = "voice " + juce::String (voice + 1) + ": ";
        const auto from = (juce::int64) 0, to = run.length;

        for (auto s : recorded.strays)
            if (! run.disturbed (s - 2 * tolerance, s + 1))
                problems.add (name + "sound at " + seconds (s) + " that is no hit of the kit (a hit cut short or restarted)");

        // Hits are paired first; one left without a partner near an xrun is not held against the run.
        const auto nearXrun = [&] (juce::int64 t) { return run.disturbed (t - 2 * tolerance - 1, t + 2 * tolerance + 1); };
        const auto inside = [&] (const Trigger& t) { return t.sample >= from + tolerance && t.sample < to - tolerance; };
        std::vector<Trigger> rec, ref;
        for (const auto& t : recorded.triggers)
            if (inside (t))
                rec.push_back (t);
        for (const auto& t : reference.triggers)
            if (inside (t))
                ref.push_back (t);

        // A hit missing where the reference has it and the same step's hit sounding near
        // there are one fault: the hit moved. Both are collected first and paired after.
        std::vector<Trigger> missing, extra;
        size_t i = 0, j = 0;
        while (i < rec.size() || j < ref.size())
        {
            if (i < rec.size() && j < ref.size() && std::abs (rec[i].sample - ref[j].sample) <= tolerance)
            {
                if (rec[i].step != ref[j].step && ! nearXrun (rec[i].sample))
                    problems.add (name + "the hit at " + seconds (rec[i].sample) + " is step " + juce::String (rec[i].step + 1)
                                  + "'s, the reference plays step " + juce::String (ref[j].step + 1));
                ++i;
                ++j;
            }
            else if (j < ref.size() && (i == rec.size() || rec[i].sample > ref[j].sample))
            {
                if (! nearAny (ref[j].sample, edges, tolerance) && ! nearXrun (ref[j].sample))
                    missing.push_back (ref[j]);
                ++j;
            }
            else
            {
                if (! nearAny (rec[i].sample, edges, tolerance) && ! nearXrun (rec[i].sample))
                {
                    const auto doubled = i > 0 && rec[i - 1].step == rec[i].step && rec[i].sample - rec[i - 1].sample <= 2 * tolerance + 480;
                    if (doubled)
                        problems.add (name + "step " + juce::String (rec[i].step + 1) + " sounds at " + seconds (rec[i].sample)
                                      + " a second time (doubled)");
                    else
                        extra.push_back (rec[i]);
                }
                ++i;
            }
        }

        constexpr juce::int64 movedAtMost = 2400;
        for (const auto& due : missing)
        {
            const auto moved = std::find_if (extra.begin(), extra.end(), [&] (const Trigger& t) {
                return t.step == due.step && std::abs (t.sample - due.sample) <= movedAtMost;
            });
            if (moved != extra.end() && excused && excused (due.sample, moved->sample - due.sample))
            {
                movedAfterXruns.push_back (due.sample);
                extra.erase (moved);
            }
            else if (moved != extra.end())
            {
                problems.add (name + "step " + juce::String (due.step + 1) + " due at " + seconds (due.sample) + " sounds "
                              + juce::String (std::abs (moved->sample - due.sample)) + " samples "
                              + (moved->sample > due.sample ? "late" : "early"));
                extra.erase (moved);
            }
            else
            {
                problems.add (name + "step " + juce::String (due.step + 1) + " due at " + seconds (due.sample) + " is missing");
            }
        }
        for (const auto& t : extra)
            problems.add (name + "step " + juce::String (t.step + 1) + " sounds at " + seconds (t.sample) + " where the reference has no hit");

        if (problems.size() > 8)
            problems.removeRange (8, problems.size() - 8);

        return problems;
    }

    double rmsDb (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double sum = 0.0;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = start; i < start + length; ++i)
                sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

        const auto rms = std::sqrt (sum / (2.0 * length));
        return rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
    }

    juce::AudioBuffer<float> mainPair (const juce::AudioBuffer<float>& buffer, juce::int64 length)
    {
        juce::AudioBuffer<float> pair (2, (int) length);
        pair.copyFrom (0, 0, buffer, 0, 0, (int) length);
        pair.copyFrom (1, 0, buffer, 1, 0, (int) length);
        return pair;
    }

    /** The main outputs: the same hits within the tolerance, and (unless the clock was
        jittered) the level per 1/128 note within 1 dB. */
    juce::StringArray compareMain (const ProbeRun& run, const juce::AudioBuffer<float>& reference,
                                   juce::int64 tolerance, double bpm, bool compareLevels,
                                   const std::vector<juce::int64>& edges, int& numHits)
    {
        const auto& recorded = run.audio;
        const auto length = run.length;
        juce::StringArray problems;
        const auto rec = mainPair (recorded, length);
        const auto ref = mainPair (reference, length);

        // The onset detector looks 25 ms back: an xrun's debris may hide a hit just after it.
        const auto nearXrun = [&] (juce::int64 t) { return run.disturbed (t - 2 * tolerance - 1200, t + 2 * tolerance + 1); };

        const OnsetDetector detector;
        auto recHits = detector.detect (rec, sampleRate);
        auto refHits = detector.detect (ref, sampleRate);

        const auto keep = [&] (std::vector<int>& hits) {
            hits.erase (std::remove_if (hits.begin(), hits.end(), [&] (int h) { return h < tolerance || h >= length - tolerance || nearAny (h, edges, tolerance); }),
                        hits.end());
        };
        keep (recHits);
        keep (refHits);
        numHits = (int) refHits.size();

        if (refHits.empty())
            problems.add ("the reference has no hits");

        // The level per 1/128 note, the reference's window moved within the tolerance to
        // the nearest match (a hit moved within it carries its level along).
        const auto window = (int) std::lround (sampleRate * 60.0 / bpm / 32.0);
        const auto shift = (int) tolerance;
        const auto levelDiffers = [&] (int start, juce::String& text) {
            if (start - shift < 0 || start + window + shift > (int) length)
                return false;

            const auto recDb = rmsDb (rec, start, window);
            auto nearestDb = rmsDb (ref, start, window);
            for (int s = -shift; s <= shift; ++s)
            {
                const auto shiftedDb = rmsDb (ref, start + s, window);
                if (std::abs (shiftedDb - recDb) < std::abs (nearestDb - recDb))
                    nearestDb = shiftedDb;
            }

            if (recDb < quietDb && nearestDb < quietDb)
                return false;

            text = juce::String (recDb, 2) + " dB, in the reference " + juce::String (nearestDb, 2) + " dB";
            return ! (std::abs (recDb - nearestDb) <= levelToleranceDb);
        };

        // An onset one side has and the other lacks counts where the sound differs there
        // too: the detector's thresholds may tip either way for the same sound.
        const auto soundDiffersAround = [&] (int at) {
            juce::String text;
            return levelDiffers (juce::jmax (shift, at - window / 2), text) || levelDiffers (at, text);
        };

        size_t i = 0, j = 0;
        while ((i < recHits.size() || j < refHits.size()) && problems.size() < 8)
        {
            if (i < recHits.size() && j < refHits.size() && std::abs (recHits[i] - refHits[j]) <= tolerance)
            {
                ++i;
                ++j;
            }
            else if (j < refHits.size() && (i == recHits.size() || recHits[i] > refHits[j]))
            {
                if (! nearXrun (refHits[j]) && (! compareLevels || soundDiffersAround (refHits[j])))
                    problems.add ("main: the hit due at " + seconds (refHits[j]) + " is missing");
                ++j;
            }
            else
            {
                if (! nearXrun (recHits[i]) && (! compareLevels || soundDiffersAround (recHits[i])))
                    problems.add ("main: a hit at " + seconds (recHits[i]) + " where the reference has none");
                ++i;
            }
        }

        if (! compareLevels)
            return problems;

        for (int start = shift; start + window + shift <= (int) length && problems.size() < 8; start += window)
        {
            if (nearAny (start, edges, window + shift) || nearAny (start + window, edges, window + shift)
                || run.disturbed (start - shift - window, start + window + shift))
                continue;

            juce::String text;
            if (levelDiffers (start, text))
                problems.add ("main: the level from " + seconds (start) + " is " + text);
        }

        return problems;
    }

    //==============================================================================
    struct Expectation
    {
        juce::int64 tolerance = 2;
        bool compareMainHits = true;
        bool compareLevels = true;
        bool realignAfterXruns = false;
        double realignUnit = 0.0; // samples; 0: a clock's spacing, from the song
        double bpm = 120.0;
    };

    /** The whole comparison of a run against the reference along its song. */
    void expectPlaysAlong (const ProbeRun& run, const SongMap& map, const Expectation& expectation)
    {
        const auto undisturbed = run.undisturbedSamples();
        ASSERT_GE (undisturbed, run.length * 35 / 100) << "xruns left less than 35 % of the run to check";

        juce::String error;
        const auto reference = renderAlong (map, run.length, error);
        ASSERT_TRUE (error.isEmpty()) << error;

        static const auto library = HitLibrary::make();
        ASSERT_TRUE (library.error.isEmpty()) << library.error;

        // SABRO_JACK_DUMP=FOLDER keeps the reference and the library as raw floats.
        if (const auto dump = juce::SystemStats::getEnvironmentVariable ("SABRO_JACK_DUMP", {}); dump.isNotEmpty())
        {
            juce::File folder (dump);
            folder.createDirectory();
            juce::FileOutputStream ref (folder.getChildFile ("reference.raw"));
            ref.setPosition (0);
            ref.truncate();
            for (int i = 0; i < reference.getNumSamples(); ++i)
                for (int c = 0; c < numRecorded; ++c)
                    ref.writeFloat (reference.getSample (c, i));
            for (int v = 0; v < numVoices; ++v)
                for (const auto& hit : library.hits[(size_t) v])
                {
                    juce::FileOutputStream out (folder.getChildFile ("hit-" + juce::String (v + 1) + "-" + juce::String (hit.step + 1) + ".raw"));
                    out.setPosition (0);
                    out.truncate();
                    out.write (hit.samples.data(), hit.samples.size() * sizeof (float));
                }
        }

        const auto edges = map.edges();
        juce::StringArray problems;

        std::array<Parse, numVoices> recorded, expected;
        int voiceHits = 0;
        for (int v = 0; v < numVoices; ++v)
        {
            recorded[(size_t) v] = parseHits (run.audio.getReadPointer (2 + v), 0, run.length, library.hits[(size_t) v]);
            expected[(size_t) v] = parseHits (reference.getReadPointer (2 + v), 0, run.length, library.hits[(size_t) v]);
            EXPECT_TRUE (expected[(size_t) v].strays.empty()) << "the reference itself has sound that is no hit on voice " << v + 1;
            voiceHits += (int) expected[(size_t) v].triggers.size();
        }

        // Following a clock, an xrun may lose a clock on its way to the app (its sender
        // late in that cycle): the song then plays a clock behind until the next song
        // position. With its own transport, the app and the recorder may each take a
        // late period for skipped frames, or not: the song goes on a period away. After
        // each xrun the reference may move by such whole steps (each xrun adding its
        // own) to where the app's song went on; nowhere else.
        auto adjusted = run;
        int clockShifts = 0;
        double realignStep = 0.0;
        if (expectation.realignAfterXruns)
        {
            double samplesPerClock = 0.0;
            std::vector<juce::int64> bounds { 0, run.length };
            for (size_t i = 0; i < map.points.size(); ++i)
            {
                if (map.points[i].running && samplesPerClock == 0.0)
                    samplesPerClock = 1.0 / (24.0 * map.points[i].quarterNotesPerSample);
                if (map.points[i].running && (i == 0 || ! map.points[i - 1].running))
                    bounds.push_back (map.points[i].sample);
            }
            std::vector<juce::int64> afterXrun;
            for (const auto& zone : run.zones)
            {
                bounds.push_back (zone.second);
                afterXrun.push_back (zone.second);
            }
            std::sort (bounds.begin(), bounds.end());
            bounds.erase (std::unique (bounds.begin(), bounds.end()), bounds.end());

            const auto matches = [&] (juce::int64 from, juce::int64 to, juce::int64 by) {
                int n = 0;
                for (int v = 0; v < numVoices; ++v)
                    for (const auto& t : expected[(size_t) v].triggers)
                        if (t.sample >= from && t.sample < to)
                            for (const auto& r : recorded[(size_t) v].triggers)
                                if (r.step == t.step && std::abs (r.sample - (t.sample + by)) <= expectation.tolerance)
                                {
                                    ++n;
                                    break;
                                }
                return n;
            };

            // Each xrun may add its own step to where the song went on: the offset is
            // sought around the one before it as well as around none.
            juce::int64 previous = 0;
            if (expectation.realignUnit > 0.0)
                samplesPerClock = expectation.realignUnit;
            realignStep = samplesPerClock;

            for (size_t b = 0; b + 1 < bounds.size() && samplesPerClock > 0.0; ++b)
            {
                const auto from = bounds[b], to = bounds[b + 1];
                const auto afterAnXrun = std::find (afterXrun.begin(), afterXrun.end(), from) != afterXrun.end();

                // Candidates in order of preference: the same offset as before, none,
                // then whole steps away from either; a later one must match more hits.
                std::vector<juce::int64> candidates { previous, 0 };
                for (int k = 1; k <= 3; ++k)
                    for (const auto base : { previous, (juce::int64) 0 })
                        for (const auto sign : { -1, 1 })
                            candidates.push_back (base + (juce::int64) std::llround (sign * k * samplesPerClock));

                juce::int64 best = 0;
                int bestCount = -1;
                for (const auto by : candidates)
                    if (const auto n = matches (from, to, by); n > bestCount)
                    {
                        best = by;
                        bestCount = n;
                    }

                if (! afterAnXrun)
                {
                    // Without an xrun the song must play where the reference does.
                    if (best != 0 && bestCount > matches (from, to, 0))
                        problems.add ("from " + seconds (from) + " the song plays " + juce::String (best) + " samples away from the reference"
                                      + ", with no xrun before it");
                    previous = 0;
                    continue;
                }

                previous = best;
                if (best == 0)
                    continue;

                ++clockShifts;
                for (auto& parse : expected)
                    for (auto& t : parse.triggers)
                        if (t.sample >= from && t.sample < to)
                            t.sample += best;
                adjusted.zones.push_back ({ from, to }); // the mix is not compared there
            }
        }

        // The stretches above move by the offset most of their hits agree on. Within one,
        // a hit may still sound whole steps from it (a clock lost later in the stretch
        // than the xrun report that opened it): allowed after an xrun, until the song
        // is started or relocated again.
        ExcusedMove excused;
        if (expectation.realignAfterXruns && realignStep > 0.0)
            excused = [&] (juce::int64 due, juce::int64 by) {
                juce::int64 restarted = 0;
                for (size_t i = 1; i < map.points.size(); ++i)
                    if (map.points[i].sample <= due && map.points[i].running && ! map.points[i - 1].running)
                        restarted = map.points[i].sample;

                bool afterXrun = false;
                for (const auto& zone : run.zones)
                    afterXrun = afterXrun || (zone.second > restarted && zone.first <= due);
                if (! afterXrun)
                    return false;

                for (int k = 1; k <= 3; ++k)
                    if (std::abs (std::abs ((double) by) - k * realignStep) <= (double) expectation.tolerance)
                        return true;
                return false;
            };

        std::vector<juce::int64> movedAfterXruns;
        juce::StringArray voiceProblems;
        for (int v = 0; v < numVoices; ++v)
            voiceProblems.addArray (compareTriggers (v, recorded[(size_t) v], expected[(size_t) v], expectation.tolerance, run, edges,
                                                     excused, movedAfterXruns));

        // Nor is the mix compared around such a hit.
        for (const auto due : movedAfterXruns)
            adjusted.zones.push_back ({ due - (juce::int64) (4.0 * realignStep) - 4800, due + (juce::int64) (4.0 * realignStep) + 4800 });

        int mainHits = 0;
        if (expectation.compareMainHits)
            problems.addArray (compareMain (adjusted, reference, expectation.tolerance + 2, expectation.bpm,
                                            expectation.compareLevels, edges, mainHits));
        problems.addArray (voiceProblems);

        if (! movedAfterXruns.empty())
            std::cout << "  " << movedAfterXruns.size() << " hits whole " << (expectation.realignUnit > 0.0 ? "periods" : "clocks")
                      << " away from their stretch after an xrun" << std::endl;

        if (clockShifts > 0)
            std::cout << "  in " << clockShifts << " stretches after an xrun the app's song went on whole "
                      << (expectation.realignUnit > 0.0 ? "periods" : "clocks") << " away" << std::endl;

        std::cout << "  " << seconds (undisturbed) << " checked of " << seconds (run.length) << " (" << run.period
                  << "-frame periods" << (! run.zones.empty() ? ", " + juce::String ((int) run.zones.size()) + " xruns or skipped cycles left out" : juce::String())
                  << "): " << mainHits << " hits on the main outputs, " << voiceHits << " on the voices' buses, tolerance "
                  << expectation.tolerance << " samples" << std::endl;

        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    }

    std::optional<ProbeRun> loadRun (const juce::String& name)
    {
        juce::String error;
        auto run = ProbeRun::load (resultsFolder().getChildFile (name), error);
        if (! run.has_value())
            ADD_FAILURE() << name << ": " << error;
        return run;
    }

    //==============================================================================
    /** A note event at its tick of the song (480 to the quarter note at the run's 120 BPM). */
    struct NoteEvent
    {
        int tick = 0;
        bool on = false;
        int channel = 1, note = 0, velocity = 0;

        auto key() const noexcept { return std::make_tuple (tick, on, channel, note, velocity); }
        bool operator<(const NoteEvent& other) const noexcept { return key() < other.key(); }
        bool operator== (const NoteEvent& other) const noexcept { return key() == other.key(); }

        juce::String describe() const
        {
            return "tick " + juce::String (tick) + (on ? " on" : " off") + " ch " + juce::String (channel) + " note " + juce::String (note)
                   + (on ? " vel " + juce::String (velocity) : juce::String());
        }
    };

    constexpr int ticksPerQuarterNote = 480;
    constexpr double framesPerTick = sampleRate * 60.0 / 120.0 / ticksPerQuarterNote;

    std::optional<NoteEvent> noteEventOf (const juce::MidiMessage& m, int tick)
    {
        if (! m.isNoteOnOrOff())
            return std::nullopt;
        const auto on = m.isNoteOn();
        return NoteEvent { tick, on, m.getChannel(), m.getNoteNumber(), on ? m.getVelocity() : 0 };
    }

    /** The notes of a Standard MIDI File at 480 ticks to the quarter note, in order. */
    std::vector<NoteEvent> notesOfMidiFile (const juce::File& file, juce::String& error)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in, false) || midi.getTimeFormat() != ticksPerQuarterNote)
        {
            error = file.getFullPathName() + " is no MIDI file at " + juce::String (ticksPerQuarterNote) + " ticks to the quarter note";
            return {};
        }

        std::vector<NoteEvent> notes;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
                if (const auto note = noteEventOf (holder->message, juce::roundToInt (holder->message.getTimeStamp())))
                    notes.push_back (*note);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    /** What jack_midi_dump -a wrote ("  53248: 90 3c 64 note on ..."): each note at the
        dump's own count of the frames it ran, the first note-on counted as tick 0. */
    std::vector<NoteEvent> notesOfMidiDump (const juce::File& file)
    {
        juce::StringArray lines;
        file.readLines (lines);

        std::vector<std::pair<juce::int64, juce::MidiMessage>> events;
        for (const auto& line : lines)
        {
            const auto frame = line.upToFirstOccurrenceOf (":", false, false).trim();
            auto bytes = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), " ", "");
            bytes.removeEmptyStrings();
            if (frame.isEmpty() || ! frame.containsOnly ("0123456789") || bytes.size() < 3)
                continue;
            events.push_back ({ frame.getLargeIntValue(),
                                juce::MidiMessage (bytes[0].getHexValue32(), bytes[1].getHexValue32(), bytes[2].getHexValue32()) });
        }

        const auto firstOn = std::find_if (events.begin(), events.end(), [] (const auto& e) { return e.second.isNoteOn(); });
        if (firstOn == events.end())
            return {};

        const auto origin = firstOn->first;
        std::vector<NoteEvent> notes;
        for (const auto& [frame, message] : events)
            if (const auto note = noteEventOf (message, juce::roundToInt ((double) (frame - origin) / framesPerTick)))
                notes.push_back (*note);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    class JackRun : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            if (! resultsFolder().isDirectory())
                GTEST_FAIL() << "SABRO_JACK_RESULTS does not name the folder of the JACK runs";

            // A run that xruns spoiled in every try (periods of 64 frames on a machine
            // that cannot keep them) has nothing to check; run_jack.py said so.
            const auto spoiled = resultsFolder().getChildFile (GetParam()).getChildFile ("spoiled");
            if (spoiled.existsAsFile())
                GTEST_SKIP() << "spoiled by xruns: " << spoiled.loadFileAsString().trim();
        }
    };

    using LV2InJalv = JackRun;
    using LV2InJalvWithoutTimebase = JackRun;
    using StandaloneOwnTransport = JackRun;
    using StandaloneMidiClock = JackRun;
    using HitsSentAsMidi = JackRun;
    using LearntController = JackRun;

    /** The sample of each hit on a recorded channel. */
    std::vector<juce::int64> onsetsOf (const ProbeRun& run, int channel)
    {
        juce::AudioBuffer<float> bus (1, run.audio.getNumSamples());
        bus.copyFrom (0, 0, run.audio, channel, 0, run.audio.getNumSamples());
        const auto found = OnsetDetector().detect (bus, sampleRate);
        return { found.begin(), found.end() };
    }

    /** The "midiLearn" node of a saved state's "miscData", if it has one. */
    juce::ValueTree learntMappingsOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return juce::ValueTree::readFromData (data.getData(), data.getSize()).getChildWithName ("miscData").getChildWithName ("midiLearn");
    }

    /** A parameter's value in a saved state, if it holds the parameter. */
    std::optional<double> savedParameter (const juce::File& file, const juce::String& identifier)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto tree = juce::ValueTree::readFromData (data.getData(), data.getSize());
        for (const auto& node : tree)
            if (node.hasType ("PARAM") && node["id"].toString() == identifier)
                return (double) node["value"];
        return std::nullopt;
    }
}

TEST_P (LV2InJalv, FollowsJackTransportThroughATempoChangeAndARelocate)
{
    const auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    juce::StringArray disagreements;
    int freshReports = 0;
    const auto map = songFromJackTransport (*run, disagreements, freshReports);
    EXPECT_TRUE (disagreements.isEmpty()) << disagreements.joinIntoString ("\n");

    // The run did what it is meant to: played, changed the tempo and relocated while
    // rolling (JACK passes through "starting" for a cycle or two on the way).
    int tempoChanges = 0, relocations = 0;
    const SongMap::Point* lastRunning = nullptr;
    juce::int64 stoppedSince = -1;
    for (const auto& now : map.points)
    {
        if (! now.running)
        {
            if (stoppedSince < 0)
                stoppedSince = now.sample;
            continue;
        }

        const auto briefStop = stoppedSince < 0 || now.sample - stoppedSince < (juce::int64) (0.2 * sampleRate);
        if (lastRunning != nullptr && briefStop)
        {
            const auto carried = lastRunning->ppq + (double) (now.sample - lastRunning->sample) * lastRunning->quarterNotesPerSample;
            if (now.quarterNotesPerSample != lastRunning->quarterNotesPerSample)
                ++tempoChanges;
            else if (std::abs (carried - now.ppq) > 1.0)
                ++relocations;
        }

        lastRunning = &now;
        stoppedSince = -1;
    }
    EXPECT_GE (freshReports, 3) << "JACK reported fewer than a start, a tempo change and a relocation";
    EXPECT_GE (tempoChanges, 1) << "JACK reported no tempo change while rolling";
    EXPECT_GE (relocations, 1) << "JACK reported no relocation while rolling";

    expectPlaysAlong (*run, map, {});
}

TEST_P (LV2InJalvWithoutTimebase, PlaysAlongJacksFramesAt120BpmThroughARelocate)
{
    const auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    int starts = 0, relocations = 0;
    const auto map = songFromJackFrames (*run, starts, relocations);
    for (const auto& r : run->transport)
        EXPECT_FALSE (r.bbt) << "JACK reported BBT: some client is the timebase master";
    EXPECT_GE (starts, 1) << "JACK's transport did not start";
    EXPECT_GE (relocations, 1) << "JACK reported no relocation while rolling";

    expectPlaysAlong (*run, map, {});
}

TEST_P (StandaloneOwnTransport, PlaysFromTheCycleItStartedIn)
{
    const auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    // Play takes effect at the start of a block: the first sound lies in the cycle the
    // transport started in, which begins on a period boundary of the recording.
    juce::int64 first = -1;
    for (juce::int64 i = 0; i < run->length && first < 0; ++i)
        if (run->audio.getSample (0, (int) i) != 0.0f || run->audio.getSample (1, (int) i) != 0.0f)
            first = i;
    ASSERT_GE (first, 0) << "the app played nothing";

    // The app's song keeps JACK's time through xruns, as far as a client can tell it:
    // a period that came late may pass for skipped frames to one client and not to
    // another (the app and the recorder), so after an xrun the song may go on whole
    // periods away from where the recorder's frames put it.
    const auto startSample = first - first % run->period;
    Expectation expectation;
    expectation.realignAfterXruns = true;
    expectation.realignUnit = run->period;
    expectPlaysAlong (*run, songFromOwnTransport (*run, startSample), expectation);
}

TEST_P (StandaloneMidiClock, HitsWhereTheClockPutsThemNoneDoubledNoneMissing)
{
    auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    // The app learns the clocks' tempo from their spacing, smoothed: a clock that an
    // xrun held back pulls it off for a while, and the hits with it by a few samples
    // (a period's delay takes about a second to fade below a sample).
    run->extendDisturbances ((juce::int64) sampleRate);

    const auto jitterMs = resultsFolder().getChildFile (GetParam()).getChildFile ("jitter-ms").loadFileAsString().getDoubleValue();
    const auto jitterSamples = jitterMs * 0.001 * sampleRate;

    int clocks = 0, stops = 0, continues = 0;
    const auto map = songFromMidiClock (run->in, jitterSamples, clocks, stops, continues);
    EXPECT_GE (stops, 2) << "the clock was not stopped twice";
    EXPECT_GE (continues, 2) << "the clock did not continue twice";
    EXPECT_GT (clocks, 24 * 60) << "fewer clocks than a minute at 120 BPM";

    // Every message the relay took in went out again, but for those still held back
    // (by up to twice the jitter) when the run ended: each one due a period before
    // the last message out must be out.
    ASSERT_FALSE (run->out.empty()) << "the relay passed nothing on";
    ASSERT_LE (run->out.size(), run->in.size()) << "the relay passed on more than it took in";
    const auto lastOut = run->out.back().sample;
    const auto due = std::count_if (run->in.begin(), run->in.end(), [&] (const auto& m) {
        return (double) m.sample + 2.0 * jitterSamples + run->period < (double) lastOut;
    });
    EXPECT_GE ((juce::int64) run->out.size(), (juce::int64) due) << "the relay did not pass every message on";

    // The app's song position glides from clock to clock instead of jumping to each
    // (it may neither move back nor leap a step) and reaches each clock's position
    // when the clock is due. A clock late or early by up to the jitter moves a hit by
    // as much, and the measured tempo by a little more.
    Expectation expectation;
    expectation.tolerance = jitterMs > 0.0 ? (juce::int64) std::ceil (3.0 * jitterSamples) + 2 : 2;
    expectation.compareLevels = jitterMs == 0.0;

    // A jittered clock moves each hit by its own amount, so in the mix a hit meets the
    // tails of the ones before it differently from the reference: the hits are compared
    // on the voices' own buses, sample for sample, and the mix only where the clock is steady.
    expectation.compareMainHits = jitterMs == 0.0;
    expectation.realignAfterXruns = true;
    expectPlaysAlong (*run, map, expectation);
}

TEST_P (HitsSentAsMidi, NoteForNoteWhatTheExportHoldsForTheSameBars)
{
    const auto folder = resultsFolder().getChildFile (GetParam());
    const auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    juce::String error;
    const auto exported = notesOfMidiFile (folder.getChildFile ("export.mid"), error);
    ASSERT_FALSE (exported.empty()) << "nothing exported: " << error;
    const auto sent = notesOfMidiDump (folder.getChildFile ("midi.txt"));
    ASSERT_FALSE (sent.empty()) << "no note-on came out of the plug-in's MIDI out";

    // The song starts at JACK's frame 0 at 120 BPM (no timebase master), so the first
    // hit is the export's first note. Around each xrun the notes are not compared:
    // the song's ticks there, from JACK's transport as the recorder saw it.
    int starts = 0, relocations = 0;
    const auto map = songFromJackFrames (*run, starts, relocations);
    ASSERT_EQ (starts, 1) << "JACK's transport did not start once";
    ASSERT_EQ (relocations, 0) << "JACK's transport moved while it rolled";
    const auto tickAt = [&map] (juce::int64 sample) {
        const auto* point = map.at (sample);
        return point == nullptr ? 0.0 : (point->ppq + (double) (sample - point->sample) * point->quarterNotesPerSample) * ticksPerQuarterNote;
    };
    std::vector<std::pair<double, double>> leftOut;
    for (const auto& zone : run->zones)
        leftOut.push_back ({ tickAt (zone.first), tickAt (zone.second) });
    const auto undisturbed = [&leftOut] (const NoteEvent& e) {
        return std::none_of (leftOut.begin(), leftOut.end(), [&e] (const auto& z) { return e.tick >= z.first && e.tick < z.second; });
    };
    ASSERT_TRUE (undisturbed (sent.front())) << "an xrun fell on the first note, which places all the others";

    // Of the sent notes, those of the exported bars: their note-ons, and the note-offs
    // up to the export's last event (later ones end notes of the bars after them).
    const auto bars = folder.getChildFile ("bars").loadFileAsString().getIntValue();
    ASSERT_GT (bars, 0) << "the run does not say how many bars it exported";
    const auto end = bars * 4 * ticksPerQuarterNote;
    const auto lastExported = exported.back().tick;
    std::vector<NoteEvent> got, expected;
    for (const auto& e : sent)
        if (undisturbed (e) && (e.on ? e.tick < end : e.tick <= lastExported))
            got.push_back (e);
    for (const auto& e : exported)
        if (undisturbed (e))
            expected.push_back (e);

    juce::StringArray differences;
    std::vector<NoteEvent> missing, extra;
    std::set_difference (expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter (missing));
    std::set_difference (got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter (extra));
    for (const auto& e : missing)
        differences.add ("exported but not sent: " + e.describe());
    for (const auto& e : extra)
        differences.add ("sent but not exported: " + e.describe());

    // Most of the bars must have been compared, or a run all xruns could pass.
    const auto exportedOns = std::count_if (exported.begin(), exported.end(), [] (const auto& e) { return e.on; });
    const auto comparedOns = std::count_if (expected.begin(), expected.end(), [] (const auto& e) { return e.on; });
    EXPECT_GE (comparedOns * 2, exportedOns) << "xruns left fewer than half of the exported notes to compare";

    std::cout << "  " << comparedOns << " of " << exportedOns << " exported note-ons compared (" << bars << " bars, "
              << run->period << "-frame periods, " << run->zones.size() - 1 << " xruns or skipped cycles left out)" << std::endl;
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString ("\n");
}

TEST_P (LearntController, MovesItsKnobFromTheVoicesNextHitOnAndStaysLearnt)
{
    // A state with voice 1's level learnt by CC 20 on channel 1 (and another mapping),
    // opened by the host; while the song plays the probe sends CC 20 = 0 into the
    // plug-in's MIDI in.
    const auto folder = resultsFolder().getChildFile (GetParam());
    const auto run = loadRun (GetParam());
    ASSERT_TRUE (run.has_value());

    ASSERT_EQ (run->out.size(), 1u) << "the probe sent no controller, or more than one";
    ASSERT_EQ (run->out.front().bytes, (std::vector<juce::uint8> { 0xb0, 20, 0 }));
    const auto moved = run->out.front().sample;
    ASSERT_FALSE (run->disturbed (moved)) << "an xrun fell on the controller";

    // The kick played up to the controller; from there on a hit begins no more (the one
    // under way rings out, as a voice plays a value from its next hit) and, once that
    // has died away, its bus is silent to the end. The other voices play on.
    constexpr int kickChannel = 2; // Aux 1 L
    const auto kicks = onsetsOf (*run, kickChannel);
    const auto kicksBefore = std::count_if (kicks.begin(), kicks.end(), [&] (auto k) { return k >= moved - 2 * (juce::int64) sampleRate && k < moved; });
    EXPECT_GE (kicksBefore, 2) << "the kick did not play in the two seconds before the controller";
    for (const auto k : kicks)
        EXPECT_LT (k, moved + run->period) << "the kick hit again at " << seconds (k) << ", after the controller at " << seconds (moved);

    const auto diedAway = moved + (juce::int64) (0.75 * sampleRate);
    juce::int64 lastSound = -1;
    for (auto i = diedAway; i < run->length; ++i)
        if (run->audio.getSample (kickChannel, (int) i) != 0.0f)
            lastSound = i;
    EXPECT_EQ (lastSound, -1) << "voice 1 still sounds at " << seconds (lastSound);

    int laterHits = 0;
    for (int channel = kickChannel + 1; channel < numRecorded; ++channel)
        for (const auto hit : onsetsOf (*run, channel))
            laterHits += hit > diedAway ? 1 : 0;
    EXPECT_GT (laterHits, 4) << "the other voices stopped with the controller";
    std::cout << "  " << kicksBefore << " kicks in the 2 s before the controller at " << seconds (moved) << ", none after; "
              << laterHits << " hits of the other voices after it" << std::endl;

    // The app, closed by its window, saved its state again: the mappings it opened with,
    // and the level where the controller put it.
    const auto resaved = folder.getChildFile ("resaved.bin");
    if (resaved.existsAsFile())
    {
        const auto opened = learntMappingsOf (folder.getChildFile ("state.bin"));
        ASSERT_EQ (opened.getNumChildren(), 2);
        EXPECT_TRUE (learntMappingsOf (resaved).isEquivalentTo (opened)) << "the saved state lost or changed the learnt controllers";
        EXPECT_EQ (savedParameter (resaved, "VOICE1 LEVEL"), std::optional<double> (0.0));
    }
}

INSTANTIATE_TEST_SUITE_P (Periods, LV2InJalv, ::testing::Values ("lv2-64", "lv2-256"));
INSTANTIATE_TEST_SUITE_P (Periods, LV2InJalvWithoutTimebase, ::testing::Values ("lv2-alone-64", "lv2-alone-256"));
INSTANTIATE_TEST_SUITE_P (Periods, StandaloneOwnTransport, ::testing::Values ("standalone-64", "standalone-256"));
INSTANTIATE_TEST_SUITE_P (Clocks, StandaloneMidiClock, ::testing::Values ("clock-256", "clock-jitter-256"));
INSTANTIATE_TEST_SUITE_P (Periods, HitsSentAsMidi, ::testing::Values ("lv2-midi-out-256"));
INSTANTIATE_TEST_SUITE_P (Hosts, LearntController, ::testing::Values ("learn-lv2-256", "learn-app-256"));

TEST (JackBenchmark, ReportsThePluginsTimePerPeriod)
{
    for (const auto* name : { "bench-64", "bench-256" })
    {
        const auto text = resultsFolder().getChildFile (name).getChildFile ("bench.json").loadFileAsString();
        EXPECT_TRUE (text.isNotEmpty()) << name << ": no figures";
        std::cout << "  " << name << ": " << text.trim() << std::endl;
    }
}
