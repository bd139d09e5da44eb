/*
 * Builds random but repeatable songs for the sequencer from a seed: patterns, an optional pattern
 * chain, and a run of host blocks with their transport and MIDI. One generator is seeded first and
 * then passed through the helpers, so the order of the draws is part of what a seed means, and a
 * draw added or moved changes what follows it. A single block object carries play state, tempo,
 * position and metre from one block to the next, and a copy of it is stored for each. The feature
 * flags leave parts out, for narrowing down a failure. The remaining functions measure a finished
 * scenario and put one of its blocks into words.
 */
#include "support/SequencerScenario.h"

#include "base/StepCondition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ORB::Scenario
{
    // Looks for each name as a case-sensitive substring, so any separator between names will do,
    // and an empty string leaves every feature here on. A new name must not contain another one,
    // or asking for it would turn off both.
    Features Features::without (const std::string& names)
    {
        Features features;
        const auto has = [&names] (const char* name) { return names.find (name) != std::string::npos; };
        features.firstPassConditions = ! has ("first");
        features.patternSwitches = ! has ("switches");
        features.fillNotes = ! has ("fillnotes");
        features.fastestSpeed = ! has ("x12");
        features.nonFinitePositions = ! has ("nonfinite");
        features.blocksWithoutAudio = ! has ("silent");
        features.chains = ! has ("chains");
        return features;
    }

    // Starts from 1, so a scenario without blocks still gives a usable size.
    int SongScenario::maximumBlockSize() const
    {
        int largest = 1;
        for (const auto& block : blocks)
            largest = std::max (largest, block.numSamples);
        return largest;
    }

    juce::int64 SongScenario::totalSamples() const
    {
        juce::int64 total = 0;
        for (const auto& block : blocks)
            total += block.numSamples;
        return total;
    }

    // Finds the block holding the sample, then steps back by blocksBefore. With blocks of 100, 50
    // and 200 samples, sample 120 lies in block 1, and blocksBefore 1 describes block 0.
    std::string SongScenario::describeBlockAt (juce::int64 sample, int blocksBefore) const
    {
        juce::int64 end = 0;
        size_t found = 0;
        // A sample equal to a block's end belongs to the next block: with a first block of 100
        // samples, sample 100 is in block 1.
        while (found < blocks.size() && sample >= end + blocks[found].numSamples)
            end += blocks[found++].numSamples;

        // The text is empty when the sample lies past the last block, or when there are fewer
        // blocks before it than asked for.
        if (found == blocks.size() || (int) found < blocksBefore)
            return {};

        juce::int64 start = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto& block = blocks[b];
            // Adds on the left instead of subtracting from found, as the indices are unsigned.
            if (b + (size_t) blocksBefore == found)
            {
                std::ostringstream text;
                text.precision (12);
                text << "block " << b << " from sample " << start << " (" << block.numSamples << " samples at " << sampleRate << " Hz): ";
                // What block.playing means depends on the clock: the host's play state, or the
                // app's own play button. With a MIDI clock, starts, stops and tempo come from the
                // messages listed at the end.
                if (clock == Clock::host)
                    text << (block.playing ? "playing" : "stopped") << " from " << block.ppq << " at " << block.bpm << " BPM, "
                         << block.numerator << "/" << block.denominator << " from " << block.barStart;
                else if (clock == Clock::ownTransport)
                    text << "own transport, play " << (block.playing ? "pressed" : "not pressed") << ", tempo " << block.bpm;
                else
                    text << "MIDI clock";

                text << ", fill button " << (block.fillButton ? "on" : "off") << (block.audio ? ", " : ", no audio, ") << block.midi.size()
                     << " MIDI messages";
                for (const auto& m : block.midi)
                    text << juce::String::formatted (m.size == 1 ? " [%d: %02x]" : " [%d: %02x %02x %02x]", m.offset, m.bytes[0], m.bytes[1], m.bytes[2]);
                return text.str();
            }

            start += block.numSamples;
        }

        return {};
    }

    namespace
    {
        // Half of the delays are exactly 0 and a tenth exactly 1, the ends of the range, which
        // nextFloat alone would hardly reach; the rest lie in between.
        float delayOf (juce::Random& random)
        {
            const auto choice = random.nextInt (10);
            return choice < 5 ? 0.0f : (choice < 6 ? 1.0f : random.nextFloat());
        }

        int conditionOf (juce::Random& random, const Features& features)
        {
            // Drawn before the coin toss, so each step takes two draws whatever comes out. A
            // first-pass condition that is left out becomes "always" without a further draw, and
            // the steps after it stay the same.
            const auto anyCondition = random.nextInt (StepCondition::count);
            if (random.nextBool())
                return StepCondition::always;

            const auto firstPass = anyCondition == StepCondition::first || anyCondition == StepCondition::notFirst;
            return firstPass && ! features.firstPassConditions ? StepCondition::always : anyCondition;
        }
    }

    std::vector<PatternValues> makePatterns (juce::Random& random, int count, const Features& features)
    {
        std::vector<PatternValues> patterns ((size_t) count);

        for (auto& pattern : patterns)
        {
            // A third of the patterns have the plain 0.5; the others lie from 0.5 up to 0.75.
            pattern.swing = random.nextInt (3) == 0 ? 0.5f : 0.5f + 0.25f * random.nextFloat();

            for (auto& track : pattern.tracks)
            {
                // Any combination of steps, from none (0) to all of them, as nextInt leaves out
                // its upper bound.
                track.mask = random.nextInt (1 << Sequencer::numSteps);
                track.length = 1 + random.nextInt (Sequencer::numSteps);
                track.speed = 1 + random.nextInt (Sequencer::speed.maximum);
                // Steps down to the next speed instead of drawing again, so the later draws are
                // not shifted.
                if (track.speed == Sequencer::speed.maximum && ! features.fastestSpeed)
                    --track.speed;

                for (size_t s = 0; s < (size_t) Sequencer::numSteps; ++s)
                {
                    track.delay[s] = delayOf (random);
                    track.skip[s] = random.nextInt (3) == 0 ? random.nextFloat() : 0.0f;
                    // Two thirds of the steps hit once, the others 2 to 8 times.
                    track.repeats[s] = random.nextInt (3) == 0 ? 2 + random.nextInt (7) : 1;
                    track.conditions[s] = conditionOf (random, features);
                    for (auto& amount : track.modulation[s])
                        amount = random.nextFloat();
                }
            }
        }

        return patterns;
    }

    juce::Random randomFor (juce::int64 seed)
    {
        // Neighbouring seeds start a linear congruential generator on neighbouring
        // numbers, whose first draws hardly differ: mixed first (SplitMix64).
        auto z = (juce::uint64) seed + 0x9e3779b97f4a7c15ull;
        // Unsigned, because these products overflow and must wrap modulo 2^64; in signed numbers
        // that would be undefined.
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return juce::Random ((juce::int64) (z ^ (z >> 31)));
    }

    namespace
    {
        /** A MIDI clock master: start, continue, stop, song position pointers while
            stopped, clocks at its tempo (on through the stops, for some masters), each
            message early or late by up to the jitter. Sample times from the song's start. */
        std::vector<std::pair<juce::int64, TimedMidi>> clockMessages (juce::Random& random, double sampleRate, juce::int64 total)
        {
            std::vector<std::pair<juce::int64, TimedMidi>> messages;
            // Half of the masters are exact; the others stray by up to 2 ms either way, which is
            // 96 samples at 48000 Hz.
            const auto jitter = random.nextBool() ? 0.002 * sampleRate : 0.0;
            const auto ticksWhileStopped = random.nextBool();
            auto bpm = 60.0 + 240.0 * random.nextDouble();

            const auto send = [&] (double at, std::initializer_list<int> bytes) {
                TimedMidi m;
                m.size = (int) bytes.size();
                size_t k = 0;
                for (const auto byte : bytes)
                    m.bytes[k++] = (juce::uint8) byte;
                const auto late = jitter > 0.0 ? (2.0 * random.nextDouble() - 1.0) * jitter : 0.0;
                // A message that jitter or the half spacing below puts before the song's start is
                // moved to sample 0.
                messages.push_back ({ (juce::int64) std::max (0.0, at + late), m });
            };

            double now = 0.0;
            bool running = false;
            bool everStarted = false;

            // The last run may go on past the end of the song; makeScenario takes only the
            // messages that fall inside its blocks.
            while (now < (double) total)
            {
                // A MIDI clock ticks 24 times per quarter note: at 120 BPM and 48000 Hz that is
                // one tick every 1000 samples. Worked out anew each time round, since the tempo
                // may have changed.
                const auto spacing = sampleRate * 60.0 / (bpm * 24.0);

                if (! running)
                {
                    // A while stopped, perhaps a song position pointer, then start or continue.
                    const auto clocks = random.nextInt (30);
                    if (random.nextBool())
                    {
                        // The pointer counts sixteenths and is sent as two 7-bit halves, the low
                        // one first. Up to 63 sixteenths reach just short of 16 quarter notes.
                        const auto sixteenths = random.nextInt (64);
                        send (now + spacing * 0.5, { 0xf2, sixteenths & 0x7f, sixteenths >> 7 });
                    }

                    for (int c = 0; c < clocks; ++c)
                    {
                        if (ticksWhileStopped)
                            send (now, { 0xf8 });
                        // Time passes even when no ticks are sent, so silent masters stop for just
                        // as long.
                        now += spacing;
                    }

                    // The first message is a start; later ones are start or continue. It is sent
                    // midway before the next tick, so jitter can't carry it across one: below 300
                    // BPM half a spacing is over 4.16 ms, while two messages stray towards each
                    // other by at most 4 ms.
                    send (now - spacing * 0.5, { ! everStarted || random.nextBool() ? 0xfa : 0xfb });
                    running = everStarted = true;
                }
                else
                {
                    // Runs of 12 to 161 ticks, from half a quarter note to nearly seven.
                    const auto clocks = 12 + random.nextInt (150);
                    for (int c = 0; c < clocks; ++c)
                    {
                        send (now, { 0xf8 });
                        now += spacing;
                    }

                    // In a third of the cases the master runs on at a new tempo; otherwise it
                    // stops.
                    if (random.nextInt (3) == 0)
                        bpm = 60.0 + 240.0 * random.nextDouble();
                    else
                    {
                        send (now - spacing * 0.5, { 0xfc });
                        running = false;
                    }
                }
            }

            // Needed even without jitter, since the song position pointer is sent ahead of earlier
            // ticks. Messages at the same sample keep the order they were sent in.
            std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
            return messages;
        }
    }

    SongScenario makeScenario (juce::int64 seed, const Features& features, Clock clock)
    {
        auto random = randomFor (seed);
        SongScenario scenario;
        scenario.seed = seed;
        scenario.clock = clock;

        constexpr double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
        scenario.sampleRate = rates[random.nextInt ((int) std::size (rates))];
        scenario.skipSeed = random.nextInt64();
        // Channels 7 to 16, counted from 1, which keeps clear of the first six channels, where the
        // voice notes below go.
        scenario.patternChannel = 7 + random.nextInt (10);
        scenario.changesAtOnce = random.nextBool();
        for (auto& group : scenario.chokeGroups)
            group = random.nextInt (4);

        const auto numPatterns = 1 + random.nextInt (3);
        scenario.patterns = makePatterns (random, numPatterns, features);
        scenario.firstPattern = random.nextInt (numPatterns);

        // A chain in a third of the scenarios, from draws of its own, so a scenario with
        // its chain left out is the same scenario in everything else. Entries of one or
        // two bars, so that the few bars a scenario plays cross several.
        auto chainDraws = randomFor (~seed);
        // The chance is drawn before the feature is looked at. The loop then adds 1 to 5 entries.
        if (chainDraws.nextInt (3) == 0 && features.chains)
            for (int e = 1 + chainDraws.nextInt (5); --e >= 0;)
                scenario.chain.push_back ({ chainDraws.nextInt (numPatterns), 1 + chainDraws.nextInt (2) });

        // A few seconds of song at most, so thousands of scenarios stay cheap.
        const auto seconds = (clock == Clock::midiClock ? 1.0 : 0.2) + 0.8 * random.nextDouble();
        const auto total = (juce::int64) (seconds * scenario.sampleRate);

        // Only a MIDI clock takes draws here, so one seed gives different blocks under a MIDI
        // clock than under the other clocks.
        const auto clocks = clock == Clock::midiClock ? clockMessages (random, scenario.sampleRate, total)
                                                      : std::vector<std::pair<juce::int64, TimedMidi>>();
        auto nextClock = clocks.begin();

        HostBlock host;
        host.playing = random.nextInt (5) != 0;
        host.bpm = 40.0 + 260.0 * random.nextDouble();
        host.ppq = random.nextInt (3) == 0 ? 0.0 : -2.0 + 18.0 * random.nextDouble();

        // A loop the host may play: start and end anywhere, often on bar lines.
        auto loopStart = random.nextBool() ? (double) random.nextInt (4) * 4.0 : 8.0 * random.nextDouble();
        // The loop is at least 0.1 quarter notes long, so the fmod below has no zero divisor.
        auto loopEnd = loopStart + (random.nextBool() ? 4.0 : 0.1 + 4.0 * random.nextDouble());
        const auto loops = random.nextBool();

        bool noteFillOn = false;

        for (juce::int64 done = 0; done < total;)
        {
            const auto kind = random.nextInt (10);
            // Half of the blocks have 1 to 4096 samples, three tenths 1 to 64, and the rest are
            // powers of two from 32 to 2048.
            host.numSamples = kind < 5 ? 1 + random.nextInt (4096) : (kind < 8 ? 1 + random.nextInt (64) : 32 << random.nextInt (7));
            // Cuts the last block to what is left of the song, so the blocks add up to exactly
            // total.
            host.numSamples = (int) std::min<juce::int64> (host.numSamples, total - done);

            if (random.nextInt (16) == 0)
            {
                // A host that starts again goes on from where it stopped, or in a third of the
                // cases from somewhere new.
                host.playing = ! host.playing;
                if (host.playing && random.nextInt (3) == 0)
                    host.ppq = -1.0 + 17.0 * random.nextDouble();
            }
            else if (host.playing && random.nextInt (24) == 0)
            {
                // A jump while playing, half of the time onto a sixteenth between 0 and 3.75.
                host.ppq = random.nextBool() ? -1.0 + 17.0 * random.nextDouble() : std::floor (random.nextDouble() * 16.0) * 0.25;
            }

            // The loop is applied only at block starts, so a block that crosses the loop's end
            // plays on past it. For a loop from 4 to 8, position 8.5 becomes 4.5.
            if (loops && host.playing && host.ppq >= loopEnd)
                host.ppq = loopStart + std::fmod (host.ppq - loopEnd, loopEnd - loopStart);

            if (random.nextInt (25) == 0)
                host.bpm = (clock == Clock::host ? 40.0 : 20.0) + 260.0 * random.nextDouble();

            if (random.nextInt (30) == 0)
            {
                constexpr int denominators[] = { 2, 4, 8, 16 };
                host.numerator = 1 + random.nextInt (12);
                host.denominator = denominators[random.nextInt (4)];
                // The new metre counts its bars from this block's start, so this must come after
                // the jumps and the loop. A later jump leaves it alone, and the position may then
                // lie before it.
                host.barStart = host.ppq;
            }

            if (random.nextInt (20) == 0)
                host.fillButton = ! host.fillButton;

            host.midi.clear();
            // An offset inside this block, so it may be called only once numSamples is settled.
            const auto at = [&] { return random.nextInt (host.numSamples); };
            const auto channel = (juce::uint8) (scenario.patternChannel - 1);

            // Every draw is made whether or not its feature is played, so a scenario left
            // without one feature is the same scenario in everything else.
            const auto addIf = [&host] (bool wanted, const TimedMidi& message) {
                if (wanted)
                    host.midi.push_back (message);
            };

            const auto switchAt = at();
            const auto switchTo = random.nextInt (numPatterns);
            addIf (features.patternSwitches && random.nextInt (8) == 0,
                   { switchAt, { (juce::uint8) (0x90 | channel), (juce::uint8) (36 + switchTo), 100 } });

            const auto fillAt = at();
            // MIDI ends a note with a note-off or with a note-on of velocity 0; both are tried.
            const auto off = random.nextBool() ? juce::uint8 (0x80) : juce::uint8 (0x90);
            if (random.nextInt (12) == 0 && features.fillNotes)
            {
                noteFillOn = ! noteFillOn;
                host.midi.push_back ({ fillAt, { (juce::uint8) ((noteFillOn ? 0x90 : off) | channel), 52, (juce::uint8) (noteFillOn ? 100 : 0) } });
            }

            const auto allOffAt = at();
            const auto allOff = (juce::uint8) (random.nextBool() ? 123 : 120);
            // Controllers 123 and 120 silence all notes or all sound. The fill note then counts as
            // released, so the next fill message is a note-on again.
            if (random.nextInt (30) == 0 && features.fillNotes)
            {
                host.midi.push_back ({ allOffAt, { (juce::uint8) (0xb0 | channel), allOff, 0 } });
                noteFillOn = false;
            }

            // Notes on the voices' own channels hit voices, not steps.
            if (random.nextInt (10) == 0)
                host.midi.push_back ({ at(), { (juce::uint8) (0x90 | random.nextInt (6)), (juce::uint8) (30 + random.nextInt (60)), 90 } });

            // The messages are sorted and the blocks adjoin, so one pass through them is enough. A
            // tick at sample 1200 gets offset 200 in a block that starts at 1000.
            for (; nextClock != clocks.end() && nextClock->first < done + host.numSamples; ++nextClock)
            {
                host.midi.push_back (nextClock->second);
                host.midi.back().offset = (int) (nextClock->first - done);
            }

            // Messages on the same sample keep the order they were added in, with the clock
            // messages last.
            std::stable_sort (host.midi.begin(), host.midi.end(), [] (const TimedMidi& a, const TimedMidi& b) { return a.offset < b.offset; });

            host.audio = ! (random.nextInt (40) == 0 && features.blocksWithoutAudio);
            scenario.blocks.push_back (host);
            done += host.numSamples;

            // A host that reports a position it has none for: the block carries on from the last.
            const auto absurdChoice = random.nextInt (3);
            if (random.nextInt (60) == 0 && clock == Clock::host && features.nonFinitePositions)
            {
                constexpr double absurd[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity() };
                // Changes only the stored copy, as host.ppq must stay finite for the sums of later
                // blocks. The step at the loop's end is passed over, so the next block starts from
                // the same host.ppq.
                scenario.blocks.back().ppq = absurd[absurdChoice];
                continue;
            }

            // A stopped host keeps its position. At 120 BPM and 48000 Hz, 480 samples move it by
            // 0.02 quarter notes.
            if (host.playing)
                host.ppq += host.numSamples * (host.bpm / 60.0 * (1.0 / scenario.sampleRate));
        }

        return scenario;
    }
}
