#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

namespace ORB
{
    /** Plays a hosted instance of the drum machine offline: a running 4/4 transport for a
        number of bars, then a stopped tail so the last hits ring out, with optional MIDI notes.
        The main mix and the six voice buses come back as buffers, ready to analyse or to write.
    */
    namespace OfflineRender
    {
        /** A note-on (and its note-off) placed on the song position, in quarter notes. */
        struct Note
        {
            int channel = 1;     // 1..16
            int noteNumber = 60; // 0..127
            int velocity = 100;  // 1..127
            double ppq = 0.0;
            double lengthPpq = 0.25; // the note-off follows one sixteenth note later by default
        };

        /** A host parameter set to a new normalised value at a song position, as automation
            does: the block is split there, so the change lands on that sample. */
        struct ParameterChange
        {
            juce::String parameterName; // the name the host shows
            double ppq = 0.0;
            float normalisedValue = 0.0f;
        };

        /** Reads "CH:NOTE:VEL:PPQ" or "CH:NOTE:VEL:PPQ:LENGTH"; nothing when the text is malformed
            or a value is out of range. */
        std::optional<Note> parseNote (const juce::String& text);

        struct Settings
        {
            double sampleRate = 48000.0;
            int blockSize = 512;
            double bpm = 120.0;
            double bars = 4.0;        // 4/4 bars played with the transport running
            double startPpq = 0.0;    // song position of the first rendered sample
            double tailSeconds = 1.0; // rendered afterwards with the transport stopped

            int program = -1;  // factory program to select, or -1 to keep the instance's state
            juce::File preset; // a saved-state file to restore instead of a program

            std::vector<Note> notes;
            std::vector<ParameterChange> parameterChanges;
        };

        /** How many samples a render of the settings holds: the bars played, then the tail. */
        struct Length
        {
            juce::int64 played = 0, total = 0;
        };

        Length lengthOf (const Settings& settings) noexcept;

        /** The transport an offline host shows the plug-in: a fixed tempo in 4/4, positioned on
            the first sample of each block, either running or stopped. */
        class TransportPlayHead final : public juce::AudioPlayHead
        {
        public:
            TransportPlayHead (double bpm, double sampleRate, double startPpq);

            /** Positions the transport at a sample of the render (0 = the first rendered sample). */
            void moveTo (juce::int64 renderSample, bool playing) noexcept;

            juce::Optional<PositionInfo> getPosition() const override;

            double ppqAt (juce::int64 renderSample) const noexcept;
            juce::int64 sampleAt (double ppq) const noexcept;

        private:
            double bpm, sampleRate, startPpq;
            juce::int64 position = 0;
            bool isPlaying = false;
        };

        struct Result
        {
            juce::Result status = juce::Result::ok();

            juce::AudioBuffer<float> main;               // bus 0, stereo
            std::array<juce::AudioBuffer<float>, 6> aux; // buses 1..6, stereo: voice k alone on aux[k - 1]

            // The MIDI the plug-in sent, each message stamped with its sample of the render.
            juce::MidiMessageSequence midiOut;

            int numSamples = 0;    // played + tail
            int playedSamples = 0; // samples rendered with the transport running
            juce::String programName;
        };

        /** Prepares the instance with all seven stereo outputs enabled, selects the program or
            restores the preset, and renders. The instance is released again afterwards. */
        Result render (juce::AudioPluginInstance& instance, const Settings& settings);

        /** The index of the program with this name (case-insensitive), or -1. */
        int findProgram (juce::AudioPluginInstance& instance, const juce::String& name);

        struct BusLevels
        {
            float peak = 0.0f;   // largest magnitude over all channels
            float rms = 0.0f;    // over all channels and samples together
            double peakDb = 0.0; // dBFS; -infinity for silence
            double rmsDb = 0.0;
            int nonFiniteSamples = 0; // NaN or infinite samples, left out of peak and RMS
        };

        BusLevels measure (const juce::AudioBuffer<float>& buffer);

        /** 20 log10 of a gain, -infinity for 0. */
        double toDecibels (double gain) noexcept;

        /** Writes the buffer as a 24-bit WAV file, replacing any existing file. */
        juce::Result writeWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);
    }
}
