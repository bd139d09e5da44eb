#pragma once

#include "engine/PatternSource.h"
#include "patterns/HostEchoFilter.h"
#include "patterns/ModelValue.h"
#include "patterns/PatternBank.h"
#include "patterns/PatternChain.h"
#include "patterns/PatternMirror.h"
#include "base/DeferredParameterNotifier.h"

#include <array>

namespace ORB
{
    /** The pattern bank and the one rule that ties it to the host.

        The masks, speeds and lengths of one pattern, the mirrored one, live twice: in
        the bank and in the live "ACTIVE TRACK" parameters, which the TrackSequencers play
        and the host can automate. This class is the only place that knows which copy
        is which:
        - the audio thread switches patterns when "PATTERN" changes (followSelection):
          the live values go back into the old pattern and come from the new one;
        - a pattern chosen in the window (write of "PATTERN": a click on a letter, its
          undo and redo) is switched to at once on the message thread, the same way,
          and handed to the audio thread for a reload: an edit that follows lands in
          the pattern the window shows, whether an audio block ran before it or not;
        - a save or a copy of the mirrored pattern first brings the bank up to date
          (syncBank);
        - a restore, or a paste or clear of the mirrored pattern, hands it to the audio
          thread for a reload (requestReload): the next block takes the live values
          from the bank without storing the old ones;
        - every edit of a pattern's value goes to where that value lives now (write);
        - a VST3 host handing back, late, a pattern the audio thread chose before the
          one playing is not taken for a choice of its own (HostEchoFilter).

        Threads: followSelection and selectFromAudioThread run on the audio thread,
        which alone keeps the echo filter;
        everything else on the message thread or, for a state save or restore, a host's
        own thread. Whatever reads or writes the mirrored pattern's values as a unit
        holds the mirror meanwhile (see PatternMirror): the audio thread then leaves the
        bank and the live values alone, and a switch it has begun is finished first.
    */
    class PatternModel : public PatternSource
    {
    public:
        using TrackValue = ModelValue::TrackValue;

        /** Finds "PATTERN" and the ACTIVE TRACK parameters in the host parameters. */
        explicit PatternModel (juce::AudioProcessorValueTreeState&);
        ~PatternModel() override;

        const PatternBank& getBank() const noexcept { return bank; }

        /** The kit's pattern chain, saved with the bank. */
        PatternChain& getChain() noexcept { return chain; }
        const PatternChain& getChain() const noexcept { return chain; }

        //==============================================================================
        /** The pattern whose track settings the live parameters hold, or -1 while a
            reload is pending. Not for the audio thread. */
        int getMirroredPattern();

        /** The pattern "PATTERN" names. */
        int getSelectedPattern() const noexcept;

        /** The pattern whose track settings the live parameters show or are about to
            show: the mirrored one, or the selected one while a reload is pending. Not
            for the audio thread. */
        int getLivePattern();

        /** Holds the mirror for a change made as a unit (see PatternMirror). Claims
            nest; the mirrored pattern stays as it is until the outermost one ends. */
        [[nodiscard]] PatternMirror::Claim holdMirror() { return PatternMirror::Claim (mirror); }

        /** Makes the next audio block load the selected pattern into the live parameters. */
        void requestReload();

        //==============================================================================
        // The audio thread's side (see PatternSource).

        /** First thing in a block: switches to the selected pattern when it is not the
            mirrored one. Returns the pattern switched to, or -1 when it did not switch. */
        int followSelection() noexcept override;

        /** Selects a pattern as "PATTERN" would and switches to it at once (a pattern
            change from MIDI); the host and the window hear of the new "PATTERN" from
            the message thread. Returns false, changing nothing, while another thread
            holds the mirror: the caller tries again in a later block. */
        bool selectFromAudioThread (int pattern) noexcept override;

        int playingPattern() const noexcept override { return mirror.peek(); }
        TrackStepValues stepValues (int pattern, int track) const noexcept override { return bank.slices (pattern, track); }
        void followChain() noexcept override { chain.getHandOver().follow(); }
        int chainedPatternAt (juce::int64 bar) const noexcept override { return chain.getHandOver().patternAtBar (bar); }

        /** Live speeds and lengths <- bank (pattern 0..15, else nothing). */
        void loadActiveTrackSettings (int pattern);

