#pragma once

#include "support/HandOverObserver.h"
#include "support/ProcessorFixture.h"

#include <functional>

namespace ORB
{
    /** Runs a message-thread operation with an audio block injected at one of the
        places where the operation hands something to the audio thread: every place
        the code marks (HandOverPoints) and every change of a host parameter (which the
        audio thread reads at once). Each place is tried in turn, on a processor that
        starts from the same state every time.

        A block that runs in the middle of an operation must leave the same result as a
        block before it or after it; sequentialResults() gives both.
    */
    class InterleavingHarness : private juce::AudioProcessorListener
    {
    public:
        using Step = std::function<void (ORBDrumAudioProcessor&)>;

        struct Operation
        {
            juce::String name;
            Step prepare; // on the settled start state, without injected blocks; may be empty
            Step act;     // the operation whose places are explored
        };

        /** What a run leaves behind, once a last block and the message thread's
            notifications have settled it. */
        struct Result
        {
            juce::MemoryBlock state;          // the whole saved state
            juce::MemoryBlock actOutput;      // what `act` put into `output`, if anything
            bool liveMatchesSelected = false; // the live track values equal the selected pattern's in the bank
        };

        explicit InterleavingHarness (juce::MemoryBlock startState)
            : start (std::move (startState))
        {
            processor.addListener (this);
        }

        ~InterleavingHarness() override
        {
            processor.removeListener (this);
        }

        /** Filled by operations that produce bytes (a save), for comparison. */
        juce::MemoryBlock output;

        /** What every block the harness injects (or runs before `act`) receives: a
            controller arriving in the middle of an operation, say. */
        juce::MidiBuffer blockMidi;

        /** The places `act` passes when nothing is injected. */
        juce::StringArray places (const Operation& operation)
        {
            setUp (operation);
            passed.clear();
            injectAt = -1;
            observe ([&] { operation.act (processor); });
            return passed;
        }

        /** `act` with one audio block at place `index`. */
        Result runWithBlockAt (const Operation& operation, int index)
        {
            setUp (operation);
            passed.clear();
            injectAt = index;
            observe ([&] { operation.act (processor); });
            return settle();
        }

        /** `act` then a block, and a block then `act`: the two results a block outside
            the operation can give. (Settling runs a block of its own; the one after
            `act` is run only where the blocks carry MIDI.) */
        std::array<Result, 2> sequentialResults (const Operation& operation)
        {
            setUp (operation);
            operation.act (processor);
            if (! blockMidi.isEmpty())
                audioBlock();
            auto after = settle();

            setUp (operation);
            audioBlock();
            operation.act (processor);
            auto before = settle();

            return { std::move (after), std::move (before) };
        }

        ORBDrumAudioProcessor& getProcessor() noexcept { return processor; }

        /** One block as the audio thread runs it: no play head, so only the pattern
            hand-overs and blockMidi happen and nothing sounds. */
        void audioBlock()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 32);
            auto midi = blockMidi;
            processor.processBlock (buffer, midi);
        }

        static bool liveMatchesSelectedPattern (ORBDrumAudioProcessor& p)
        {
            const auto& bank = p.getPatternModel().getBank();
            const auto pattern = TestHost::integer (p.getPatternModel().getSelectedPatternParameter());

            for (int t = 0; t < Sequencer::numTracks; ++t)
                if (p.getPatternModel().liveParameter (t, ModelValue::TrackValue::mask).getValue() != bank.mask (pattern, t).getValue()
                    || p.getPatternModel().liveParameter (t, ModelValue::TrackValue::speed).getValue() != bank.speed (pattern, t).getValue()
                    || p.getPatternModel().liveParameter (t, ModelValue::TrackValue::length).getValue() != bank.length (pattern, t).getValue())
                    return false;

            return true;
        }

    private:
        void setUp (const Operation& operation)
        {
            processor.setStateInformation (start.getData(), (int) start.getSize());
            TestHost::runBlock (processor);
            output.reset();

            if (operation.prepare)
            {
                operation.prepare (processor);
                TestHost::runBlock (processor);
            }
        }

        Result settle()
        {
            Result result;

            // Copied only when it holds something: the framework's copy of an empty
            // block hands null pointers to memcpy, which the sanitizers refuse.
            if (! output.isEmpty())
                result.actOutput = output;

            processor.getPatternModel().deliverPendingParameterChanges();
            TestHost::runBlock (processor);
            result.liveMatchesSelected = liveMatchesSelectedPattern (processor);
            processor.getStateInformation (result.state);
            return result;
        }

        template <typename Function>
        void observe (Function&& function)
        {
            const HandOverObserver observer ([this] (const juce::String& place) { reached (place); });
            observing = true;
            function();
            observing = false;
        }

        void reached (const juce::String& place)
        {
            // The block runs no message-thread work, so it never passes a place itself;
            // the guard keeps a parameter it changes from counting as one.
            if (inBlock)
                return;

            if (passed.size() == injectAt)
            {
                const juce::ScopedValueSetter<bool> blocking (inBlock, true);
                audioBlock();
            }

            passed.add (place);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (observing)
                reached ("host parameter " + juce::String (index));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        ORBDrumAudioProcessor processor;
        juce::MemoryBlock start;
        juce::StringArray passed;
        int injectAt = -1;
        bool inBlock = false, observing = false;
    };
}
