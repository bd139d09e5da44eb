#pragma once

#include "plugin/DeviceMidi.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The Standalone app on a JACK server (Linux only; PipeWire's JACK interface
    serves as well): an audio device type "JACK" beside ALSA in the app's
    Audio/MIDI settings.

    Its client (named after the app) has one output port per output channel of the
    processor, named after the buses ("Main L", "Main R", "Aux 1 L" .. "Aux 6 R"),
    a MIDI input port "MIDI in" whose events reach the processor at their
    frames (see PeriodMidi), handed over with each period, and a MIDI output port
    "MIDI out" that carries what the processor sends (the hits sent as MIDI), each
    event at the frame the processor gave it. The "devices" are the JACK clients that take audio
    (usually "system"): the active outputs are connected to that client's inputs in
    order, Main L and R to its first two. "Not connected" leaves the connections to
    a patchbay. The app runs every period whether or not a port is connected.

    Sample rate and period are the server's; the library is loaded when the type
    first looks for a server, so the app runs without JACK installed.
*/
namespace ORB::StandaloneJack
{
    /** The port names of a processor's output channels: "Main L", "Main R", then per
        further bus its name and the channel's ("Aux 1 L", ...). */
    juce::StringArray portNamesFor (const juce::AudioProcessor&);

    /** Called on the device's thread with a period's MIDI before the app's audio
        callback plays the period, and with nullptr after it; it must neither allocate
        nor wait. */
    using MidiHandOver = std::function<void (DeviceMidi*)>;

    std::unique_ptr<juce::AudioIODeviceType> createDeviceType (const juce::StringArray& outputPortNames,
                                                               const juce::String& clientName, MidiHandOver);

    inline const juce::String typeName { "JACK" };
    inline const juce::String midiPortName { "MIDI in" };
    inline const juce::String midiOutPortName { "MIDI out" };
    inline const juce::String unconnectedName { "Not connected" };
}
