#pragma once

#include "standalone/StandaloneTransport.h"

namespace ORB
{
    /** The app's own transport, and the transport strip of every plug-in window the
        app opens while it lives. A base of the app's window, so that it is there
        before the framework's window makes its processor and editor, and stays until
        that window has stopped the audio device and deleted them.
    */
    class StandaloneTransportOwner
    {
    public:
        StandaloneTransportOwner();
        ~StandaloneTransportOwner();

        /** The transport that plays the song while no host gives a song position. */
        StandaloneTransport& getTransport() noexcept { return transport; }

    private:
        StandaloneTransport transport;

        JUCE_DECLARE_NON_COPYABLE (StandaloneTransportOwner)
    };
}
