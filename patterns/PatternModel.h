#pragma once

#include "patterns/ModelValue.h"
#include "patterns/PatternBank.h"
#include "plugin/DeferredParameterNotifier.h"

#include <array>
#include <atomic>

/** The pattern bank and the one rule that ties it to the host.

    The masks, speeds and lengths of one pattern, the mirrored one, live twice: in
    the bank and in the live "ACTIVE TRACK" parameters, which the step clocks play
    and the host can automate. This class is the only place that knows which copy
    is which:
    - the audio thread switches patterns when "PATTERN" changes (followSelection):
      the live values go back into the old pattern and come from the new one;
    - a save or a copy of the mirrored pattern first brings the bank up to date
      (syncBank);
    - a restore, or a paste or clear of the mirrored pattern, hands it to the audio
      thread for a reload (requestReload): the next block takes the live values
      from the bank without storing the old ones;
    - every edit of a pattern's value goes to where that value lives now (write).

    Everything but followSelection and switchPattern runs on the message thread
    (a state restore may come from another thread, but never during an edit).
*/
class PatternModel
{
public:
    using TrackValue = ModelValue::TrackValue;

    /** Finds "PATTERN" and the ACTIVE TRACK parameters in the host parameters. */
    explicit PatternModel (juce::AudioProcessorValueTreeState&);
    ~PatternModel();

    const PatternBank& getBank() const noexcept                       { return bank; }

    //==============================================================================
    /** The pattern whose track settings the live parameters hold, or -1 while a
        reload is pending. */
    int getMirroredPattern() const noexcept                           { return mirrored.load(); }

    /** The pattern "PATTERN" names. */
    int getSelectedPattern() const noexcept;

    /** The pattern whose track settings the live parameters show or are about to
        show: the mirrored one, or the selected one while a reload is pending. */
    int getLivePattern() const noexcept;

    /** Makes the next audio block load the selected pattern into the live parameters. */
    void requestReload() noexcept                                     { mirrored.store (-1); }

    /** Audio thread, first thing in a block: switches to the selected pattern when
        it is not the mirrored one. Returns whether it switched. */
    bool followSelection() noexcept;

    /** Audio thread: selects a pattern as "PATTERN" would and switches to it at
        once (a pattern change from MIDI); the host and the window hear of the new
        "PATTERN" from the message thread. */
    void selectFromAudioThread (int pattern) noexcept;

    /** Stores the live values into the mirrored pattern and loads another (audio
        thread). The live parameters change at once; their listeners and the host
        hear of it from the message thread (see deliverPendingParameterChanges). */
    void switchPattern (int newPattern) noexcept;

    /** Live speeds and lengths <- bank (pattern 0..15, else nothing). */
    void loadActiveTrackSettings (int pattern);

    /** Bank speeds and lengths <- live parameters (pattern 0..15, else nothing). */
    void storeActiveTrackSettings (int pattern);

    /** Bank <- live masks, speeds and lengths of the mirrored pattern, if any. */
    void syncBank();

    /** Sends the change notifications a pattern switch left pending. */
    void deliverPendingParameterChanges()                              { audioThreadChanges.deliverPending(); }

    //==============================================================================
    /** The live ACTIVE TRACK parameter of a track (0-based). */
    juce::RangedAudioParameter& liveParameter (int track, TrackValue) const noexcept;
    juce::RangedAudioParameter& getSelectedPatternParameter() const noexcept { return selectedPattern; }

    /** A track value of the pattern the live parameters belong to, for a live one;
        any other value as it is. */
    ModelValue resolve (const ModelValue&) const noexcept;

    /** The object that holds a value now. */
    juce::RangedAudioParameter& objectFor (const ModelValue&) const noexcept;

    /** A value, normalised. A track value of a pattern that waits for its reload is
        read from the bank, which the reload is about to copy. */
    float read (const ModelValue&) const noexcept;

    /** Sets a value (normalised) as one complete change gesture, unless it is equal
        already. A track value of the mirrored pattern goes to the live parameter and
        to the bank alike. */
    void write (const ModelValue&, float normalisedValue);

    /** Sets a value during a gesture that the caller began and ends on objectFor(). */
    void writeDuringGesture (const ModelValue&, float normalisedValue);

    /** Every value of one pattern: its tracks' settings and all their step values. */
    std::vector<ModelValue> valuesOfPattern (int pattern) const;

    //==============================================================================
    /** A pattern into (or from) a clipboard tree holding "track1".."track6". A copy of
        the mirrored pattern includes its live values; a paste sets the bank only,
        without notification. */
    void copyPatternToClipboard (int pattern, juce::ValueTree& clipboard);
    void pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard);

    /** Masks 0, speeds and lengths to their defaults, modulation amounts 0, the swing
        straight; step times and skips stay. */
    void resetPattern (int pattern);

    /** What the pattern menus do: paste or reset, handing the mirrored pattern over
        for a reload so the live parameters follow. */
    void pastePattern (int pattern, const juce::ValueTree& clipboard);
    void clearPattern (int pattern);

    /** The bank to and from the saved "miscData" node. */
    void writePatternTree (juce::ValueTree& miscData) const;
    void readPatternTree (const juce::ValueTree& miscData);

private:
    static bool isPatternIndex (int pattern) noexcept;
    juce::RangedAudioParameter& bankObject (const ModelValue&) const noexcept;
    bool isMirrored (const ModelValue&) const noexcept;

    PatternBank bank;
    juce::RangedAudioParameter& selectedPattern;
    const std::atomic<float>* selectedPlain = nullptr;
    std::array<std::array<juce::RangedAudioParameter*, 3>, Sequencer::numTracks> live {};

    // The pattern the live parameters hold, -1 while a reload is pending; written
    // by the audio thread at a switch and by the message thread for a hand-over.
    std::atomic<int> mirrored { -1 };

    // The live parameters as the audio thread sets them at a switch.
    DeferredParameterNotifier audioThreadChanges;
    std::array<std::array<int, 3>, Sequencer::numTracks> slots {};
    int selectedPatternSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternModel)
};
