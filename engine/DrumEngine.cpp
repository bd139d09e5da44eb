#include "engine/DrumEngine.h"
#include "engine/RunMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORB
{
    DrumEngine::DrumEngine (PatternSource& patternSource, const SequencerSettingValues& settingValues,
                            const MtsClient& tuningClient, WindowFeed& windowFeed, const Options& options)
        : patterns (patternSource),
          settings (settingValues),
          tuning (tuningClient),
          feed (windowFeed)
    {
        batchRenderer.setPath (options.renderingPath);

        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            voicePointers[k] = &voices[k];
            tracks[k].setContext (&playContext);
            if (options.skipDrawSeed.has_value())
                tracks[k].setRandomSeed (*options.skipDrawSeed + (juce::int64) k);
        }
    }

    void DrumEngine::setVoiceSources (int voice, const FMVoice::ParameterSources& sources) noexcept
    {
        voices[(size_t) voice].setParameterSources (sources);
        lastStill = {};
    }

    void DrumEngine::setVoiceCharacterSources (int voice, const FMVoice::CharacterSources& sources) noexcept
    {
        voices[(size_t) voice].setCharacterSources (sources);
        lastStill = {};
    }

    void DrumEngine::setTrackSources (int track, const TrackSequencer::Sources& sources) noexcept
    {
        tracks[(size_t) track].setSources (sources);
        lastStill = {};
    }

    void DrumEngine::prepare (double sampleRate, int maximumBlockSize)
    {
        const auto validRate = std::isfinite (sampleRate) && sampleRate > 0.0;
        secondsPerSample = validRate ? 1.0 / sampleRate : 0.0;

        chokeFadeSamples = validRate ? juce::jmax (1, juce::roundToInt (sampleRate * chokeFadeSeconds)) : 1;
        chokeSamplesLeft.fill (0);
        hitNotes.prepare();
        lastStill = {};

        const auto capacity = (size_t) juce::jmax (1, maximumBlockSize);
        blockPpq.resize (capacity, 0.0);
        for (auto* frames : { &runLeft, &runRight, &runGains })
            frames->resize (capacity, VoiceFrame {});

        const auto pattern = juce::jmax (0, patterns.playingPattern());
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            tracks[k].bind (&voices[k], blockPpq.data());
            tracks[k].bindPattern (patterns.stepValues (pattern, (int) k));
            voices[k].prepare (validRate ? sampleRate : 0.0);
        }
    }

    //==============================================================================
    void DrumEngine::process (const Outputs& outputs, int numSamples, SongPosition& songPosition,
                              const juce::MidiBuffer& midi) noexcept
    {
        hitNotes.beginBlock (settings.sendsHitsAsMidi(), settings.exportsGeneralMidiDrums() ? HitNotes::NoteMap::generalMidiDrums
                                                                                            : HitNotes::NoteMap::voiceChannels);
        followPatterns();

        auto block = songPosition.beginBlock (numSamples);
        followedSample = -1;

        endFillNoteWhereItCannotLast();
        followTransport (block, 0);
        playContext.fill = fill.isOn();

        // A MIDI clock moves the song position from its own sample on; every other
        // message goes to the voices or the pattern changes.
        const auto handle = [&] (const juce::MidiMessageMetadata& event, int sample) {
            if (! songPosition.handleMidi (event.data, event.numBytes, sample, block))
                handleMidiEvent (event.data, event.numBytes);

            // A clock's start or stop, or a pattern change at once, counts from its
            // own sample, whether or not the block is rendered: a stop followed by a
            // start on the same sample still starts the pattern anew.
            followTransport (block, sample);
        };

        // Without a main pair (or a rate) nothing is played, but the song goes on: the
        // pattern changes that wait for a bar line still come at it.
        const auto plays = outputs.mainLeft != nullptr && canPlay();
        if (plays)
            planBlock (outputs);
        else
            silence (outputs, numSamples);

        const auto playUpTo = [&] (int from, int to) {
            if (plays)
                renderSamples (from, to, block);
            else
                changePatternAtBarLine (from, to, block);
        };

        if (plays && midi.isEmpty() && standsStill (block, numSamples))
        {
            // What rendering the block would do, without the clocks, which would
            // change nothing: the chokes' fades and one silent run.
            fadeChokedVoices (0, numSamples);
            writeSilentRun (0, 0, numSamples);
        }
        else
        {
            // A block that renders or handles MIDI may move any clock or voice.
            lastStill = {};

            // Each MIDI event acts at its own sample: play up to it, then handle it.
            int done = 0;
            for (const auto event : midi)
            {
                const auto eventSample = juce::jlimit (done, numSamples, event.samplePosition);
                playUpTo (done, eventSample);
                handle (event, eventSample);
                done = eventSample;
            }

            playUpTo (done, numSamples);
        }

        // The song as its last sample has it, so that the next block's first sample
        // is weighed against the sample before it for a loop or a relocation.
        if (numSamples > 0)
            songLeaps.follow (block.state == TrackSequencer::Transport::running, block.positionAt (numSamples - 1),
                              block.quarterNotesPerSample, blockStartSample + numSamples - 1);

        // Nothing is published with the steps, so plain stores do: an ordered store
        // would cost a locked instruction per track and block.
        if (plays)
            for (size_t k = 0; k < (size_t) numVoices; ++k)
                feed.currentSteps[k].store (tracks[k].getCurrentStep(), std::memory_order_relaxed);

        // Played or not, the song goes on through its bars (the chain follows them).
        const auto running = block.state == TrackSequencer::Transport::running;
        feed.playingBar.store (running ? block.barAt (juce::jmax (0, numSamples - 1)) : WindowFeed::noBar, std::memory_order_relaxed);

        // Notes that no rendering followed still choke.
        if (notesHit != 0)
            chokeOthers (std::exchange (notesHit, 0u));

        hitNotes.endBlock (block, numSamples);
        songPosition.endBlock (numSamples);
        blockStartSample += numSamples;
    }

    bool DrumEngine::standsStill (const TransportReader::Block& block, int numSamples) noexcept
    {
        // A transport that does not run and does not move, in one chunk, with no note
        // waiting to choke: the clocks would work out the first sample alone and give
        // the whole block as one run.
        if (block.state == TrackSequencer::Transport::running || block.quarterNotesPerSample > 0.0
            || numSamples > (int) blockPpq.size() || notesHit != 0)
            return false;

        // After a still block, the clocks and the voices are as it left them.
        const auto position = block.positionAt (0);
        const auto again = lastStill.valid && lastStill.transport == block.state;

        for (auto& track : tracks)
            if (! (again ? track.holdsStillAgain (position) : track.holdsStill (block.state, position, block.quarterNotesPerSample)))
                return false;

        // ... and that run would be silent, as the last one was.
        if (! again)
            chooseVoicesToMix();

        lastStill = { numMixed == 0, block.state };
        return numMixed == 0;
    }

    void DrumEngine::silence (const Outputs& outputs, int numSamples) noexcept
    {
        const auto clear = [numSamples] (float* channel) {
            if (channel != nullptr)
                std::fill (channel, channel + numSamples, 0.0f);
        };

        clear (outputs.mainLeft);
        clear (outputs.mainRight);

        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            clear (outputs.auxLeft[k]);
            clear (outputs.auxRight[k]);
        }
    }

    void DrumEngine::planBlock (const Outputs& outputs)
    {
        plan.outputs = &outputs;

        plan.soloActive = false;
        for (const auto& track : tracks)
            plan.soloActive = plan.soloActive || track.getSoloValue() != 0.0f;

        // Each voice's own bus carries its mono sum, on the channels that are there.
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            auto* const left = outputs.auxLeft[k];
            auto* const right = outputs.auxRight[k];
            plan.busFirst[k] = left != nullptr ? left : right;
            plan.busSecond[k] = left != nullptr ? right : nullptr;
        }

        for (size_t k = 0; k < (size_t) numVoices; ++k)
            renderedVoices[k] = tracks[k].isBound();
    }

    //==============================================================================
    void DrumEngine::followPatterns() noexcept
    {
        if (const auto waiting = std::exchange (patternAtNextBlock, -1); waiting >= 0)
            changePatternFromMidi (waiting);

        if (const auto switched = patterns.followSelection(); switched >= 0)
        {
            bindTracksToPattern (switched);
            feed.patternSwitched.store (true);
            patternStartPending = true;
        }

        // An edit of the chain counts from the next bar line on (or where playback
        // starts); a chain switched off gives nothing, so one switched on again is
        // followed at its next bar line whatever it gave before.
        patterns.followChain();
        chainLeads = patterns.chainedPatternAt (0) >= 0;
        if (! chainLeads)
            chainPattern = -1;
    }

    void DrumEngine::followChain (juce::int64 bar) noexcept
    {
        const auto chained = patterns.chainedPatternAt (bar);
        if (chained == std::exchange (chainPattern, chained))
            return;

        if (chained >= 0 && chained != patterns.playingPattern())
            changePatternFromMidi (chained);
    }

    void DrumEngine::followBarLine (const TransportReader::Block& block, int sample) noexcept
    {
        if (chainLeads)
            followChain (block.barAt (sample));

        if (pendingPattern >= 0)
            changePatternFromMidi (std::exchange (pendingPattern, -1));
    }

    void DrumEngine::bindTracksToPattern (int pattern) noexcept
    {
        for (int k = 0; k < numVoices; ++k)
            tracks[(size_t) k].bindPattern (patterns.stepValues (pattern, k));

        lastStill = {};
    }

    void DrumEngine::requestPatternFromMidi (int pattern) noexcept
    {
        if (! juce::isPositiveAndBelow (pattern, Sequencer::numPatterns))
            return;

        if (settings.changesAtOnce())
            changePatternFromMidi (pattern);
        else
            pendingPattern = pattern; // at the next bar line the block reaches
    }

    void DrumEngine::changePatternFromMidi (int pattern) noexcept
    {
        // While another thread hands a state over, the change waits for the next block.
        if (! patterns.selectFromAudioThread (pattern))
        {
            patternAtNextBlock = pattern;
            return;
        }

        bindTracksToPattern (pattern);
        feed.patternSwitched.store (true);
        patternStartPending = true;
    }

    void DrumEngine::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
    {
        // Raw bytes, so no message object (and for SysEx no allocation) is made here.
        if (numBytes < 3 || data[0] >= 0xf0)
            return;

        const auto channel = data[0] & 0x0f;
        const auto kind = data[0] & 0xf0;
        const auto note = data[1] & 0x7f;
        const auto velocity = data[2] & 0x7f;

        // Controllers on every channel, the pattern channel too, may move a control.
        if (kind == 0xb0 && controllerInput != nullptr)
            controllerInput->controllerMoved (channel + 1, note, velocity);

        if (channel + 1 == settings.patternChannel())
        {
            handlePatternChannelEvent (kind, note, velocity);
            return;
        }

        // Voice n answers every note on channel n, or, played from the General MIDI
        // drums, its drum's note on channel 10; the drum's note names the voice and
        // leaves it at its own tuning.
        const auto fromDrums = settings.voicesPlayFromGeneralMidiDrums();
        const auto voiceIndex = ! fromDrums ? (channel < numVoices ? channel : -1)
                                            : (channel + 1 == SequencerSettingValues::generalMidiDrumChannel ? SequencerSettingValues::voiceOfGeneralMidiNote (note) : -1);
        if (voiceIndex < 0)
            return;

        auto& voice = voices[(size_t) voiceIndex];

        if (kind == 0x90 && velocity > 0)
        {
            // A note either tunes its voice or, when the notes only say when to hit (a
            // pattern exported as MIDI and played back), leaves it at its own tuning.
            if (fromDrums || settings.notesKeepOwnTuning())
                voice.clearNoteFrequency();
            else if (! tuning.shouldFilterNote (note, channel))
                voice.setNoteFrequency (tuning.noteFrequency (note, channel));

            if (settings.notesFollowVelocity())
                voice.triggerNote (velocity);
            else
                voice.trigger (nullptr);

            // Chokes wait for the other notes and steps of the same sample.
            notesHit |= 1u << voiceIndex;
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            voice.clearNoteFrequency();
        }
    }

    void DrumEngine::handlePatternChannelEvent (int kind, int number, int value) noexcept
    {
        // All Sound Off (120), All Notes Off (123) and the mode messages (124..127),
        // which end every note of their channel: hosts send them at a stop and where
        // they loop, on every channel, and the fill note's own note-off may not follow.
        if (kind == 0xb0)
        {
            if (number == 120 || number >= 123)
                releaseFillNote();

            return;
        }

        const auto noteOn = kind == 0x90 && value > 0;

        // The fill note holds fill from its note-on to its note-off.
        if (number == FillSwitch::midiNote)
        {
            if (noteOn)
            {
                fill.setFromMidi (true);
                fillNoteChannel = settings.patternChannel();
                playContext.fill = true;
            }
            else if (kind == 0x80 || kind == 0x90)
            {
                releaseFillNote();
            }
        }
        else if (noteOn)
        {
            requestPatternFromMidi (number - SequencerSettingValues::firstPatternNote);
        }
    }

    void DrumEngine::endFillNoteWhereItCannotLast() noexcept
    {
        // A restore or a program change asked for it; or the note came on a channel
        // that is no longer the pattern channel, whose note-off would now be ignored.
        // (A transport stop ends it too: see followTransport.)
        const auto requested = fill.takeNoteReleaseRequest();

        if (fill.isOnFromMidi() && (requested || fillNoteChannel != settings.patternChannel()))
            releaseFillNote();
    }

    void DrumEngine::followTransport (const TransportReader::Block& block, int sample) noexcept
    {
        const auto running = block.state == TrackSequencer::Transport::running;
        const auto wasRunning = lastTransport == TrackSequencer::Transport::running;
        hitNotes.followTransport (block, sample);
        const auto leapt = songLeaps.follow (running, block.positionAt (sample), block.quarterNotesPerSample, blockStartSample + sample);

        // Where playback starts, or the song loops or jumps, the chain gives the
        // pattern of the bar there at once (it starts at this sample, as below).
        if (running && chainLeads && (! wasRunning || leapt))
        {
            chainPattern = -1;
            followChain (block.barAt (sample));
        }

        // Where playback starts, the pattern starts: its first pass begins there.
        if (running && (patternStartPending || ! wasRunning))
        {
            playContext.patternStart = block.positionAt (sample);
            patternStartPending = false;
        }

        // A fill the note holds ends with the transport: hosts stop without the
        // note-off of a key still held, and the next play must not start filled.
        if (wasRunning && ! running && fill.isOnFromMidi())
            releaseFillNote();

        lastTransport = block.state;
        followedSample = sample;
    }

    void DrumEngine::releaseFillNote() noexcept
    {
        fill.setFromMidi (false);
        playContext.fill = fill.isOn();
    }

    void DrumEngine::changePatternAtBarLine (int start, int end, const TransportReader::Block& block) noexcept
    {
        for (auto i = start; (pendingPattern >= 0 || chainLeads) && (i = block.firstBarStart (i, end)) < end; ++i)
        {
            followBarLine (block, i);
            followTransport (block, i);
        }
    }

    //==============================================================================
    void DrumEngine::renderSamples (int start, int end, const TransportReader::Block& block) noexcept
    {
        const auto capacity = (int) blockPpq.size();

        for (int chunkStart = start; chunkStart < end; chunkStart += capacity)
        {
            const auto chunkEnd = juce::jmin (end, chunkStart + capacity);

            // The step clocks work out the next sample at which any of them acts; the
            // voices render up to it in one run.
            for (int i = chunkStart; i < chunkEnd;)
            {
                const auto run = clockTracks (i, chunkStart, chunkEnd, block);
                const auto local = (size_t) (i - chunkStart);

                // With no voice in the mix nothing sounds or holds a value: nothing is
                // rendered, and the run's channels get the values the mix would give
                // them (silence, each bus its voice's held sum).
                chooseVoicesToMix();
                if (numMixed > 0)
                {
                    batchRenderer.render (voicePointers.data(), soundingVoices.data(), numVoices, run,
                                          runLeft.data() + local, runRight.data() + local);
                    holdQuietVoices (local, run);
                }

                fadeChokedVoices (local, run);

                if (numMixed > 0)
                    mixRun (i, local, run);
                else
                    writeSilentRun (i, local, run);

                i += run;
            }
        }
    }

    int DrumEngine::clockTracks (int sample, int chunkStart, int chunkEnd, const TransportReader::Block& block) noexcept
    {
        if ((pendingPattern >= 0 || chainLeads) && block.startsBar (sample))
            followBarLine (block, sample);

        // A pattern switched to at a bar line starts there. The block's first sample,
        // or one a MIDI event was handled at, has been followed already: following it
        // again changes nothing unless a pattern start waits for a running transport.
        if (sample != followedSample || (patternStartPending && block.state == TrackSequencer::Transport::running))
            followTransport (block, sample);

        const auto local = sample - chunkStart;
        auto run = chunkEnd - sample;

        // The clocks read the position of the sample they work out, and of no other:
        // it is written for that sample alone, not for every sample of the chunk.
        blockPpq[(size_t) local] = block.positionAt (sample);

        auto voicesHit = std::exchange (notesHit, 0u);
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            run = juce::jmin (run, tracks[k].clockSample (local, chunkEnd - chunkStart, block.state, block.quarterNotesPerSample));

            if (tracks[k].takeHit())
            {
                voicesHit |= 1u << k;
                reportHit ((int) k, sample);
            }
        }

        if (voicesHit != 0)
            chokeOthers (voicesHit);

        // A pattern waiting for the next bar line, or the chain's, changes on that
        // bar's first sample.
        if (pendingPattern >= 0 || chainLeads)
            return block.firstBarStart (sample + 1, sample + run) - sample;

        return run;
    }

    void DrumEngine::reportHit (int track, int sample) noexcept
    {
        const auto& clock = tracks[(size_t) track];
        const auto& played = clock.getLastHit();

        StepHit hit;
        hit.track = track;
        hit.sample = sample;
        hit.step = played.step;
        hit.repeat = played.repeat;
        for (size_t k = 0; k < hit.modulation.size(); ++k)
            hit.modulation[k] = played.modulation[k].load (std::memory_order_relaxed);
        hit.stepLength = played.stepLength;
        hit.firstOpens = played.firstOpens;
        hit.repeats = played.repeats;
        hit.audible = (plan.soloActive ? clock.getSoloValue() : clock.getToggleValue()) != 0.0f;

        hitNotes.stepHit (hit);

        if (hitListener != nullptr)
            hitListener->stepHit (hit);
    }

    void DrumEngine::chokeOthers (unsigned int voicesHit) noexcept
    {
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            if (((voicesHit >> k) & 1) == 0)
                continue;

            // A voice's own hit plays at full level, whatever choked it before.
            chokeSamplesLeft[k] = 0;

            const auto group = settings.chokeGroup ((int) k);
            if (group == 0)
                continue;

            // Voices hit on the same sample all sound: none cuts another.
            for (size_t other = 0; other < (size_t) numVoices; ++other)
                if (((voicesHit >> other) & 1) == 0 && settings.chokeGroup ((int) other) == group
                    && ! voices[other].isFinished() && chokeSamplesLeft[other] == 0)
                    chokeSamplesLeft[other] = chokeFadeSamples;
        }
    }

    void DrumEngine::chooseVoicesToMix() noexcept
    {
        numMixed = 0;

        for (int k = 0; k < numVoices; ++k)
        {
            const auto& voice = voices[(size_t) k];
            const auto left = voice.getOutputLeft(), right = voice.getOutputRight();
            const auto sounds = renderedVoices[(size_t) k] && ! voice.isFinished();
            soundingVoices[(size_t) k] = sounds;
            heldSums[(size_t) k] = left + right;

            // A voice that does not sound holds its last outputs. Once a hit has rung
            // out they are zeros, which add nothing to a sum that starts from +0 (of
            // either sign, scaled by any gain), so such a voice is left out of the mix.
            inMix[(size_t) k] = sounds || left != 0.0f || right != 0.0f;
            if (inMix[(size_t) k])
                mixedVoices[(size_t) numMixed++] = k;
        }
    }

    void DrumEngine::holdQuietVoices (size_t local, int numSamples) noexcept
    {
        auto* left = runLeft.data() + local;
        auto* right = runRight.data() + local;

        for (int m = 0; m < numMixed; ++m)
        {
            const auto k = (size_t) mixedVoices[(size_t) m];
            if (soundingVoices[k])
                continue;

            const auto heldLeft = voices[k].getOutputLeft(), heldRight = voices[k].getOutputRight();
            for (int i = 0; i < numSamples; ++i)
            {
                left[i].value[k] = heldLeft;
                right[i].value[k] = heldRight;
            }
        }
    }

    void DrumEngine::fadeChokedVoices (size_t local, int numSamples) noexcept
    {
        // Every run asks, and almost always no voice is being choked: one test for all.
        int anyChoked = 0;
        for (const auto samplesLeft : chokeSamplesLeft)
            anyChoked |= samplesLeft;

        if (anyChoked == 0)
            return;

        auto* left = runLeft.data() + local;
        auto* right = runRight.data() + local;

        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            auto& samplesLeft = chokeSamplesLeft[k];
            if (samplesLeft == 0)
                continue;

            // The run was rendered in full; the fade scales it, and once it reaches
            // nothing the rest of the run is silent and the voice stops.
            const auto step = 1.0f / (float) chokeFadeSamples;
            for (int i = 0; i < numSamples; ++i)
            {
                const auto gain = samplesLeft > 0 ? (float) --samplesLeft * step : 0.0f;
                left[i].value[k] *= gain;
                right[i].value[k] *= gain;
            }

            if (samplesLeft == 0)
                voices[k].silence();
        }
    }

    void DrumEngine::writeSilentRun (int start, size_t local, int numSamples) noexcept
    {
        // The fades move on as in any run; with nothing mixed they scale nothing.
        auto* gains = runGains.data() + local;
        for (size_t k = 0; k < (size_t) numVoices; ++k)
            tracks[k].fadeRun (numSamples, &gains[0].value[k], (int) (sizeof (VoiceFrame) / sizeof (float)));

        // +0 is all zero bits, which the C library writes fastest.
        const auto hold = [start, numSamples] (float* channel, float value) {
            if (value == 0.0f && ! std::signbit (value))
                std::memset (channel + start, 0, sizeof (float) * (size_t) numSamples);
            else
                std::fill (channel + start, channel + start + numSamples, value);
        };

        // A sum of no voices is +0.
        hold (plan.outputs->mainLeft, 0.0f);
        hold (plan.outputs->mainRight, 0.0f);

        // A voice out of the mix holds its sum (+0 or -0) on both channels of its bus.
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            if (plan.busFirst[k] != nullptr)
                hold (plan.busFirst[k], heldSums[k]);

            if (plan.busSecond[k] != nullptr)
                hold (plan.busSecond[k], heldSums[k]);
        }
    }

    void DrumEngine::mixRun (int start, size_t local, int numSamples) noexcept
    {
        const auto* left = runLeft.data() + local;
        const auto* right = runRight.data() + local;
        auto* gains = runGains.data() + local;

        // The fades move on whether or not a solo overrides them. A gain that holds
        // one value through the run is used as that value; only while a mixed
        // voice's fade moves are the gains read sample by sample.
        std::array<float, numVoices> heldGains {};
        std::array<bool, numVoices> gainMoves {};
        bool anyGainMoves = false;

        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            const auto held = tracks[k].fadeRun (numSamples, &gains[0].value[k], (int) (sizeof (VoiceFrame) / sizeof (float)));

            if (plan.soloActive)
                heldGains[k] = tracks[k].getSoloValue();
            else if (held.has_value())
                heldGains[k] = *held;
            else
                gainMoves[k] = true;

            anyGainMoves = anyGainMoves || (gainMoves[k] && inMix[k]);
        }

        if (anyGainMoves)
            for (size_t k = 0; k < (size_t) numVoices; ++k)
                if (inMix[k] && ! gainMoves[k])
                    for (int i = 0; i < numSamples; ++i)
                        gains[i].value[k] = heldGains[k];

        // A mixed voice's mono sum is worked out in the mix, on its bus's first channel.
        std::array<float*, numVoices> monoSums {};
        for (size_t k = 0; k < (size_t) numVoices; ++k)
            if (inMix[k] && plan.busFirst[k] != nullptr)
                monoSums[k] = plan.busFirst[k] + start;

        auto* const mainLeft = plan.outputs->mainLeft + start;
        auto* const mainRight = plan.outputs->mainRight + start;

        // Voice by voice, always in the same order.
        static_assert (RunMix::numVoices == numVoices);
        const RunMix mix { left, right, mixedVoices.data(), numMixed, mainLeft, mainRight, monoSums.data() };

        if (anyGainMoves)
            mix.renderMoving (numSamples, gains);
        else
            mix.renderHeld (numSamples, heldGains.data());

        // Each voice's own bus: its mono sum, without the fade (worked out above for
        // the mixed voices); a voice left out of the mix holds its sum (a choke's fade
        // scales zeros to zeros of the same sign). Both channels of a bus carry the
        // same sum: the second copies the first.
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            if (plan.busFirst[k] == nullptr)
                continue;

            auto* const first = plan.busFirst[k] + start;
            if (! inMix[k])
                std::fill (first, first + numSamples, heldSums[k]);

            if (plan.busSecond[k] != nullptr)
                std::copy (first, first + numSamples, plan.busSecond[k] + start);
        }
    }
}
