/*
 * Plays a generated song on a DrumEngine and on a SequencerModel and describes the first hit at
 * which they part. playScenario sets both up with the same patterns, then for each block runs the
 * engine and after it playBlockOnModel, which leads the model through the block sample by sample.
 * Song positions come from the host's blocks or from a StandaloneTransport; in the second case a
 * twin with the same controls supplies the model's. loadPatterns reads values back from the bank,
 * so that the model plays them as they are stored.
 */
#include "support/ScenarioRunner.h"

#include "support/EngineRig.h"
#include "support/ScenarioPlayHead.h"
#include "base/StepCondition.h"

#include <cmath>
#include <sstream>

namespace ORB::Scenario
{
    // Fills in the step values only. Mask, length and speed of the track stay as they were, so the
    // caller has to supply them.
    void readStepValues (const TrackStepValues& slices, TrackPattern& track)
    {
        for (size_t s = 0; s < (size_t) Sequencer::numSteps; ++s)
        {
            track.delay[s] = slices.stepTimes[s].load();
            track.skip[s] = slices.stepSkips[s].load();
            track.repeats[s] = (int) slices.repeats[s].load();
            track.conditions[s] = (int) slices.conditions[s].load();
            // The amounts of all steps lie in one flat array, step after step: with a count of 5,
            // amount 3 of step 2 would be at 2 * 5 + 3 = 13.
            for (size_t k = 0; k < (size_t) VoiceParams::count; ++k)
                track.modulation[s][k] = slices.modulation[s * VoiceParams::count + k].load();
        }
    }

    // Writes the patterns to the bank and returns a copy with swing and step values read back,
    // since the way through the 0 to 1 range can alter a value slightly. Mask, length and speed in
    // the copy are the caller's own, whether or not withTrackSettings has them written to the
    // bank.
    std::vector<PatternValues> loadPatterns (const PatternBank& bank, const std::vector<PatternValues>& patterns, bool withTrackSettings)
    {
        const auto set = [] (juce::RangedAudioParameter& holder, float plain) { holder.setValue (holder.convertTo0to1 (plain)); };
        auto loaded = patterns;

        for (int p = 0; p < (int) patterns.size(); ++p)
        {
            set (bank.swing (p), patterns[(size_t) p].swing);

            for (int t = 0; t < Sequencer::numTracks; ++t)
            {
                const auto& track = patterns[(size_t) p].tracks[(size_t) t];
                if (withTrackSettings)
                {
                    set (bank.mask (p, t), (float) track.mask);
                    set (bank.length (p, t), (float) track.length);
                    set (bank.speed (p, t), (float) track.speed);
                }

                for (int s = 0; s < Sequencer::numSteps; ++s)
                {
                    set (bank.stepTime (p, t, s), track.delay[(size_t) s]);
                    set (bank.stepSkip (p, t, s), track.skip[(size_t) s]);
                    set (bank.stepRepeats (p, t, s), (float) track.repeats[(size_t) s]);
                    set (bank.stepCondition (p, t, s), (float) track.conditions[(size_t) s]);
                    for (int k = 0; k < VoiceParams::count; ++k)
                        set (bank.modulation (p, t, s, k), track.modulation[(size_t) s][(size_t) k]);
                }

                // Has to follow the loop above, which writes the steps being read.
                readStepValues (bank.slices (p, t), loaded[(size_t) p].tracks[(size_t) t]);
            }

            loaded[(size_t) p].swing = bank.slices (p, 0).swing->load();
        }

        return loaded;
    }

    // Applies one message to the model. System messages and those on other channels are ignored:
    // 0x99 is a note-on with a low nibble of 9, so it counts for patternChannel 10. The sum is at
    // least 1, so a patternChannel of 0 matches nothing.
    void tellModel (SequencerModel& model, const SongScenario& scenario, const TimedMidi& m)
    {
        const auto kind = m.bytes[0] & 0xf0;
        if (m.bytes[0] >= 0xf0 || (m.bytes[0] & 0x0f) + 1 != scenario.patternChannel)
            return;

        // For a controller message this is the controller's number. As a note it selects a pattern
        // from 36 upwards, 38 giving pattern 2, at once or at the next bar; the fill note is
        // tested first.
        const auto note = (int) m.bytes[1];
        // In MIDI a note-on with velocity 0 is a note-off.
        const auto noteOn = kind == 0x90 && m.bytes[2] > 0;

        // All sound off (120) and all notes off (123) also let go of the fill note, whose own
        // note-off may never come.
        if (kind == 0xb0 && (note == 120 || note == 123))
            model.setFillNote (false);
        else if (note == FillSwitch::midiNote && (kind == 0x80 || kind == 0x90))
            model.setFillNote (noteOn);
        else if (noteOn && note >= 36 && note < 36 + Sequencer::numPatterns)
            scenario.changesAtOnce ? model.selectPattern (note - 36) : model.requestPatternAtNextBar (note - 36);
    }

