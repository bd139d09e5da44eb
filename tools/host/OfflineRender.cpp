/*
 * Renders a hosted plug-in to memory, block by block, and measures the result. render first checks
 * the settings and turns notes and parameter changes into sample positions, then enables the
 * buses, prepares the instance and loads a preset or program. Its loop moves a TransportPlayHead
 * ahead of each block, and the plug-in reads tempo and position back from it through getPosition.
 * Audio and outgoing MIDI are gathered into one Result, whose buffers can go on to measure or
 * writeWav. The play head lives on render's stack, so the instance must let go of it before render
 * returns.
 */
#include "OfflineRender.h"
#include "HostedPlugin.h"
#include "base/WavFile.h"
#include "CommandLine.h"
#include "SavedStateFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORB
{
    namespace OfflineRender
    {
        namespace
        {
            // One main bus and six others. Result::aux has six entries indexed by bus - 1, so this
            // number and that array have to change together.
            constexpr int numOutputBuses = 7;
            // Shared by the render length and the reported bar positions, which would drift apart
            // if only one of them used another metre.
            constexpr int quartersPerBar = 4;

            juce::Result selectProgram (juce::AudioPluginInstance& instance, int program)
            {
                // The range is checked against the loaded module, so an index it does not have
                // becomes a message instead of reaching setCurrentProgram.
                const auto numPrograms = instance.getNumPrograms();
                if (program < 0 || program >= numPrograms)
                    return juce::Result::fail ("program " + juce::String (program) + " is out of range (the module has "
                                               + juce::String (numPrograms) + " programs)");

                // The VST3 wrapper only passes a program change on when the index differs from
                // the current one; stepping through a different index first makes every
                // selection a restore, the current program's too.
                if (instance.getCurrentProgram() == program && numPrograms > 1)
                    instance.setCurrentProgram (program == 0 ? 1 : 0);

                // With program 0 already current, the instance has gone to 1 by now and this call
                // brings it back to 0. A module with a single program has no other index to step
                // through.
                instance.setCurrentProgram (program);
                return juce::Result::ok();
            }

            juce::Result restorePreset (juce::AudioPluginInstance& instance, const juce::File& preset)
            {
                // The bytes are checked before the instance sees them, because the plug-in
                // silently keeps its old state when given bytes it does not recognise. A failed
                // read therefore leaves the instance as it was.
                juce::MemoryBlock bytes;
                if (const auto read = SavedStateFile::read (preset, bytes); read.failed())
                    return read;

                // A saved-state file holds the component's own bytes, which the VST3 host
                // keeps wrapped.
                HostedPlugin::setComponentState (instance, bytes);
                return juce::Result::ok();
            }

            juce::Result enableStereoOutputs (juce::AudioPluginInstance& instance)
            {
                // The layout is a copy, so nothing changes on the instance until setBusesLayout
                // accepts all of it. This has to run while the instance is released, before
                // prepareToPlay.
                auto layout = instance.getBusesLayout();
                if (layout.outputBuses.size() != numOutputBuses)
                    return juce::Result::fail ("expected " + juce::String (numOutputBuses) + " output buses, the module has "
                                               + juce::String (layout.outputBuses.size()));

                for (auto& bus : layout.outputBuses)
                    bus = juce::AudioChannelSet::stereo();

                if (! instance.setBusesLayout (layout))
                    return juce::Result::fail ("the module refuses seven enabled stereo output buses");

                return juce::Result::ok();
            }

            void copyBus (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& block, int bus,
                          juce::AudioBuffer<float>& destination, int destinationStart)
            {
                // getBusBuffer returns a view into block's channels, not a copy, so the data must
                // be taken out before the next block overwrites it.
                const auto busBuffer = instance.getBusBuffer (block, false, bus);
                for (int channel = 0; channel < destination.getNumChannels(); ++channel)
                {
                    // A bus with fewer channels than the destination leaves the remaining ones
                    // silent; a mono bus would fill only the left channel.
                    if (channel < busBuffer.getNumChannels())
                        destination.copyFrom (channel, destinationStart, busBuffer, channel, 0, block.getNumSamples());
                    else
                        destination.clear (channel, destinationStart, block.getNumSamples());
                }
            }
        }

        std::optional<Note> parseNote (const juce::String& text)
        {
            // "10:36:100:1.5" gives four fields: channel 10, note 36, velocity 100 at PPQ 1.5,
            // with the default length of 0.25. A fifth field replaces that length.
            juce::StringArray fields;
            fields.addTokens (text, ":", {});
            if (fields.size() != 4 && fields.size() != 5)
                return std::nullopt;

            const auto channel = CommandLine::integer (fields[0], 1, 16);
            const auto noteNumber = CommandLine::integer (fields[1], 0, 127);
            // Velocity starts at 1 because MIDI reads a note-on with velocity 0 as a note-off.
            const auto velocity = CommandLine::integer (fields[2], 1, 127);
            const auto ppq = CommandLine::number (fields[3]);
            const auto length = fields.size() == 5 ? CommandLine::number (fields[4]) : std::optional<double> (Note {}.lengthPpq);

            // These test whether a value was parsed, not whether it is zero, so note number 0 and
            // PPQ 0 pass. Only the length has to be above zero.
            if (! channel || ! noteNumber || ! velocity || ! ppq || ! length || *length <= 0.0)
                return std::nullopt;

            return Note { *channel, *noteNumber, *velocity, *ppq, *length };
        }

        //==============================================================================
        TransportPlayHead::TransportPlayHead (double bpmIn, double sampleRateIn, double startPpqIn)
            : bpm (bpmIn),
              sampleRate (sampleRateIn),
              startPpq (startPpqIn)
        {
        }

        // getPosition reports what was stored here last, so this must be called before each
        // processBlock.
        void TransportPlayHead::moveTo (juce::int64 renderSample, bool playing) noexcept
        {
            position = renderSample;
            isPlaying = playing;
        }

        double TransportPlayHead::ppqAt (juce::int64 renderSample) const noexcept
        {
            // At 120 BPM and 48000 Hz a quarter note lasts 24000 samples, so sample 24000 lies 1.0
            // after startPpq.
            return startPpq + (double) renderSample * bpm / (60.0 * sampleRate);
        }

        juce::int64 TransportPlayHead::sampleAt (double ppq) const noexcept
        {
            // The inverse of ppqAt, rounded to the nearest sample. A position before startPpq
            // comes out negative, which render uses to refuse events ahead of the first sample.
            return (juce::int64) std::llround ((ppq - startPpq) * 60.0 * sampleRate / bpm);
        }

        /** A count of samples or bars as a host's 64-bit fields can hold it: a song
            position far beyond any song saturates instead of overflowing. */
        static juce::int64 countOf (double value)
        {
            constexpr auto largest = 9.2e18; // just below 2^63
            // The negated comparison also catches NaN, which is neither above nor below zero and
            // so gives 0.
            if (! (std::abs (value) < largest))
                return value > 0.0 ? std::numeric_limits<juce::int64>::max()
                                   : (value < 0.0 ? std::numeric_limits<juce::int64>::min() : 0);

            return (juce::int64) std::llround (value);
        }

        juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
        {
            // floor keeps bars right before the song's start as well: PPQ 9.5 is in bar 2,
            // starting at 8, and PPQ -1 is in bar -1, starting at -4.
            const auto ppq = ppqAt (position);
            const auto bar = std::floor (ppq / quartersPerBar);

            // The song timeline starts at PPQ 0, so the render's first sample sits startPpq into it.
            const auto startSample = countOf (startPpq * 60.0 * sampleRate / bpm);
            // Comparing against the maximum less position avoids an overflowing addition; position
            // is not negative during a render. With startPpq 4 at 120 BPM and 48000 Hz the start
            // is sample 96000, so render sample 512 is reported as 96512.
            const auto songSample = startSample > std::numeric_limits<juce::int64>::max() - position ? startSample : startSample + position;

            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { quartersPerBar, 4 });
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (bar * quartersPerBar);
            info.setBarCount (countOf (bar));
            info.setTimeInSamples (songSample);
            info.setTimeInSeconds ((double) songSample / sampleRate);
            info.setIsPlaying (isPlaying);
            info.setIsRecording (false);
            info.setIsLooping (false);
            return info;
        }

        //==============================================================================
        int findProgram (juce::AudioPluginInstance& instance, const juce::String& name)
        {
            // Only the name searched for is trimmed, and the first of several equal names wins.
            for (int i = 0; i < instance.getNumPrograms(); ++i)
                if (instance.getProgramName (i).equalsIgnoreCase (name.trim()))
                    return i;

            return -1;
        }

        Length lengthOf (const Settings& settings) noexcept
        {
            // The defaults give 24000 samples a quarter, so 4 bars are 384000 samples and the 1
            // second tail brings the total to 432000. The division needs a positive tempo, which
            // render checks before calling this.
            const auto samplesPerQuarter = settings.sampleRate * 60.0 / settings.bpm;
            const auto played = std::llround (settings.bars * quartersPerBar * samplesPerQuarter);
            return { played, played + std::llround (settings.tailSeconds * settings.sampleRate) };
        }

        Result render (juce::AudioPluginInstance& instance, const Settings& settings)
        {
            Result result;

            // Moves the partly filled result out to the caller, so result must not be used after a
            // call; each use returns at once.
            const auto fail = [&result] (const juce::String& message) {
                result.status = juce::Result::fail (message);
                return std::move (result);
            };

            // Written as negated comparisons so that NaN is refused too, since a plain "<= 0" test
            // would let it through.
            if (! (settings.sampleRate > 0.0) || settings.blockSize <= 0 || ! (settings.bpm > 0.0)
                || ! (settings.bars >= 0.0) || ! (settings.tailSeconds >= 0.0) || ! std::isfinite (settings.startPpq))
                return fail ("invalid render settings");

            const auto renderLength = lengthOf (settings);
            // Keeps both lengths well inside int for the casts below, with headroom for adding a
            // block size to a position. At 48000 Hz the limit is a little over six hours.
            if (renderLength.total > std::numeric_limits<int>::max() / 2)
                return fail ("the render is too long");

            const auto played = (int) renderLength.played;
            const auto total = (int) renderLength.total;

            TransportPlayHead playHead (settings.bpm, settings.sampleRate, settings.startPpq);

            // Every note is turned into timed events before anything is prepared, so a bad
            // note is reported without touching the instance.
            struct TimedEvent
            {
                juce::int64 sample;
                juce::MidiMessage message;
            };

            struct TimedChange
            {
                juce::int64 sample;
                juce::AudioProcessorParameter* parameter;
                float value;
            };

            std::vector<TimedChange> changes;
            for (const auto& change : settings.parameterChanges)
            {
                // Valid positions run from 0 to total - 1, so a render of no samples refuses every
                // change and every note.
                const auto sample = playHead.sampleAt (change.ppq);
                if (sample < 0 || sample >= total)
                    return fail ("the change of " + change.parameterName + " lies outside the render");

                const auto& parameters = instance.getParameters();
                // The generous length limit keeps getName from shortening a long name, which would
                // then fail to match.
                const auto found = std::find_if (parameters.begin(), parameters.end(), [&change] (auto* parameter) { return parameter->getName (1024) == change.parameterName; });
                if (found == parameters.end())
                    return fail ("the module has no parameter named " + change.parameterName);

                changes.push_back ({ sample, *found, change.normalisedValue });
            }

            // The loop below walks this list once with a forward iterator, so it must be in time
            // order. Being stable, the sort lets the change given last win when two set one
            // parameter on the same sample.
            std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

            std::vector<TimedEvent> events;
            for (const auto& note : settings.notes)
            {
                const auto onSample = playHead.sampleAt (note.ppq);
                if (onSample < 0 || onSample >= total)
                    return fail ("the note at PPQ " + juce::String (note.ppq) + " lies outside the render");

                // A note that rings past the end gets its note-off on the last sample, so each
                // note-on has its note-off inside the render.
                const auto offSample = std::min (playHead.sampleAt (note.ppq + note.lengthPpq), (juce::int64) total - 1);
                events.push_back ({ onSample, juce::MidiMessage::noteOn (note.channel, note.noteNumber, (juce::uint8) note.velocity) });
                // The note-off never comes before its note-on, even with a negative length in the
                // settings. On a shared sample the note-on was added first and the stable sort
                // keeps it first.
                events.push_back ({ std::max (offSample, onSample), juce::MidiMessage::noteOff (note.channel, note.noteNumber) });
            }

            // Stable, so a note-off sharing a sample with the next note-on stays before it
            // only when it was given first; the plug-in handles a block's events in this order.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

            // The instance may arrive prepared, and its bus layout may only change while it is
            // released.
            instance.releaseResources();

            if (const auto buses = enableStereoOutputs (instance); buses.failed())
                return fail (buses.getErrorMessage());

            instance.setNonRealtime (true);
            // From here on each way out has to detach the play head again, or the instance would
            // keep a pointer to a destroyed object. The failures above return before it is
            // attached.
            instance.setPlayHead (&playHead);
            instance.prepareToPlay (settings.sampleRate, settings.blockSize);

            // A preset takes precedence over a program. With neither, the instance keeps its state
            // and programName stays empty.
            if (settings.preset != juce::File())
            {
                if (const auto restored = restorePreset (instance, settings.preset); restored.failed())
                {
                    instance.setPlayHead (nullptr);
                    instance.releaseResources();
                    return fail (restored.getErrorMessage());
                }

                result.programName = settings.preset.getFileNameWithoutExtension();
            }
            else if (settings.program >= 0)
            {
                if (const auto selected = selectProgram (instance, settings.program); selected.failed())
                {
                    instance.setPlayHead (nullptr);
                    instance.releaseResources();
                    return fail (selected.getErrorMessage());
                }

                result.programName = instance.getProgramName (settings.program);
            }

            result.main.setSize (2, total);
            result.main.clear();
            for (auto& aux : result.aux)
            {
                aux.setSize (2, total);
                aux.clear();
            }

            // processBlock reads inputs from and writes outputs to the same buffer, so it needs
            // the larger of the two channel counts.
            const auto numChannels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> block (numChannels, settings.blockSize);
            juce::MidiBuffer midi;
            auto nextEvent = events.cbegin();
            auto nextChange = changes.cbegin();

            // Each pass renders at least one sample, because every bound on end lies beyond start.
            // With a block size of 512, a change at 700, the stop at 1000 and a total of 1200, the
            // blocks run 0-512, 512-700, 700-1000 and 1000-1200.
            for (int start = 0; start < total;)
            {
                // Using up every change due by now also keeps the next one strictly after start;
                // otherwise the block could have length 0 and the loop would not advance.
                for (; nextChange != changes.cend() && nextChange->sample <= start; ++nextChange)
                    nextChange->parameter->setValueNotifyingHost (nextChange->value);

                // A block never straddles the stop, so the transport stops exactly after the last
                // bar, nor a parameter change, so the change is heard from its own sample.
                const auto playing = start < played;
                auto end = std::min (start + settings.blockSize, playing ? played : total);
                if (nextChange != changes.cend())
                    end = (int) std::min ((juce::int64) end, nextChange->sample);

                const auto length = end - start;

                // Once stopped the position stays where the bars ended.
                playHead.moveTo (playing ? start : played, playing);

                // Shrinks or grows within the memory already allocated, as length never exceeds
                // blockSize. Clearing then gives silent inputs and removes the previous block's
                // output.
                block.setSize (numChannels, length, false, false, true);
                block.clear();

                // The plug-in may have left its own messages here in the last block; they must not
                // be fed back to it.
                midi.clear();
                // Offsets count from the block's start: an event at sample 700 in a block starting
                // at 512 goes in at 188.
                for (; nextEvent != events.cend() && nextEvent->sample < start + length; ++nextEvent)
                    midi.addEvent (nextEvent->message, (int) (nextEvent->sample - start));

                // The buffer carries MIDI both ways, so whatever it holds after this call is
                // collected as output. A message at 188 in a block starting at 512 is stored at
                // 700.
                instance.processBlock (block, midi);

                // A message from the buffer is stamped with its sample in the block.
                for (const auto event : midi)
                    result.midiOut.addEvent (event.getMessage(), (double) start);

                copyBus (instance, block, 0, result.main, start);
                for (int bus = 1; bus < numOutputBuses; ++bus)
                    copyBus (instance, block, bus, result.aux[(size_t) bus - 1], start);

                start += length;
            }

            // Detached before playHead goes out of scope.
            instance.setPlayHead (nullptr);
            instance.releaseResources();

            result.numSamples = total;
            result.playedSamples = played;
            return result;
        }

        //==============================================================================
        double toDecibels (double gain) noexcept
        {
            // A gain of 0.5 gives about -6.02. Negative gains and NaN also end up at -infinity, as
            // the comparison fails for them.
            return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
        }

        BusLevels measure (const juce::AudioBuffer<float>& buffer)
        {
            BusLevels levels;
            // Summed in double, as adding millions of small squares in float would lose precision.
            double sumOfSquares = 0.0;
            juce::int64 counted = 0;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto x = samples[i];
                    // One NaN in the sum would make the whole RMS NaN, so such samples are only
                    // counted. The samples 0.5, -0.5 and NaN give a peak of 0.5, an RMS of 0.5 and
                    // a count of 1.
                    if (! std::isfinite (x))
                    {
                        ++levels.nonFiniteSamples;
                        continue;
                    }

                    levels.peak = std::max (levels.peak, std::abs (x));
                    sumOfSquares += (double) x * (double) x;
                    ++counted;
                }
            }

            // Divides by the finite samples only. An empty buffer, or one with no finite sample,
            // gives 0 here and -infinity in decibels.
            levels.rms = counted > 0 ? (float) std::sqrt (sumOfSquares / (double) counted) : 0.0f;
            levels.peakDb = toDecibels (levels.peak);
            levels.rmsDb = toDecibels (levels.rms);
            return levels;
        }

        juce::Result writeWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
        {
            return WavFile::write (buffer, sampleRate, file);
        }
    }
}
