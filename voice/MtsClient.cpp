/*
 * Loads the outside microtuning library at run time and answers note frequency and filter queries
 * through its entry points. MtsLibrary::open returns an object even on failure, with null pointers
 * for whatever was not found; MtsClient tests these before use and falls back to its own 12-TET
 * table. A client registers when constructed and deregisters when destroyed, sharing ownership of
 * the library in between.
 */
#include "voice/MtsClient.h"

#include <cmath>

#if defined(_WIN32)
 #include "base/WindowsKnownFolders.h"
#endif

namespace ORB
{
    //==============================================================================
    std::shared_ptr<const MtsLibrary> MtsLibrary::open (const juce::File& libraryFile)
    {
        // The constructor is private, which rules out std::make_shared.
        std::shared_ptr<MtsLibrary> result (new MtsLibrary());

        if (libraryFile == juce::File() || ! libraryFile.existsAsFile())
            return result;

        if (! result->library.open (libraryFile.getFullPathName()))
            return result;

        auto& lib = result->library;
        auto entry = [&lib] (auto& pointer, const char* name)
        {
            pointer = reinterpret_cast<std::remove_reference_t<decltype (pointer)>> (lib.getFunction (name));
        };

        entry (result->registerClient, "MTS_RegisterClient");
        entry (result->deregisterClient, "MTS_DeregisterClient");
        entry (result->hasMaster, "MTS_HasMaster");
        entry (result->shouldFilterNote, "MTS_ShouldFilterNote");
        entry (result->shouldFilterNoteMultiChannel, "MTS_ShouldFilterNoteMultiChannel");
        entry (result->useMultiChannelTuning, "MTS_UseMultiChannelTuning");

        TableFunction getTuningTable = nullptr;
        ChannelTableFunction getMultiChannelTable = nullptr;
        entry (getTuningTable, "MTS_GetTuningTable");
        entry (getMultiChannelTable, "MTS_GetMultiChannelTuningTable");

        if (getTuningTable != nullptr)
            result->tuningTable = getTuningTable();

        if (getMultiChannelTable != nullptr)
            for (int channel = 0; channel < 16; ++channel)
                result->multiChannelTables[(size_t) channel] = getMultiChannelTable ((char) channel);

        return result;
    }

    std::shared_ptr<const MtsLibrary> MtsLibrary::standardInstallation()
    {
        // The static keeps the result, even a failed one, until the process ends: a library
        // installed later is found only after a restart.
        static const auto installed = open (standardLocation());
        return installed;
    }

    juce::File MtsLibrary::standardLocation()
    {
       #if defined(_WIN32)
        const auto commonFiles = WindowsKnownFolders::commonProgramFiles();
        if (commonFiles.isEmpty())
            return {};

        const auto path = commonFiles + "\\MTS-ESP\\LIBMTS.dll";
        constexpr int maxPath = 260; // the classic Windows path limit the library is installed within
        // A path of 259 characters passes and one of 260 does not; the empty File then makes open
        // return an unloaded library.
        return path.length() < maxPath ? juce::File (path) : juce::File();
       #elif JUCE_MAC
        return juce::File ("/Library/Application Support/MTS-ESP/libMTS.dylib");
       #else
        return juce::File ("/usr/local/lib/libMTS.so");
       #endif
    }

    MtsLibrary::~MtsLibrary() = default;

    //==============================================================================
    MtsClient::MtsClient() : MtsClient (MtsLibrary::standardInstallation()) {}

    MtsClient::MtsClient (std::shared_ptr<const MtsLibrary> lib)
        : library (std::move (lib))
    {
        // Filled in advance so that noteFrequency, which may run on the audio thread, only has to
        // look a value up.
        for (int note = 0; note < 128; ++note)
            defaultTable[(size_t) note] = standardFrequency (note);

        if (library != nullptr && library->registerClient != nullptr)
            library->registerClient();
    }

    MtsClient::~MtsClient()
    {
        // This runs before the library member is released, so the function pointer still leads
        // into loaded code.
        if (library != nullptr && library->deregisterClient != nullptr)
            library->deregisterClient();
    }

    double MtsClient::standardFrequency (int note) noexcept
    {
        // Note 69 gives 440 Hz and note 81 gives 880. The 12.0 keeps the division from dropping
        // the fraction of an octave.
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }

    bool MtsClient::masterPresent() const noexcept
    {
        return library != nullptr && library->hasMaster != nullptr && library->hasMaster();
    }

    bool MtsClient::channelHasOwnTable (char channel) const noexcept
    {
        // library is not tested here: callers must have had true from masterPresent first.
        return library->useMultiChannelTuning != nullptr && library->useMultiChannelTuning (channel);
    }

    bool MtsClient::shouldFilterNote (int note, int channel) const noexcept
    {
        if (! masterPresent())
            return false;

        // Out-of-range input is clamped, not refused: note 130 is asked about as 127, and channel
        // 16 as 15.
        const auto n = (char) juce::jlimit (0, 127, note);
        const auto c = (char) juce::jlimit (0, 15, channel);

        // For a channel with its own table only the multi-channel query counts. If that entry
        // point is absent the note is not filtered, even if the general query exists.
        const auto query = channelHasOwnTable (c) ? library->shouldFilterNoteMultiChannel
                                                  : library->shouldFilterNote;
        return query != nullptr && query (n, c);
    }

    double MtsClient::noteFrequency (int note, int channel) const noexcept
    {
        const auto n = juce::jlimit (0, 127, note);

        if (! masterPresent())
            return defaultTable[(size_t) n];

        const auto c = (char) juce::jlimit (0, 15, channel);

        // The most specific table wins. A channel that reports its own tuning but has no table
        // pointer falls through to the general table, then to 12-TET.
        if (channelHasOwnTable (c))
            if (const auto* table = library->multiChannelTables[(size_t) c])
                return table[n];

        if (library->tuningTable != nullptr)
            return library->tuningTable[n];

        return defaultTable[(size_t) n];
    }
}
