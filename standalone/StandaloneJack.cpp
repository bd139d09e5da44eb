/*
 * Plays a processor's output through a JACK server by offering the framework a device type whose
 * devices are the clients that take audio. A scan lists them with a short-lived client; creating a
 * device opens a client of its own with its ports, open() activates and connects it, and start()
 * hands in the callback. From activation on, the server calls process() on its own thread, which
 * gathers the period's MIDI, has the callback fill the port buffers in place and writes out the
 * MIDI sent. That thread meets start() and stop() at one lock, and an atomic flag tells of the
 * server's end.
 */
#include "standalone/StandaloneJack.h"
#include "standalone/PeriodMidi.h"
#include "standalone/SkippedFrames.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

#include <atomic>
#include <vector>

namespace ORB::StandaloneJack
{
    // Names are collected bus by bus and channel by channel, so a name's index is also that of its
    // port in Device and of its bit in the mask of active outputs. The first bus is "Main"
    // whatever the processor calls it. With a stereo first bus and a stereo second one named "Aux
    // 1", index 3 is "Aux 1 R".
    juce::StringArray portNamesFor (const juce::AudioProcessor& processor)
    {
        juce::StringArray names;

        for (int b = 0; b < processor.getBusCount (false); ++b)
        {
            const auto* bus = processor.getBus (false, b);
            const auto layout = bus->getCurrentLayout();
            const auto busName = b == 0 ? juce::String ("Main") : bus->getName();

            for (int c = 0; c < layout.size(); ++c)
            {
                auto channel = juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (c));
                // A channel type without an abbreviation gets its number in the bus, counted from
                // 1.
                names.add (busName + " " + (channel.isNotEmpty() ? channel : juce::String (c + 1)));
            }
        }

