/*
 * Turns a pattern, or a run of patterns placed on a song's timeline, into a MIDI file. read()
 * copies a pattern's values out of the model, and chainStretches() does so for the entries of the
 * chain. The single-pattern forms wrap their pattern into one stretch from 0, so that the create()
 * for stretches does the work for both; it adds a conductor track and has addNotes() fill one
 * track per sequencer track. Times are in quarter notes counted from the song's start and become
 * ticks only when events are written.
 */
#include "patterns/PatternMidiFile.h"
#include "patterns/PatternModel.h"
#include "base/StepCondition.h"
#include "base/StepTiming.h"

#include <numeric>

#include <cmath>

namespace ORB
{
    namespace PatternMidiFile
    {
        namespace
        {
            constexpr double quartersPerBar = 4.0;

            int plainValue (PatternModel& model, const ModelValue& value)
            {
                const auto& object = model.objectFor (value);
                // Rounded, because the conversion from the normalised float can land just below a
                // whole number, and a plain cast would then give the value beneath it.
                return juce::roundToInt (object.convertFrom0to1 (object.getValue()));
            }

            bool sounds (const Track& track) noexcept
            {
                // Only bits below the length count. With length 4 the bits 0 to 3 are looked at,
                // so a mask of 16, a hit on the fifth step alone, is silent.
                return (track.mask & ((1 << track.length) - 1)) != 0;
            }

            /** How many passes of a track show all its conditions: the least common
                multiple of its cycles, and two for first / not first. */
            int passesToShow (const Track& track) noexcept
            {
                // Steps that are off or beyond the length have no say. Conditions with cycles of 2
                // and 3 need 6 passes before the whole repeats; a "first" beside a cycle of 3 also
                // gives 6.
                int passes = 1;
                for (int s = 0; s < track.length; ++s)
                {
                    if (((track.mask >> s) & 1) == 0)
                        continue;

                    const auto condition = track.conditions[(size_t) s];
                    if (const auto cycle = StepCondition::cycleOf (condition); cycle.b > 0)
                        passes = std::lcm (passes, cycle.b);
                    else if (condition == StepCondition::first || condition == StepCondition::notFirst)
                        passes = std::lcm (passes, 2);
                }

                return passes;
            }

            double cycleLength (const Track& track) noexcept
            {
                // In quarter notes: 16 steps of 0.25 make 4, and with a condition that needs two
                // passes 8.
                return track.length * (double) StepTiming::stepLength (track.speed) * passesToShow (track);
            }

            using HitNotes::toTicks;

            /** One track's notes of a stretch (see create). */
            void addNotes (juce::MidiMessageSequence& notes, const Stretch& stretch, int t, Destination destination, bool followsAnother,
                           bool anotherFollows)
            {
                const auto& track = stretch.pattern.tracks[(size_t) t];
                // A silent track adds no notes, but create() still writes its MIDI track, with
                // name and end.
                if (! sounds (track))
                    return;

                const auto stepLength = (double) StepTiming::stepLength (track.speed);
                const auto tolerance = StepTiming::edgeTolerance;

                // Steps counted from the song's start; one that began before the stretch
                // may still open windows inside it.
                const auto first = std::max (0, (int) std::floor (stretch.start / stepLength) - (followsAnother ? 1 : 0));
                // The small margin keeps rounding from letting in a step that begins right at the
                // end. With steps of 0.25, a following stretch from 8 to 12 walks n from 31 to 47,
                // the 31 being the step before its start.
                for (int n = first; n * stepLength < stretch.end - 1.0e-9; ++n)
                {
                    // Since n counts from the song's start, a track keeps its place across a
                    // switch: with length 12, n = 32 is step 8 of pass 2, counting from 0.
                    const auto step = n % track.length;
                    if (((track.mask >> step) & 1) == 0)
                        continue;

                    const auto stepStart = n * stepLength;
                    const auto firstOpens = StepTiming::windowStart (track.delays[(size_t) step], stepLength, stretch.pattern.swing, step);

                    StepCondition::Pass pass;
                    pass.number = n / track.length;
                    // Unlike the pass number, this is judged from the stretch's start, so "first"
                    // conditions apply anew after each switch to another pattern.
                    pass.first = StepTiming::isFirstPass (stepStart, stepLength, track.length, firstOpens, stretch.start);
                    if (! StepCondition::plays (track.conditions[(size_t) step], pass))
                        continue;

                    const auto velocity = (juce::uint8) HitNotes::velocityOf (track.levelAmounts[(size_t) step]);
                    const auto repeats = StepTiming::clampRepeats (track.repeats[(size_t) step]);
                    const auto length = HitNotes::lengthInTicks (stepLength, firstOpens, repeats);

                    for (int r = 0; r < repeats; ++r)
                    {
                        const auto opens = stepStart + StepTiming::repeatStart (firstOpens, stepLength, repeats, r);
                        // Both sides of a switch use the same limit, so a hit that opens right on
                        // it belongs to the pattern being switched to. The song's outer edges are
                        // not cut: the first stretch keeps hits from before its start, the last
                        // one those that open after its end.
                        if ((followsAnother && opens < stretch.start - tolerance) || (anotherFollows && opens >= stretch.end - tolerance))
                            continue;

                        // The length is added in ticks, after rounding, so that the repeats of a
                        // step all last equally long wherever they fall.
                        const auto start = toTicks (opens);
                        notes.addEvent (juce::MidiMessage::noteOn (destination.channel, destination.note, velocity), (double) start);
                        notes.addEvent (juce::MidiMessage::noteOff (destination.channel, destination.note), (double) (start + length));
                    }
                }
            }
        }