    // Blocks must come in playing order, with start the number of samples before this one. The
    // caller keeps hostBlockEnd from call to call; it is used and updated only when there is no
    // twin.
    void playBlockOnModel (SequencerModel& model, const SongScenario& scenario, const HostBlock& block, juce::int64 start,
                           StandaloneTransport* twin, double& hostBlockEnd)
    {
        // The host's position at the block's start, moving on at its tempo; or the
        // positions the app's transport gave, clock message by message.
        auto song = twin != nullptr ? twin->beginBlock (block.numSamples) : TransportReader::Block();
        if (twin == nullptr)
        {
            // A song position that is no number is no song position: the block carries
            // on from where the last one ended, as with a host that leaves it out.
            const auto speed = block.bpm / 60.0 * (1.0 / scenario.sampleRate);
            const auto reported = std::isfinite (block.ppq);
            song.state = block.playing ? TrackSequencer::Transport::running : TrackSequencer::Transport::stopped;
            song.startPosition = reported ? block.ppq : hostBlockEnd;
            song.quarterNotesPerSample = speed;
            song.barOrigin = block.barStart;
            // In quarter notes: 7/8 gives 7 * 4.0 / 8 = 3.5.
            song.barLength = block.numerator * 4.0 / block.denominator;
            // Kept for a next block without a finite position. At 120 BPM and 48000 Hz, 480
            // playing samples add 480 / 24000 = 0.02 quarter notes; a stopped block ends where it
            // began.
            hostBlockEnd = song.startPosition + (block.playing ? block.numSamples * speed : 0.0);
        }

        model.setFillButton (block.fillButton);

        // Any state other than running or stopped becomes unknown.
        const auto transportOf = [] (const TransportReader::Block& b) {
            return b.state == TrackSequencer::Transport::running   ? SequencerModel::Transport::running
                   : b.state == TrackSequencer::Transport::stopped ? SequencerModel::Transport::stopped
                                                                   : SequencerModel::Transport::unknown;
        };

        // Holds song by reference, because a message the twin handles can change it within the
        // block and later samples must use the changed values.
        const auto positionAt = [&song, twin] (int i) {
            return twin != nullptr ? song.positionAt (i) : song.startPosition + i * song.quarterNotesPerSample;
        };

        // next only moves forward, so the messages must be sorted by offset. One at offset i is
        // applied before sample i is played; one at or past numSamples is never reached.
        auto next = block.midi.begin();
        for (int i = 0; i < block.numSamples; ++i)
        {
            // Each message comes where the transport stands: a block's stop or start, or
            // a clock's message before it, counts before it.
            model.setBars (song.barOrigin, song.barLength);
            for (; next != block.midi.end() && next->offset <= i; ++next)
            {
                // The model has to know where the song stands before the message acts: a pattern
                // asked for at the next bar depends on the current bar. What the twin accepts is
                // not passed on to tellModel.
                model.followSong (start + i, transportOf (song), positionAt (i), song.quarterNotesPerSample);
                if (! (twin != nullptr && twin->handleMidi (next->bytes.data(), next->size, next->offset, song)))
                    tellModel (model, scenario, *next);
            }

            // Set again, as a message the twin has just handled may have moved the bars.
            model.setBars (song.barOrigin, song.barLength);
            model.sample (start + i, transportOf (song), positionAt (i), song.quarterNotesPerSample, block.audio);
        }

        if (twin != nullptr)
            twin->endBlock (block.numSamples);
    }