        /** Bank speeds and lengths <- live parameters (pattern 0..15, else nothing). */
        void storeActiveTrackSettings (int pattern);

        /** Bank <- live masks, speeds and lengths of the mirrored pattern, if any. */
        void syncBank();

        /** Whether the host hands every "PATTERN" it hears back to the processor, as a
            VST3 host does with a value the plug-in reports from its message thread;
            only then is a late value told from the host's own choice
            (HostEchoFilter). Set before audio runs; off at first. */
        void setHostHandsChoicesBack (bool handsBack) noexcept { hostHandsChoicesBack = handsBack; }

        /** Sends the change notifications a pattern switch left pending. */
        void deliverPendingParameterChanges() { audioThreadChanges.deliverPending(); }

        //==============================================================================
        /** The live ACTIVE TRACK parameter of a track (0-based). */
        juce::RangedAudioParameter& liveParameter (int track, TrackValue) const noexcept;
        juce::RangedAudioParameter& getSelectedPatternParameter() const noexcept { return selectedPattern; }

        /** A track value of the pattern the live parameters belong to, for a live one;
            any other value as it is. */
        ModelValue resolve (const ModelValue&);

        /** The object that holds a value now. A live track value is always shown by its
            live parameter, which holds the pattern being played (or about to be). */
        juce::RangedAudioParameter& objectFor (const ModelValue&);

        /** A value, normalised. A track value of a pattern that waits for its reload is
            read from the bank, which the reload is about to copy. */
        float read (const ModelValue&);

        /** Sets a value (normalised) as one complete change gesture, unless it is equal
            already. A track value of the pattern the live parameters show goes to the
            live parameter and to the bank alike, so the window shows it even before
            the audio thread has run. */
        void write (const ModelValue&, float normalisedValue);

        /** Sets a value during a gesture that the caller began and ends on objectFor(). */
        void writeDuringGesture (const ModelValue&, float normalisedValue);

        /** Every value of one pattern: its tracks' settings and all their step values. */
        static std::vector<ModelValue> valuesOfPattern (int pattern);

        //==============================================================================
        /** A pattern into (or from) a clipboard tree holding "track1".."track6". A copy of
            the mirrored pattern includes its live values; a paste sets the bank only,
            without notification. */
        void copyPatternToClipboard (int pattern, juce::ValueTree& clipboard);
        void pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard);

        /** Masks 0, speeds and lengths to their defaults, modulation amounts 0, every
            step one hit, always, the swing straight; step times and skips stay. */
        void resetPattern (int pattern);

        /** What the pattern menus do: paste or reset, handing the mirrored pattern over
            for a reload so the live parameters follow. */
        void pastePattern (int pattern, const juce::ValueTree& clipboard);
        void clearPattern (int pattern);

        /** The bank and the chain to and from the saved "miscData" node. */
        void writePatternTree (juce::ValueTree& miscData) const;
        void readPatternTree (const juce::ValueTree& miscData);

    private:
        /** Where a track value lives while the mirror is held. */
        enum class Home
        {
            bank,
            live,
            bankShownLive
        };

        static bool isPatternIndex (int pattern) noexcept;
        juce::RangedAudioParameter& bankObject (const ModelValue&) const noexcept;
        Home homeOf (const ModelValue& resolved, int mirroredPattern) const noexcept;
        int livePatternFor (int mirroredPattern) const noexcept;
        void switchPattern (int oldPattern, int newPattern) noexcept;
        void switchForWindow (int mirroredPattern);
        void writeResolved (const ModelValue& resolved, float normalisedValue, bool asGesture, int mirroredPattern);

        PatternBank bank;
        PatternChain chain;
        juce::RangedAudioParameter& selectedPattern;
        const std::atomic<float>* selectedPlain = nullptr;
        std::array<std::array<juce::RangedAudioParameter*, 3>, Sequencer::numTracks> live {};

        // The pattern the live parameters hold, and the hand-over between the threads.
        PatternMirror mirror;

        // The live parameters as the audio thread sets them at a switch.
        DeferredParameterNotifier audioThreadChanges;
        std::array<std::array<int, 3>, Sequencer::numTracks> slots {};
        int selectedPatternSlot = 0;

        // The patterns the audio thread chose, whose values a host may hand back late.
        HostEchoFilter hostEchoes;
        bool hostHandsChoicesBack = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternModel)
    };
}
