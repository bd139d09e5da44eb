/*
 * Turns step hits into MIDI note-on and note-off events, gathered in a fixed array and copied to
 * the host's buffer once the block is done. Due times count samples from the first block, so a
 * note can outlast the block it began in; they become offsets into the block only as an event is
 * added. Hits and transport reports first end the notes already due, which keeps the events in
 * sample order as long as the calls come in that order.
 */
#include "engine/HitNoteOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORB
{
    HitNoteOutput::HitNoteOutput() = default;

    void HitNoteOutput::prepare()
    {
        reserved.ensureSize ((size_t) maximumEvents * bytesPerEvent);
        reserved.clear();
        // The address tells writeTo later which buffer holds this storage, so it is taken after
        // ensureSize, which may move it.
        reservedStorage = reserved.data.begin();
    }

    //==============================================================================
    void HitNoteOutput::beginBlock (bool sending, HitNotes::NoteMap map) noexcept
    {
        numEvents = 0;
        noteMap = map;
        sendingNow = sending;

        // The exchange stands first so that a request is used up even while sending is off, and
        // does not linger until it is on again.
        if (endRequested.exchange (false, std::memory_order_relaxed) || ! sending)
            endAllAt (blockStart);
    }

    void HitNoteOutput::followTransport (const TransportReader::Block& block, int sample) noexcept
    {
        const auto at = blockStart + sample;
        endNotesDueBy (at);

        const auto running = block.state == TrackSequencer::Transport::running;
        const auto leapt = leaps.follow (running, block.positionAt (sample), block.quarterNotesPerSample, at);

        if (! running || leapt)
            endAllAt (at);
    }

    void HitNoteOutput::stepHit (const StepHit& hit) noexcept
    {
        const auto at = blockStart + hit.sample;
        endNotesDueBy (at);

        // Its track's last note ends before the new one starts.
        auto& sounding = notes[(size_t) hit.track];
        // This comes before the checks below, so a hit that sends nothing still cuts its track's
        // earlier note.
        if (sounding.sounding)
            endNote (sounding, at);

        // Room stays for the note-offs of every note that sounds, this one's included.
        if (! sendingNow || ! hit.audible || numEvents + 2 + numSounding() > maximumEvents)
            return;

        const auto destination = HitNotes::destinationOf (hit.track, noteMap);
        const auto velocity = HitNotes::velocityOf (hit.modulation[(size_t) VoiceParams::index (VoiceParam::level)]);
        add (hit.sample, 0x90, destination.channel, destination.note, velocity);

        const auto quarterNotes = (double) HitNotes::lengthInTicks (hit.stepLength, hit.firstOpens, hit.repeats) / HitNotes::ticksPerQuarterNote;
        // The speed is the one followTransport last passed on, so the transport must be followed
        // before the hit. At 1/24000 quarter notes per sample, a note of 0.25 quarter notes lasts
        // 6000 samples.
        const auto speed = leaps.getLastQuarterNotesPerSample();
        const auto samples = speed > 0.0 ? std::max (1.0, std::round (quarterNotes / speed)) : 1.0;
        // A tempo so slow that the note outlasts any block still ends, far out.
        const auto length = (juce::int64) std::min (samples, (double) std::numeric_limits<juce::int32>::max());

        // Channel and note are kept for the note-off, which still matches if the note map changes
        // meanwhile.
        sounding = { true, at + length, destination.channel, destination.note };
        firstDue = std::min (firstDue, sounding.endsAt);
    }

    void HitNoteOutput::endBlock (const TransportReader::Block& block, int numSamples) noexcept
    {
        if (numSamples > 0)
            followTransport (block, numSamples - 1);

        // Moves on only after the last sample is followed, since offsets are taken from this
        // block's start.
        blockStart += numSamples;
    }

    void HitNoteOutput::writeTo (juce::MidiBuffer& midi) noexcept
    {
        // The host holds the reserved storage from an earlier block, or it is still
        // here and goes to the host with this block's events.
        const auto hostHoldsIt = reservedStorage != nullptr && midi.data.begin() == reservedStorage;
        const auto handOver = ! hostHoldsIt && reservedStorage != nullptr && reserved.data.begin() == reservedStorage;
        auto& target = handOver ? reserved : midi;

        // Cleared even when the other buffer is filled, so the incoming MIDI does not go back into
        // the reserve with the swap.
        midi.clear();
        target.clear();

        for (int e = 0; e < numEvents; ++e)
            target.addEvent (events[(size_t) e].bytes, 3, events[(size_t) e].sample);

        if (handOver)
            midi.swapWith (reserved);
    }

    //==============================================================================
    void HitNoteOutput::add (int sample, juce::uint8 status, int channel, int note, int velocity) noexcept
    {
        if (numEvents >= maximumEvents)
            return;

        auto& event = events[(size_t) numEvents++];
        event.sample = sample;
        // Channels 1 to 16 become 0 to 15 in the low four bits: a note-on for channel 10 is 0x99.
        event.bytes[0] = (juce::uint8) (status | ((channel - 1) & 0x0f));
        event.bytes[1] = (juce::uint8) (note & 0x7f);
        event.bytes[2] = (juce::uint8) (velocity & 0x7f);
    }

    void HitNoteOutput::endNote (SoundingNote& note, juce::int64 at) noexcept
    {
        add ((int) (std::max (at, blockStart) - blockStart), 0x80, note.channel, note.note, 0);
        note.sounding = false;
    }

    void HitNoteOutput::endNotesDueBy (juce::int64 at) noexcept
    {
        if (at < firstDue)
            return;

        // In the order they are due, so the block's events stay in the order of their samples.
        for (;;)
        {
            SoundingNote* next = nullptr;
            for (auto& note : notes)
                if (note.sounding && note.endsAt <= at && (next == nullptr || note.endsAt < next->endsAt))
                    next = &note;

            if (next == nullptr)
                break;

            endNote (*next, next->endsAt);
        }

        // Worked out afresh, which also corrects a value left too early by a note that was cut
        // short.
        firstDue = std::numeric_limits<juce::int64>::max();
        for (const auto& note : notes)
            if (note.sounding)
                firstDue = std::min (firstDue, note.endsAt);
    }

    void HitNoteOutput::endAllAt (juce::int64 at) noexcept
    {
        if (firstDue == std::numeric_limits<juce::int64>::max())
            return; // nothing sounds

        // Notes already due keep their own earlier samples; only the rest are cut at this one.
        endNotesDueBy (at);

        for (auto& note : notes)
            if (note.sounding)
                endNote (note, at);

        firstDue = std::numeric_limits<juce::int64>::max();
    }

    // Counts the note-offs still owed. With 5 notes sounding, stepHit takes a new note at 2041
    // events (2041 + 2 + 5 = 2048) and drops it at 2042.
    int HitNoteOutput::numSounding() const noexcept
    {
        return (int) std::count_if (notes.begin(), notes.end(), [] (const SoundingNote& note) { return note.sounding; });
    }
}
