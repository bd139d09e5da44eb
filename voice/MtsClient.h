#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace ORB
{
    /** The entry points of the outside microtuning library (LIBMTS), loaded at run time.

        A library that is missing, or lacks an entry point, behaves as if no tuning
        master were present: every query then answers with standard tuning.
    */
    class MtsLibrary
    {
    public:
        /** Loads the library from an explicit file. Meant for the standard
            installation below and for tests that build a stand-in library. */
        static std::shared_ptr<const MtsLibrary> open (const juce::File& libraryFile);

        /** The library at the platform's standard installation place, loaded once per process. */
        static std::shared_ptr<const MtsLibrary> standardInstallation();

        /** Where LIBMTS is installed on this platform (may not exist). */
        static juce::File standardLocation();

        ~MtsLibrary();

        bool isLoaded() const noexcept { return hasMaster != nullptr; }

        using VoidFunction = void (*)();
        using BoolFunction = bool (*)();
        using NoteChannelQuery = bool (*) (char note, char channel);
        using ChannelQuery = bool (*) (char channel);
        using TableFunction = const double* (*)();
        using ChannelTableFunction = const double* (*) (char channel);

        VoidFunction registerClient = nullptr;
        VoidFunction deregisterClient = nullptr;
        BoolFunction hasMaster = nullptr;
        NoteChannelQuery shouldFilterNote = nullptr;
        NoteChannelQuery shouldFilterNoteMultiChannel = nullptr;
        ChannelQuery useMultiChannelTuning = nullptr;

        /** Tables published by the library, fetched once after loading; they stay
            owned by the library, which keeps them up to date. */
        const double* tuningTable = nullptr;
        std::array<const double*, 16> multiChannelTables {};

    private:
        MtsLibrary() = default;
        juce::DynamicLibrary library;

        JUCE_DECLARE_NON_COPYABLE (MtsLibrary)
    };

    /** One registration with the microtuning library, held by the processor for its lifetime.

        Queries are cheap calls through function pointers and may run on the audio thread.
    */
    class MtsClient
    {
    public:
        /** Registers with the standard installation of the library, if there is one. */
        MtsClient();

        /** Registers with the given library (which may be absent). */
        explicit MtsClient (std::shared_ptr<const MtsLibrary> library);

        ~MtsClient();

        /** True only when a master is present and it filters the note on that channel (0-based). */
        bool shouldFilterNote (int note, int channel) const noexcept;

        /** The frequency in Hz of a MIDI note on a channel (0-based). */
        double noteFrequency (int note, int channel) const noexcept;

        /** Name of the scale used while no master is present. */
        static constexpr const char* defaultScaleName = "12-TET";

        /** 12-TET at A4 = 440 Hz. */
        static double standardFrequency (int note) noexcept;

    private:
        bool masterPresent() const noexcept;
        bool channelHasOwnTable (char channel) const noexcept;

        std::shared_ptr<const MtsLibrary> library;
        std::array<double, 128> defaultTable {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MtsClient)
    };
}