    // Without a path the engine keeps the default of its options. outcome.audio stays empty unless
    // keepAudio is set.
    Outcome playScenario (const SongScenario& scenario, std::optional<VoiceBatchRenderer::Path> path, bool keepAudio)
    {
        // Every value a scenario plays is written anew, so one bank serves them all.
        static PatternBank bank;
        DrumEngine::Options options;
        options.skipDrawSeed = scenario.skipSeed;
        if (path.has_value())
            options.renderingPath = *path;
        auto rig = std::make_unique<EngineTest::EngineRig> (bank, options);
        // Choices count from 1 at firstPatternChannel, so a channel one below it is stored as 0.
        rig->settings.patternChannelChoice.store ((float) (scenario.patternChannel - SequencerSettingValues::firstPatternChannel + 1));
        rig->settings.changeAtOnce.store (scenario.changesAtOnce ? 1.0f : 0.0f);
        for (size_t k = 0; k < scenario.chokeGroups.size(); ++k)
            rig->settings.chokeGroups[k].store ((float) scenario.chokeGroups[k]);

        const auto patterns = loadPatterns (rig->patterns.bank, scenario.patterns);

        // A pattern's live track values, as the mirror loads them at a switch.
        const auto loadTrackValues = [&rig, &patterns] (int pattern) {
            // The rig has a single set of live track values, so a switch has to replace them all,
            // or the new pattern would play with the old one's mask, length and speed.
            for (size_t t = 0; t < (size_t) Sequencer::numTracks; ++t)
            {
                const auto& track = patterns[(size_t) pattern].tracks[t];
                rig->tracks[t].mask.store ((float) track.mask);
                rig->tracks[t].length.store ((float) track.length);
                rig->tracks[t].speed.store ((float) track.speed);
            }
        };

        rig->patterns.playing = scenario.firstPattern;
        // Covers the later switches only; the first pattern is loaded by the direct call below.
        rig->patterns.onSelect = loadTrackValues;
        rig->patterns.chain.publish (scenario.chain, true);
        loadTrackValues (scenario.firstPattern);

        HitRecorder recorder;
        auto& engine = rig->engine;
        engine.setStepHitListener (&recorder);

        const auto blockSize = scenario.maximumBlockSize();
        engine.prepare (scenario.sampleRate, blockSize);

        TransportReader reader;
        reader.prepare (1.0 / scenario.sampleRate);
        BlockSongPosition hostPosition;
        ScenarioPlayHead playHead;

        // The Standalone app's transport, and a twin fed the same controls and clock
        // messages, whose positions the model takes as given.
        StandaloneTransport own, twin;
        // With the host's clock the engine follows the play head through reader; otherwise it
        // follows own, and reader is not used.
        const auto ownClock = scenario.clock != Clock::host;
        // Whatever one transport is told the other must be told too, or their positions part and
        // hits differ for no fault of the sequencer. Two are needed because each keeps its own
        // position: the engine works with own, playBlockOnModel with twin.
        for (auto* transport : { &own, &twin })
        {
            transport->prepare (scenario.sampleRate);
            if (scenario.clock == Clock::midiClock)
                transport->setClockSource (StandaloneTransport::ClockSource::midiClock);
        }

        SequencerModel model (patterns, scenario.firstPattern, scenario.skipSeed);
        model.setChain (scenario.chain);

        // outputs holds raw pointers into these vectors, so they must not be resized while the
        // engine plays.
        std::vector<std::vector<float>> channels (14, std::vector<float> ((size_t) blockSize));
        DrumEngine::Outputs outputs;
        outputs.mainLeft = channels[0].data();
        outputs.mainRight = channels[1].data();
        // Two main channels, then a pair for each track: track 0 has 2 and 3, and track 5 has 12
        // and 13, the last of the 14.
        for (size_t v = 0; v < (size_t) Sequencer::numTracks; ++v)
        {
            outputs.auxLeft[v] = channels[2 + 2 * v].data();
            outputs.auxRight[v] = channels[3 + 2 * v].data();
        }

        Outcome outcome;
        if (keepAudio)
            outcome.audio.resize (14);

        // Play and stop are pressed only where a block's playing flag differs from the one before.
        // Starting at false, stopped blocks at the beginning press nothing.
        bool playPressed = false;
        double hostBlockEnd = 0.0;
        juce::int64 start = 0;
        for (const auto& block : scenario.blocks)
        {
            if (scenario.clock == Clock::ownTransport)
            {
                for (auto* transport : { &own, &twin })
                {
                    transport->setTempo (block.bpm);
                    if (block.playing != playPressed)
                        block.playing ? transport->play() : transport->stop();
                }

                // Updated after the loop, so that both transports see the same change.
                playPressed = block.playing;
            }

            playHead.block = &block;
            const auto transport = ownClock ? TransportReader::Block() : reader.read (&playHead, block.numSamples);
            rig->engine.getFillSwitch().setHeld (block.fillButton);

            juce::MidiBuffer midi;
            for (const auto& m : block.midi)
                midi.addEvent (m.bytes.data(), m.size, m.offset);

            recorder.blockStart = start;
            auto withoutAudio = outputs;
            // Null main pointers mark a block without audio for the engine; the model learns it
            // from block.audio.
            withoutAudio.mainLeft = withoutAudio.mainRight = nullptr;
            hostPosition.set (transport);
            // The cast gives both branches of the conditional one type, the base class reference.
            engine.process (block.audio ? outputs : withoutAudio, block.numSamples,
                            ownClock ? static_cast<SongPosition&> (own) : hostPosition, midi);

            playBlockOnModel (model, scenario, block, start, ownClock ? &twin : nullptr, hostBlockEnd);

            // The channels are as long as the largest block, so only the first numSamples belong
            // to this one.
            if (keepAudio)
                for (size_t ch = 0; ch < channels.size(); ++ch)
                    outcome.audio[ch].insert (outcome.audio[ch].end(), channels[ch].begin(), channels[ch].begin() + block.numSamples);

            start += block.numSamples;
        }

        outcome.engineHits = std::move (recorder.hits);
        outcome.modelHits = model.getHits();
        outcome.decisions = model.getDecisions();
        return outcome;
    }

