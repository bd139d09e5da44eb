#pragma once

namespace ORB
{
    /** Hears the MIDI controller messages (control changes) that reach the engine, each
        at its own sample, before the engine acts on the message itself.

        Called on the audio thread, in the order of the messages within a block; an
        implementation must neither allocate nor wait.
    */
    class ControllerInput
    {
    public:
        virtual ~ControllerInput() = default;

        /** channel 1..16, controller and value 0..127. */
        virtual void controllerMoved (int channel, int controller, int value) noexcept = 0;
    };
}
