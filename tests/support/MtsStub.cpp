// A stand-in tuning library exporting the microtuning entry points, so the
// client can be tested against a master: note 13 is filtered on every channel
// without its own table, channel 2 has its own table (and filters note 14),
// and the master table is 12-TET at A4 = 432 Hz.

#include <cmath>

#if defined(_WIN32)
 #define STUB_EXPORT extern "C" __declspec(dllexport)
#else
 #define STUB_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

namespace
{
    int registeredClients = 0;
    double masterTable[128];
    double channelTwoTable[128];

    struct Tables
    {
        Tables()
        {
            for (int note = 0; note < 128; ++note)
            {
                masterTable[note] = 432.0 * std::pow (2.0, (note - 69) / 12.0);
                channelTwoTable[note] = 100.0 + note;
            }
        }
    } tables;
}

STUB_EXPORT void MTS_RegisterClient() { ++registeredClients; }
STUB_EXPORT void MTS_DeregisterClient() { --registeredClients; }

#if ! MTS_STUB_WITHOUT_MASTER_QUERY
STUB_EXPORT bool MTS_HasMaster()
{
    return true;
}
#endif

STUB_EXPORT bool MTS_ShouldFilterNote (char note, char)
{
    return note == 13;
}
STUB_EXPORT bool MTS_ShouldFilterNoteMultiChannel (char note, char channel) { return note == 14 && channel == 2; }
STUB_EXPORT bool MTS_UseMultiChannelTuning (char channel) { return channel == 2; }
STUB_EXPORT const double* MTS_GetTuningTable() { return masterTable; }
STUB_EXPORT const double* MTS_GetMultiChannelTuningTable (char channel) { return channel == 2 ? channelTwoTable : nullptr; }
STUB_EXPORT const char* MTS_GetScaleName() { return "Stub 432"; }

// Not part of the library's interface: lets tests watch registration.
STUB_EXPORT int StubRegisteredClients() { return registeredClients; }
