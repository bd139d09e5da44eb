#pragma once

// Scenarios through the whole processor: a host's transport, and between its blocks
// what a host and the window do to the patterns (the "PATTERN" parameter, the
// window's selection, a state restore, a program change) while rolls and choke fades
// run.

#include "support/ScenarioRunner.h"

namespace ORB::Scenario
{
    struct HostOperation
    {
        enum class Kind
        {
            patternParameter, // the host sets "PATTERN"
            windowSelection,  // a click on a pattern letter
            stateRestore,     // the host restores a factory program's state, a pattern of it selected
            programChange     // the host's program menu
        };

        int block = 0; // before this block
        Kind kind = Kind::patternParameter;
        int program = 0, pattern = 0;

        std::string describe() const;
    };

    struct ProcessorScenario
    {
        SongScenario song;
        std::vector<HostOperation> operations;
    };

    /** A host scenario (no MIDI pattern channel, which a new instance leaves off) with
        host operations among its blocks. */
    ProcessorScenario makeProcessorScenario (juce::int64 seed, const Features&);

    Outcome playOnProcessor (const ProcessorScenario&);

    /** firstDifference, with the host operations listed. */
    std::string firstDifference (const ProcessorScenario&, const Outcome&);
}