    namespace
    {
        // Track, step and repeat are stored from 0 and printed from 1; the sample stays counted
        // from 0.
        std::string describe (const Hit& hit)
        {
            std::ostringstream text;
            text << "sample " << hit.sample << ", track " << hit.track + 1 << ", step " << hit.step + 1 << ", hit " << hit.repeat + 1
                 << " of the roll, modulation";
            for (const auto amount : hit.modulation)
                text << " " << amount;
            return text.str();
        }
    }

    std::string firstDifference (const SongScenario& scenario, const Outcome& outcome)
    {
        const auto& engine = outcome.engineHits;
        const auto& model = outcome.modelHits;

        // Hits are compared by their place in the lists. If the engine has 5 and the model the
        // first 4 of them, n stops at 4 and the model's line says there are no more.
        size_t n = 0;
        while (n < engine.size() && n < model.size() && engine[n] == model[n])
            ++n;

        if (n == engine.size() && n == model.size())
            return {};

        std::ostringstream text;
        text << "seed " << scenario.seed << " (re-run alone with SABRO_SCENARIO_SEED=" << scenario.seed << "): hit " << n << " of "
             << engine.size() << " (engine) and " << model.size() << " (model) differs\n";
        text << "  engine: " << (n < engine.size() ? describe (engine[n]) : "no more hits") << "\n";
        text << "  model:  " << (n < model.size() ? describe (model[n]) : "no more hits") << "\n";

        if (! scenario.chain.empty())
        {
            // Each entry prints as letter and bars: pattern 1 for 4 bars is B4.
            text << "  the chain:";
            for (const auto& entry : scenario.chain)
                text << " " << (char) ('A' + entry.pattern) << entry.bars;
            text << "\n";
        }

        // What the model weighed on the tracks concerned, up to and around the first difference.
        const auto sample = std::min (n < engine.size() ? engine[n].sample : model[n].sample, n < model.size() ? model[n].sample : engine[n].sample);
        // At least one pointer is valid, since n lies inside at least one list here. Two hits on
        // the same track get a section each, because their samples may differ.
        for (const auto* hit : { n < engine.size() ? &engine[n] : nullptr, n < model.size() ? &model[n] : nullptr })
        {
            if (hit == nullptr)
                continue;

            text << "  the model on track " << hit->track + 1 << ":\n";
            std::vector<const Decision*> near;
            for (const auto& d : outcome.decisions)
                if (d.track == hit->track && d.sample <= hit->sample + 1)
                    near.push_back (&d);

            // Shows the last four at most: of 7 decisions, those from index 3. The test keeps the
            // unsigned subtraction from wrapping when there are fewer.
            for (size_t k = near.size() > 4 ? near.size() - 4 : 0; k < near.size(); ++k)
                text << "    " << near[k]->describe() << "\n";

            // The track and the step as the pattern of its last decision has them.
            if (! near.empty() && juce::isPositiveAndBelow (near.back()->pattern, (int) scenario.patterns.size()))
            {
                // The pattern as the scenario states it, not as read back from the bank, so a
                // delay may differ minutely from the one played.
                const auto& pattern = scenario.patterns[(size_t) near.back()->pattern];
                const auto& track = pattern.tracks[(size_t) hit->track];
                const auto s = (size_t) hit->step;
                text << "    its pattern: swing " << pattern.swing << ", length " << track.length << ", speed " << track.speed << ", mask "
                     << track.mask << "; step " << hit->step + 1 << ": delay " << track.delay[s] << ", skip " << track.skip[s] << ", repeats "
                     << track.repeats[s] << ", condition \"" << StepCondition::name (track.conditions[s]) << "\"\n";
            }
        }

        // The block it fell in and the few before, where a transport change or a
        // message that led to it may lie.
        for (const auto before : { 3, 2, 1, 0 })
            if (const auto earlier = scenario.describeBlockAt (sample, before); ! earlier.empty())
                text << "  " << earlier << "\n";
        return text.str();
    }
}
