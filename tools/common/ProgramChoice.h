#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ORB
{
    /** A factory program chosen on the command line, with --program N or
        --program-name NAME, and what is wrong with a choice that names none.

        Programs are numbered from 0, as hosts count them (0 is "1 Taiko"). A name
        matches regardless of case; a name no program has may be the start of exactly
        one program's name. Otherwise the problem names the programs it starts, or
        those whose names are close to it.
    */
    class ProgramChoice
    {
    public:
        explicit ProgramChoice (const juce::StringArray& programNames);

        /** The programs a plug-in offers (the plug-in's own processor, or an instance hosted from its module). */
        explicit ProgramChoice (juce::AudioProcessor& plugin);

        struct Pick
        {
            int index = -1;
            juce::String problem;   // set when no program was picked

            bool found() const noexcept     { return index >= 0; }
        };

        Pick byNumber (const juce::String& text) const;
        Pick byName (const juce::String& name) const;

        /** The program of --program, or else of --program-name; neither given picks none
            and is no problem. */
        Pick pick (const std::optional<juce::String>& number, const std::optional<juce::String>& name) const;

        /** One line per program: its number, then its name. */
        juce::String listing() const;

        /** Where a user finds the numbers and names. */
        static constexpr const char* whereListed = "sabro-host programs lists them";

    private:
        static juce::StringArray namesOf (juce::AudioProcessor&);
        juce::StringArray nearNames (const juce::String& name) const;

        const juce::StringArray names;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChoice)
    };
}