        Pattern read (PatternModel& model, int pattern)
        {
            using TrackValue = ModelValue::TrackValue;
            const auto hold = model.holdMirror(); // one pattern, not parts of two
            const auto& bank = model.getBank();
            Pattern result;

            for (int t = 0; t < Sequencer::numTracks; ++t)
            {
                auto& track = result.tracks[(size_t) t];
                track.mask = plainValue (model, ModelValue::trackSetting (pattern, t, TrackValue::mask));
                // Forced into range because the length is later a divisor and a shift count; a 0
                // would break the modulo in addNotes().
                track.length = Sequencer::length.clamp (plainValue (model, ModelValue::trackSetting (pattern, t, TrackValue::length)));
                track.speed = Sequencer::speed.clamp (plainValue (model, ModelValue::trackSetting (pattern, t, TrackValue::speed)));

                for (int s = 0; s < Sequencer::numSteps; ++s)
                {
                    // Delay and level stay normalised, as addNotes() passes them on unchanged;
                    // repeats and conditions are converted to plain integers.
                    track.delays[(size_t) s] = bank.stepTime (pattern, t, s).getValue();
                    track.levelAmounts[(size_t) s] = bank.modulation (pattern, t, s, VoiceParams::index (VoiceParam::level)).getValue();
                    track.repeats[(size_t) s] = plainValue (model, ModelValue::stepValue (pattern, t, s, ModelValue::repeatsField));
                    track.conditions[(size_t) s] = plainValue (model, ModelValue::stepValue (pattern, t, s, ModelValue::conditionField));
                }
            }

            // The swing is needed as its plain value, where 0.5 is straight.
            result.swing = bank.swing (pattern).convertFrom0to1 (bank.swing (pattern).getValue());
            return result;
        }

        int numBars (const Pattern& pattern) noexcept
        {
            double longest = 0.0;
            for (const auto& track : pattern.tracks)
                if (sounds (track))
                    longest = std::max (longest, cycleLength (track));

            // The margin stops a length a hair over a whole bar from adding another: 4 quarters
            // give 1 bar, 6 give 2. A pattern without sounding steps has length 0 and still gets
            // one bar, and long combinations of conditions are cut at maximumBars.
            return juce::jlimit (1, maximumBars, (int) std::ceil (longest / quartersPerBar - 1.0e-9));
        }

        juce::MidiFile create (const Pattern& pattern, NoteMap map)
        {
            return create (pattern, map, numBars (pattern));
        }

        juce::MidiFile create (const Pattern& pattern, NoteMap map, int bars)
        {
            // One stretch alone has no neighbours, so addNotes() drops no hit at either edge.
            return create (std::vector<Stretch> { { pattern, 0.0, std::max (1, bars) * quartersPerBar } }, map);
        }

        juce::MidiFile create (const std::vector<Stretch>& stretches, NoteMap map)
        {
            juce::MidiFile file;
            file.setTicksPerQuarterNote (ticksPerQuarterNote);

            // Without stretches the file is one empty bar. Otherwise the last stretch sets the
            // end, so they must be in order of time.
            const auto end = stretches.empty() ? quartersPerBar : stretches.back().end;

            // The first track carries the tempo and the metre, as format 1 expects.
            juce::MidiMessageSequence conductor;
            conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
            conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0); // 120 BPM
            conductor.addEvent (juce::MidiMessage::endOfTrack(), (double) toTicks (end));
            file.addTrack (conductor);

            for (int t = 0; t < Sequencer::numTracks; ++t)
            {
                juce::MidiMessageSequence notes;
                // Meta event type 3 is the track name.
                notes.addEvent (juce::MidiMessage::textMetaEvent (3, "Track " + juce::String (t + 1)), 0.0);

                // The flags tell whether a neighbour exists on each side: of three stretches the
                // first gets false and true, the middle one true twice, the last true and false.
                for (size_t k = 0; k < stretches.size(); ++k)
                    addNotes (notes, stretches[k], t, destinationOf (t, map), k > 0, k + 1 < stretches.size());

                // A late or long last note may reach past the final bar, and the end of the track
                // must not come before its note-off.
                notes.addEvent (juce::MidiMessage::endOfTrack(), std::max ((double) toTicks (end), notes.getEndTime()));
                // Links each note-on with its note-off, which needs all notes to have been added.
                notes.updateMatchedPairs();
                file.addTrack (notes);
            }

            return file;
        }

        juce::MemoryBlock write (const std::vector<Stretch>& stretches, NoteMap map)
        {
            juce::MemoryOutputStream out;
            create (stretches, map).writeTo (out, 1);
            return out.getMemoryBlock();
        }

        std::vector<Stretch> chainStretches (PatternModel& model)
        {
            std::vector<Stretch> stretches;
            double start = 0.0;
            // No entry has pattern -1, so the first one always opens a stretch and back() is never
            // called on an empty list.
            int lastPattern = -1;
            for (const auto& entry : model.getChain().getEntries())
            {
                const auto end = start + entry.bars * quartersPerBar;
                // Extending matters for more than size: a second stretch would start a new first
                // pass where the pattern just plays on. Entries A for 2 bars, A for 1 and B for 1
                // become A from 0 to 12 and B from 12 to 16.
                if (entry.pattern == lastPattern)
                    stretches.back().end = end;
                else
                    stretches.push_back ({ read (model, entry.pattern), start, end });

                lastPattern = entry.pattern;
                start = end;
            }

            return stretches;
        }

        juce::MemoryBlock write (const Pattern& pattern, NoteMap map)
        {
            return write (pattern, map, numBars (pattern));
        }

        juce::MemoryBlock write (const Pattern& pattern, NoteMap map, int bars)
        {
            juce::MemoryOutputStream out;
            create (pattern, map, bars).writeTo (out, 1);
            return out.getMemoryBlock();
        }
    }
}
