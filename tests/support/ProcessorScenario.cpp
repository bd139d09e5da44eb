/*
 * Plays a generated song through a whole processor and through a SequencerModel, block by block,
 * and applies each host operation to both before the block it names. makeProcessorScenario draws
 * the song and its operations from a seed; playOnProcessor runs them and returns the hits of both
 * sides with the model's decisions, which firstDifference turns into a report. The model never
 * works out a restored state or a program itself: patternsOf reads the patterns back from the
 * processor, so what is compared is how they are played, not how they were loaded.
 */
#include "support/ProcessorScenario.h"

#include "base/ParameterIds.h"
#include "support/ProcessorFixture.h"
#include "support/ScenarioPlayHead.h"

#include <map>
#include <sstream>

namespace ORB::Scenario
{
    // Names only the operands the kind uses. Patterns are lettered from 0, so pattern 2 prints as
    // C; a program change carries a drawn pattern too, but leaves it out here.
    std::string HostOperation::describe() const
    {
        std::ostringstream text;
        text << "before block " << block << ": ";
        switch (kind)
        {
            case Kind::patternParameter: text << "\"PATTERN\" set to " << (char) ('A' + pattern); break;
            case Kind::windowSelection: text << "the window selects " << (char) ('A' + pattern); break;
            case Kind::stateRestore: text << "the state of program " << program << " with " << (char) ('A' + pattern) << " restored"; break;
            case Kind::programChange: text << "program " << program; break;
        }
        return text.str();
    }

    ProcessorScenario makeProcessorScenario (juce::int64 seed, const Features& features)
    {
        // Works on a copy, because these three stay off whatever the caller asks for:
        // playOnProcessor sets no pattern channel, so pattern and fill notes would have nothing to
        // act on.
        auto hostFeatures = features;
        hostFeatures.patternSwitches = false;
        hostFeatures.fillNotes = false;
        hostFeatures.blocksWithoutAudio = false; // the processor's buses are the host's to give

        ProcessorScenario scenario;
        scenario.song = makeScenario (seed, hostFeatures);

        // The operations have a generator of their own, with a seed derived from the song's.
        auto random = randomFor (seed ^ 0x5eed);
        const auto numPatterns = (int) scenario.song.patterns.size();
        constexpr int programs[] = { 0, 13, 26 };

        // Starting at 1 lets one block play before the first operation. Each block gets one
        // operation at most and the list rises by block, an order playOnProcessor's iterator
        // depends on.
        for (int b = 1; b < (int) scenario.song.blocks.size(); ++b)
        {
            if (random.nextInt (6) != 0)
                continue;

            HostOperation operation;
            operation.block = b;

            // Ten equally likely draws: 0 to 3 set the parameter, 4 to 6 use the window, 7 and 8
            // restore a state and 9 changes the program.
            const auto kind = random.nextInt (10);
            operation.kind = kind < 4   ? HostOperation::Kind::patternParameter
                             : kind < 7 ? HostOperation::Kind::windowSelection
                             : kind < 9 ? HostOperation::Kind::stateRestore
                                        : HostOperation::Kind::programChange;
            // A restore picks from three patterns, which with the three programs limits the cache
            // in programState to nine states. Both operands are drawn for every kind, needed or
            // not.
            operation.pattern = random.nextInt (operation.kind == HostOperation::Kind::stateRestore ? 3 : numPatterns);
            operation.program = programs[random.nextInt (3)];
            scenario.operations.push_back (operation);
        }

        return scenario;
    }

    namespace
    {
        /** A factory program's saved state with a pattern selected; made once each. */
        const juce::MemoryBlock& programState (int program, int pattern)
        {
            // Making a state builds and runs a whole processor, so each is kept until the program
            // ends. An empty block means not made yet. Adding to a std::map moves none of its
            // elements, so references returned earlier stay valid.
            static std::map<std::pair<int, int>, juce::MemoryBlock> states;
            auto& state = states[{ program, pattern }];
            if (state.isEmpty())
                state = TestHost::programState (program, pattern);
            return state;
        }

        /** What the processor plays: the bank's values, and the live track settings of
            the pattern they mirror. */
        std::vector<PatternValues> patternsOf (ORBDrumAudioProcessor& processor)
        {
            auto& model = processor.getPatternModel();
            const auto& bank = model.getBank();
            const auto mirrored = model.getMirroredPattern();

            std::vector<PatternValues> patterns ((size_t) Sequencer::numPatterns);
            for (int p = 0; p < Sequencer::numPatterns; ++p)
            {
                auto& pattern = patterns[(size_t) p];
                // Swing is one value per pattern but is reached through a track's slices; those of
                // track 0 serve.
                pattern.swing = bank.slices (p, 0).swing->load();

                for (int t = 0; t < Sequencer::numTracks; ++t)
                {
                    auto& track = pattern.tracks[(size_t) t];
                    // If pattern 2 is the mirrored one, its mask, length and speed come from the
                    // live parameters and those of the others from the bank. Rounding, not
                    // truncating, keeps a 16 that returns from the 0 to 1 range as 15.9999 from
                    // becoming 15.
                    const auto live = [&] (const Sequencer::TrackSetting& setting, juce::RangedAudioParameter& held) {
                        return p == mirrored ? juce::roundToInt (TestHost::plain (processor, ParameterIds::track (t + 1, setting.idSuffix)))
                                             : TestHost::integer (held);
                    };

                    track.mask = live (Sequencer::mask, bank.mask (p, t));
                    track.length = live (Sequencer::length, bank.length (p, t));
                    track.speed = live (Sequencer::speed, bank.speed (p, t));

                    readStepValues (bank.slices (p, t), track);
                }
            }

            return patterns;
        }
    }