        return names;
    }

    namespace
    {
        /** libjack, loaded at run time: the app starts on machines without JACK. */
        struct Library
        {
            // decltype takes only the type from JACK's header and leaves no reference to the
            // symbol, so the app needs no linking against libjack while each pointer still has the
            // right signature.
            decltype (&::jack_client_open) client_open = nullptr;
            decltype (&::jack_client_close) client_close = nullptr;
            decltype (&::jack_activate) activate = nullptr;
            decltype (&::jack_deactivate) deactivate = nullptr;
            decltype (&::jack_get_buffer_size) get_buffer_size = nullptr;
            decltype (&::jack_get_sample_rate) get_sample_rate = nullptr;
            decltype (&::jack_get_client_name) get_client_name = nullptr;
            decltype (&::jack_port_register) port_register = nullptr;
            decltype (&::jack_port_get_buffer) port_get_buffer = nullptr;
            decltype (&::jack_port_name) port_name = nullptr;
            decltype (&::jack_port_get_latency_range) port_get_latency_range = nullptr;
            decltype (&::jack_set_process_callback) set_process_callback = nullptr;
            decltype (&::jack_set_xrun_callback) set_xrun_callback = nullptr;
            decltype (&::jack_on_info_shutdown) on_info_shutdown = nullptr;
            decltype (&::jack_get_ports) get_ports = nullptr;
            decltype (&::jack_connect) connect = nullptr;
            decltype (&::jack_free) free = nullptr;
            decltype (&::jack_midi_get_event_count) midi_get_event_count = nullptr;
            decltype (&::jack_midi_event_get) midi_event_get = nullptr;
            decltype (&::jack_midi_clear_buffer) midi_clear_buffer = nullptr;
            decltype (&::jack_midi_event_write) midi_event_write = nullptr;
            decltype (&::jack_last_frame_time) last_frame_time = nullptr;

            static const Library* get()
            {
                // The static runs the load once, at the first call, and keeps a failure as well:
                // if libjack could not be loaded then, later calls return nullptr until the app is
                // restarted.
                static const auto library = []() -> std::unique_ptr<Library> {
                    // RTLD_NOW resolves the library's own symbols here, so a broken one fails at
                    // this point and not in the middle of a period. The handle is not closed after
                    // a load, as the pointers need the library to stay in memory.
                    auto* handle = dlopen ("libjack.so.0", RTLD_NOW);
                    if (handle == nullptr)
                        return nullptr;

                    auto made = std::make_unique<Library>();
                    bool complete = true;
                    const auto load = [&] (auto& function, const char* name) {
                        // `function` is a reference parameter, so decltype yields a reference
                        // type; the cast needs the plain pointer type beneath it.
                        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (handle, name));
                        // One missing function makes the whole library count as absent, which
                        // spares callers a check of each pointer.
                        complete = complete && function != nullptr;
                    };

                    load (made->client_open, "jack_client_open");
                    load (made->client_close, "jack_client_close");
                    load (made->activate, "jack_activate");
                    load (made->deactivate, "jack_deactivate");
                    load (made->get_buffer_size, "jack_get_buffer_size");
                    load (made->get_sample_rate, "jack_get_sample_rate");
                    load (made->get_client_name, "jack_get_client_name");
                    load (made->port_register, "jack_port_register");
                    load (made->port_get_buffer, "jack_port_get_buffer");
                    load (made->port_name, "jack_port_name");
                    load (made->port_get_latency_range, "jack_port_get_latency_range");
                    load (made->set_process_callback, "jack_set_process_callback");
                    load (made->set_xrun_callback, "jack_set_xrun_callback");
                    load (made->on_info_shutdown, "jack_on_info_shutdown");
                    load (made->get_ports, "jack_get_ports");
                    load (made->connect, "jack_connect");
                    load (made->free, "jack_free");
                    load (made->midi_get_event_count, "jack_midi_get_event_count");
                    load (made->midi_event_get, "jack_midi_event_get");
                    load (made->midi_clear_buffer, "jack_midi_clear_buffer");
                    load (made->midi_event_write, "jack_midi_event_write");
                    load (made->last_frame_time, "jack_last_frame_time");

                    // libjack tells stderr when it finds no server; the app's window says it instead.
                    using Report = void (*) (void (*) (const char*));
                    // These two are looked up apart from `complete`: a library without them is
                    // still used. The handler captures nothing, so it converts to a plain C
                    // function pointer.
                    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
                        if (auto* quieten = reinterpret_cast<Report> (dlsym (handle, name)))
                            quieten ([] (const char*) {});

                    return complete ? std::move (made) : nullptr;
                }();

                return library.get();
            }

            /** The names of the ports matching the flags, of audio type. */
            juce::StringArray audioPorts (jack_client_t* client, unsigned long flags) const
            {
                juce::StringArray names;
                // The null pattern lets any port name pass. get_ports gives nullptr when nothing
                // matches, and the list then stays empty.
                if (auto** ports = get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
                {
                    for (auto** p = ports; *p != nullptr; ++p)
                        names.add (juce::CharPointer_UTF8 (*p));
                    // Inside this struct `free` is jack_free and not the C library's function:
                    // JACK allocated the array and has to release it. The names have been copied
                    // into strings by now.
                    free (ports);
                }
                return names;
            }
        };

        //==============================================================================
        class Device final : public juce::AudioIODevice,
                             private juce::AsyncUpdater
        {
        public:
            // The client and its ports live as long as the device; open() and close() only switch
            // the client between active and inactive, so reopening registers nothing again. If no
            // client can be opened, the device still exists, but alive() stays false and open()
            // returns the error.
            Device (const juce::String& destinationClient, const juce::StringArray& portNames,
                    const juce::String& clientNameToUse, const ORB::StandaloneJack::MidiHandOver& handOver,
                    const Library& libraryToUse)
                : juce::AudioIODevice (destinationClient, ORB::StandaloneJack::typeName),
                  outputNames (portNames),
                  clientName (clientNameToUse),
                  handOverMidi (handOver),
                  jack (libraryToUse)
            {
                jack_status_t status {};
                // JackNoStartServer keeps the mere choice of a device from launching a server.
                client = jack.client_open (clientName.toRawUTF8(), JackNoStartServer, &status);

                if (client == nullptr)
                {
                    lastError = "No JACK server is running";
                    return;
                }

                // Registered in the order of the names, so outputPorts[i] is output channel i
                // everywhere below.
                for (const auto& portName : outputNames)
                    outputPorts.push_back (jack.port_register (client, portName.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));

                midiPort = jack.port_register (client, midiPortName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
                midiOutPort = jack.port_register (client, midiOutPortName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);

                // Sized for all ports here, as process() must not allocate; how many entries a
                // period uses depends on the active outputs.
                activeBuffers.resize (outputPorts.size(), nullptr);
                chunkBuffers.resize (outputPorts.size(), nullptr);

                // JACK accepts these callbacks only while the client is inactive, so they are set
                // before open() can activate it.
                jack.set_process_callback (client, processCallback, this);
                jack.set_xrun_callback (client, xrunCallback, this);
                jack.on_info_shutdown (client, shutdownCallback, this);
            }

            ~Device() override
            {
                // A pending handleAsyncUpdate() must not reach a device that is being destroyed.
                cancelPendingUpdate();
                close();

                // close() has ended the playing by now. After a server's shutdown the client
                // handle may no longer be used, not even to close it.
                if (client != nullptr && ! serverGone.load())
                    jack.client_close (client);
            }

            juce::StringArray getOutputChannelNames() override { return outputNames; }
            juce::StringArray getInputChannelNames() override { return {}; }

            juce::Array<double> getAvailableSampleRates() override
            {
                // The server's rate is the one choice there is; a device without a server offers
                // none.
                return alive() ? juce::Array<double> { (double) jack.get_sample_rate (client) } : juce::Array<double>();
            }

            juce::Array<int> getAvailableBufferSizes() override
            {
                return alive() ? juce::Array<int> { (int) jack.get_buffer_size (client) } : juce::Array<int>();
            }

            int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
            int getCurrentBufferSizeSamples() override { return alive() ? (int) jack.get_buffer_size (client) : 0; }
            double getCurrentSampleRate() override { return alive() ? (double) jack.get_sample_rate (client) : 0.0; }
            int getCurrentBitDepth() override { return 32; }

            // The wanted sample rate and buffer size are ignored, as the server sets both, and so
            // are the input channels.
            juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
            {
                // Deactivates a client that is still running first: process() reads activeOutputs
                // and skippedFrames without a lock, so they may change only while it cannot run.
                close();

                if (! alive())
                {
                    lastError = client == nullptr ? "No JACK server is running" : "The JACK server has stopped";
                    return lastError;
                }

                lastError.clear();
                activeOutputs = outputChannels;
                // Clears the bits that have no port behind them. With 2 ports and bits 0 to 3 set,
                // the highest bit is 3, so 4 bits from bit 2 on are cleared and bits 0 and 1
                // remain.
                activeOutputs.setRange ((int) outputPorts.size(), activeOutputs.getHighestBit() + 1, false);
                xruns.store (0);
                skippedFrames.reset(); // the process callback runs only once activated

                if (jack.activate (client) != 0)
                {
                    lastError = "The JACK server did not take the app's client";
                    return lastError;
                }

                isActive = true;
                // JACK connects only ports of an active client, so this follows activate(). A
                // connection that fails does not make open() fail: the device then runs
                // unconnected.
                connectToDestination();
                return {};
            }

            void close() override
            {
                // The callback is told of the stop while the client still runs; only then does the
                // client leave the server's cycle.
                stop();

                if (isActive && alive())
                    jack.deactivate (client);

                isActive = false;
            }

            bool isOpen() override { return isActive && alive(); }

            void start (juce::AudioIODeviceCallback* newCallback) override
            {
                // Also covers a null callback while none is set.
                if (! isOpen() || newCallback == callback)
                    return;

                if (newCallback != nullptr)
                {
                    // process() advances by this many frames at a time, so a size of 0 would keep
                    // its loop from ending. It is set along with audioDeviceAboutToStart(), in
                    // which the callback prepares for the same length.
                    preparedSize = juce::jmax (1, getCurrentBufferSizeSamples());
                    newCallback->audioDeviceAboutToStart (this);
                }

                // The new callback is prepared before process() can see it, and the old one is
                // told of its stop only after process() has let go of it. Both calls stay outside
                // the lock, so the audio thread waits for no more than the swap of a pointer.
                auto* previous = callback;
                {
                    const juce::ScopedLock lock (callbackLock);
                    callback = newCallback;
                }

                if (previous != nullptr)
                    previous->audioDeviceStopped();
            }

            void stop() override
            {
                if (callback == nullptr)
                    return;

                auto* previous = callback;
                {
                    // process() holds this lock while it plays, so once it is taken here the
                    // running period is over and no later one sees the old callback.
                    const juce::ScopedLock lock (callbackLock);
                    callback = nullptr;
                }
                previous->audioDeviceStopped();
            }

            bool isPlaying() override { return callback != nullptr && alive(); }
            juce::String getLastError() override { return lastError; }
            int getXRunCount() const noexcept override { return xruns.load(); }

            juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
            juce::BigInteger getActiveInputChannels() const override { return {}; }

            int getOutputLatencyInSamples() override
            {
                if (! alive() || outputPorts.empty())
                    return 0;

                // The first port speaks for all; the longest way from it to the hardware counts.
                jack_latency_range_t range {};
                jack.port_get_latency_range (outputPorts.front(), JackPlaybackLatency, &range);
                return (int) range.max;
            }

            int getInputLatencyInSamples() override { return 0; }

        private:
            // The client pointer keeps its value when the server goes, so it takes both tests to
            // know that JACK may be called.
            bool alive() const noexcept { return client != nullptr && ! serverGone.load(); }

            void connectToDestination()
            {
                if (getName() == unconnectedName)
                    return;

                // JACK names a port "client:port", so the text before the first colon is compared
                // with the device's name: "system:playback_1" belongs to "system".
                const auto destinations = jack.audioPorts (client, JackPortIsInput);
                juce::StringArray inputs;
                for (const auto& port : destinations)
                    if (port.upToFirstOccurrenceOf (":", false, false) == getName())
                        inputs.add (port);

                // `next` moves on for active outputs only, so the destination's inputs are filled
                // without gaps. With channels 0 and 2 active, channel 2 goes to the second input.
                // Outputs beyond the last input stay unconnected.
                int next = 0;
                for (size_t i = 0; i < outputPorts.size() && next < inputs.size(); ++i)
                    if (activeOutputs[(int) i])
                        jack.connect (client, jack.port_name (outputPorts[i]), inputs[next++].toRawUTF8());
            }

            // Runs on JACK's thread once per period, from activation on and whether or not a
            // callback is set. Every output buffer has to be written each time, since JACK does
            // not promise to hand it over silent.
            void process (jack_nframes_t nframes)
            {
                const auto numFrames = (int) nframes;
                int numActive = 0;

                for (size_t i = 0; i < outputPorts.size(); ++i)
                {
                    // Port buffers hold for one period only and are fetched anew each time. Active
                    // ones are packed to the front, since the callback gets a plain run of
                    // numActive channels; the others are silenced at once.
                    auto* buffer = static_cast<float*> (jack.port_get_buffer (outputPorts[i], nframes));
                    if (activeOutputs[(int) i])
                        activeBuffers[(size_t) numActive++] = buffer;
                    else
                        juce::FloatVectorOperations::clear (buffer, numFrames);
                }

                // Comes before the check for a callback, so the frame times are followed while
                // nothing plays too; otherwise the periods in between could be taken for skipped
                // ones when playing starts.
                period.begin (numFrames, skippedFrames.next (jack.last_frame_time (client), numFrames));
                if (midiPort != nullptr)
                {
                    auto* midi = jack.port_get_buffer (midiPort, nframes);
                    const auto count = jack.midi_get_event_count (midi);
                    for (jack_nframes_t e = 0; e < count; ++e)
                    {
                        jack_midi_event_t event;
                        // A result other than 0 means that `event` was not filled in, so it is
                        // passed over. Its time counts frames from the period's start.
                        if (jack.midi_event_get (&event, midi, e) == 0)
                            period.add ((int) event.time, event.buffer, (int) event.size);
                    }
                }

                // The MIDI out port carries what the processor sent in this period, or
                // nothing (JACK wants its buffer cleared every period).
                auto* midiOut = midiOutPort != nullptr ? jack.port_get_buffer (midiOutPort, nframes) : nullptr;
                if (midiOut != nullptr)
                    jack.midi_clear_buffer (midiOut);

                // Held to the end of the period, so that the callback cannot be swapped between
                // two parts of it or before its MIDI is written out.
                const juce::ScopedLock lock (callbackLock);

                if (callback == nullptr)
                {
                    for (int c = 0; c < numActive; ++c)
                        juce::FloatVectorOperations::clear (activeBuffers[(size_t) c], numFrames);
                    return;
                }

                // The app prepared for the period it was started with; a longer period
                // (the server's was changed since) is played in parts of that length.
                // The period's MIDI is the processor's for as long as the callback runs.
                if (handOverMidi)
                    handOverMidi (&period);

                // With preparedSize 256, a period of 600 frames is played as 256, 256 and 88. Each
                // part writes straight into the port buffers, moved on by `done`.
                for (int done = 0; done < numFrames; done += preparedSize)
                {
                    const auto length = juce::jmin (preparedSize, numFrames - done);
                    for (int c = 0; c < numActive; ++c)
                        chunkBuffers[(size_t) c] = activeBuffers[(size_t) c] + done;

                    callback->audioDeviceIOCallbackWithContext (nullptr, 0, chunkBuffers.data(), numActive, length, {});
                }

                // Ends the processor's access before the sent events are read below.
                if (handOverMidi)
                    handOverMidi (nullptr);

                // Events past the period's end (none should be) or past the port's room are dropped.
                if (midiOut != nullptr)
                    period.forEachSent ([&] (int frame, const juce::uint8* data, int numBytes) {
                        if (frame < numFrames)
                            jack.midi_event_write (midiOut, (jack_nframes_t) frame, data, (size_t) numBytes);
                    });
            }

            static int processCallback (jack_nframes_t nframes, void* arg)
            {
                static_cast<Device*> (arg)->process (nframes);
                return 0;
            }

            static int xrunCallback (void* arg)
            {
                // JACK may call this from a thread other than the one that reads the count, hence
                // the atomic.
                static_cast<Device*> (arg)->xruns.fetch_add (1);
                return 0;
            }

            static void shutdownCallback (jack_status_t, const char*, void* arg)
            {
                // The client is gone with the server: no JACK call may follow.
                auto* device = static_cast<Device*> (arg);
                // Set before the update is triggered, so that handleAsyncUpdate() finds alive()
                // false. The rest is left to the message thread, as stopping the callback is no
                // work for JACK's thread.
                device->serverGone.store (true);
                device->triggerAsyncUpdate();
            }

            // Makes no JACK call: with isActive false and the server gone, all that is left is to
            // let go of the callback and tell it so.
            void handleAsyncUpdate() override
            {
                lastError = "The JACK server has stopped";
                isActive = false;
                stop();
            }

            juce::StringArray outputNames;
            juce::String clientName;
            const ORB::StandaloneJack::MidiHandOver handOverMidi;
            const Library& jack;

            jack_client_t* client = nullptr;
            std::vector<jack_port_t*> outputPorts;
            jack_port_t* midiPort = nullptr;
            jack_port_t* midiOutPort = nullptr;
            // activeBuffers holds the starts of the active ports' buffers for this period,
            // chunkBuffers the same pointers moved on to the part being played.
            std::vector<float*> activeBuffers, chunkBuffers;
            PeriodMidi period;

            juce::BigInteger activeOutputs;
            juce::String lastError;
            bool isActive = false;
            int preparedSize = 1;
            std::atomic<bool> serverGone { false };
            std::atomic<int> xruns { 0 };

            SkippedFrames skippedFrames; // audio thread, reset while inactive

            juce::CriticalSection callbackLock;
            // Written under callbackLock, which process() holds while it uses it; start() and
            // stop() read it without the lock, so their calls must not overlap.
            juce::AudioIODeviceCallback* callback = nullptr;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
        };

        //==============================================================================
        class DeviceType final : public juce::AudioIODeviceType
        {
        public:
            DeviceType (const juce::StringArray& portNames, const juce::String& clientNameToUse,
                        ORB::StandaloneJack::MidiHandOver handOver)
                : juce::AudioIODeviceType (ORB::StandaloneJack::typeName),
                  outputPortNames (portNames),
                  clientName (clientNameToUse),
                  handOverMidi (std::move (handOver))
            {
            }

            void scanForDevices() override
            {
                // Set even when no server is found: an empty list is then the result, and
                // getDeviceNames() may be called.
                scanned = true;
                destinations.clear();

                const auto* jack = Library::get();
                if (jack == nullptr)
                    return;

                jack_status_t status {};
                // Needed only to ask for the ports: it is never activated, and it is closed before
                // the scan ends.
                auto* scanner = jack->client_open ((clientName + " scan").toRawUTF8(), JackNoStartServer, &status);
                if (scanner == nullptr)
                    return;

                for (const auto& port : jack->audioPorts (scanner, JackPortIsInput))
                {
                    // A client shows up once however many inputs it has: "system:playback_1" and
                    // "system:playback_2" both give "system". The prefix test also leaves out own
                    // clients whose name JACK has lengthened to keep it unique.
                    const auto owner = port.upToFirstOccurrenceOf (":", false, false);
                    if (! owner.startsWith (clientName))
                        destinations.addIfNotAlreadyThere (owner);
                }

                jack->client_close (scanner);
                // Added last, and only with a server running, so index 0, the default, is the
                // first client found, or this entry if there is none.
                destinations.add (unconnectedName);
            }

            juce::StringArray getDeviceNames (bool wantInputNames) const override
            {
                jassert (scanned);
                return wantInputNames ? juce::StringArray() : destinations;
            }

            int getDefaultDeviceIndex (bool) const override { return 0; }
            bool hasSeparateInputsAndOutputs() const override { return true; }

            // Looks the device up by name in the latest scan, so one whose client has since gone
            // gives -1, as does any question about inputs.
            int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
            {
                if (asInput || device == nullptr || device->getTypeName() != ORB::StandaloneJack::typeName)
                    return -1;

                return destinations.indexOf (device->getName());
            }

            juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String&) override
            {
                const auto* jack = Library::get();
                // Only names from the last scan are taken, so scanForDevices() has to come first.
                // The caller owns the device, which may still have failed to open its client;
                // open() then tells.
                if (jack == nullptr || ! destinations.contains (outputDeviceName))
                    return nullptr;

                return new Device (outputDeviceName, outputPortNames, clientName, handOverMidi, *jack);
            }

        private:
            juce::StringArray outputPortNames, destinations;
            juce::String clientName;
            ORB::StandaloneJack::MidiHandOver handOverMidi;
            bool scanned = false;
        };
    }

    std::unique_ptr<juce::AudioIODeviceType> createDeviceType (const juce::StringArray& outputPortNames,
                                                               const juce::String& clientName, MidiHandOver handOverMidi)
    {
        return std::make_unique<DeviceType> (outputPortNames, clientName, std::move (handOverMidi));
    }
}