    // Needs at least one pattern, and operations sorted by block.
    Outcome playOnProcessor (const ProcessorScenario& scenario)
    {
        const auto& song = scenario.song;
        // Engine and model get the same skip seed; with different ones, steps left to chance would
        // differ though both were right.
        DrumEngine::Options options;
        options.skipDrawSeed = song.skipSeed;
        auto processor = std::make_unique<ORBDrumAudioProcessor> (options);
        const auto blockSize = song.maximumBlockSize();
        processor->prepareToPlay (song.sampleRate, blockSize);

        // The scenario's patterns in the bank, the live values mirroring pattern A's,
        // then its first pattern selected as a host would (one block without a play head).
        const auto written = loadPatterns (processor->getPatternModel().getBank(), song.patterns, true);
        // loadPatterns writes only to the bank, while patternsOf takes the mirrored pattern's
        // settings from the live parameters, so these have to be set as well.
        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            const auto& track = written.front().tracks[(size_t) t];
            TestHost::setPlain (*processor, ParameterIds::track (t + 1, Sequencer::mask.idSuffix), (float) track.mask);
            TestHost::setPlain (*processor, ParameterIds::track (t + 1, Sequencer::length.idSuffix), (float) track.length);
            TestHost::setPlain (*processor, ParameterIds::track (t + 1, Sequencer::speed.idSuffix), (float) track.speed);
        }

        TestHost::setPlain (*processor, ParameterIds::pattern, (float) song.firstPattern);
        processor->getPatternModel().getChain().set (song.chain, true);
        // A block may not be longer than the size given to prepareToPlay, hence the minimum.
        TestHost::runBlock (*processor, std::min (64, blockSize));

        // The chain the kit holds while it is on; a restore or a program brings its own
        // (factory programs have none).
        const auto chainOf = [] (ORBDrumAudioProcessor& p) {
            const auto& chain = p.getPatternModel().getChain();
            return chain.isOn() ? chain.getEntries() : std::vector<ChainEntry>();
        };

        // Built only after the block above, once the selection has been handed over, and from what
        // the processor then holds rather than from song.patterns.
        SequencerModel model (patternsOf (*processor), processor->getPatternModel().getSelectedPattern(), song.skipSeed);
        model.setChain (chainOf (*processor));

        HitRecorder recorder;
        auto& engine = processor->getEngine();
        // Attached after the set-up block, so that nothing from it is recorded.
        engine.setStepHitListener (&recorder);

        ScenarioPlayHead playHead;
        processor->setPlayHead (&playHead);

        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
        auto operation = scenario.operations.begin();
        double hostBlockEnd = 0.0;
        juce::int64 start = 0;

        for (int b = 0; b < (int) song.blocks.size(); ++b)
        {
            const auto& block = song.blocks[(size_t) b];

            // The iterator moves only past operations of this very block, so one out of order
            // would hold up all that follow it.
            for (; operation != scenario.operations.end() && operation->block == b; ++operation)
            {
                switch (operation->kind)
                {
                    // Both kinds end in the same call on the model; they differ in the way into
                    // the processor.
                    case HostOperation::Kind::patternParameter:
                    case HostOperation::Kind::windowSelection:
                        if (operation->kind == HostOperation::Kind::patternParameter)
                            TestHost::setPlain (*processor, ParameterIds::pattern, (float) operation->pattern);
                        else
                            processor->getEdits().selectPattern (operation->pattern);

                        // A selection of the pattern that plays changes nothing.
                        if (operation->pattern != model.getPlayingPattern())
                            model.selectPattern (operation->pattern);
                        break;

                    case HostOperation::Kind::stateRestore:
                    case HostOperation::Kind::programChange:
                        if (operation->kind == HostOperation::Kind::stateRestore)
                            TestHost::restoreState (*processor, programState (operation->program, operation->pattern));
                        else
                            processor->setCurrentProgram (operation->program);

                        // Read after the load and before the next block, so that the model goes on
                        // from the patterns, selection and chain the processor has now.
                        model.replacePatterns (patternsOf (*processor), processor->getPatternModel().getSelectedPattern());
                        model.setChain (chainOf (*processor));
                        break;
                }
            }

            // Must be set before processBlock, since the play head reads through this pointer
            // whenever it is asked for a position.
            playHead.block = &block;
            processor->getEngine().getFillSwitch().setHeld (block.fillButton);

            juce::MidiBuffer midi;
            for (const auto& m : block.midi)
                midi.addEvent (m.bytes.data(), m.size, m.offset);

            // Puts the recorder on the same sample count as the model, which numbers its samples
            // from start.
            recorder.blockStart = start;
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), block.numSamples);
            processor->processBlock (view, midi);
            processor->getPatternModel().deliverPendingParameterChanges();

            playBlockOnModel (model, song, block, start, nullptr, hostBlockEnd);
            start += block.numSamples;
        }

        // The play head was declared after the processor and is destroyed before it, so the
        // processor must let go of the pointer first.
        processor->setPlayHead (nullptr);

        Outcome outcome;
        outcome.engineHits = std::move (recorder.hits);
        outcome.modelHits = model.getHits();
        outcome.decisions = model.getDecisions();
        return outcome;
    }

    std::string firstDifference (const ProcessorScenario& scenario, const Outcome& outcome)
    {
        auto text = firstDifference (scenario.song, outcome);
        // An empty text means the hits agree and must stay empty; the operations are added only to
        // a report of a difference.
        if (text.empty())
            return text;

        for (const auto& operation : scenario.operations)
            text += "  " + operation.describe() + "\n";
        return text;
    }
}
