// sabro-screenshot: draws the plug-in window off-screen and writes it as a PNG.
//
//   sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT]
//                    [--browser factory|user] [--lane LANE] [--toggle-step TRACK:STEP]
//                    [--choke-group VOICE:GROUP ...] [--step-repeats TRACK:STEP:COUNT ...]
//                    [--step-condition TRACK:STEP:CONDITION ...] [--fill] [--readout VOICE:KNOB]
//                    [--set ID=VALUE ...] [--filter-page VOICE ...]
//                    [--learn CONTROL:CHANNEL:NUMBER ...] [--menu CONTROL]
//                    [--even-hits TRACK:HITS:ROTATION]
//                    [--crop X,Y,WIDTH,HEIGHT] [--chain "A2 B1 ..."] [--standalone] [--play-beats N]
//                    --out FILE.png
//
// Without a program the window shows the kit a new instance starts with. The size
// must be one the window takes (within its limits, in its proportions); the
// default is the window's opening size. --standalone draws the window as the
// Standalone app shows it, with its transport strip; --play-beats plays that many
// beats on the app's own transport first, so the strip and the step grid show a
// song in progress. --chain gives the kit a pattern chain, switched on: each entry a
// pattern's letter and its bars ("A2 B1 C4"); with it, --play-beats plays that many
// beats of a host's running transport (4/4 at 120 BPM, from bar 1) when there is no
// app, so the chain's strip lights the entry that plays. --browser shows the preset browser open on the given tab; the
// user tab lists the slots of a fresh temporary folder, never the user's own presets.
// --lane shows the step grid in a lane of the lane box, by its text ("Gates",
// "Delay", "Random Skip", "Level", "Release 2" ...); the default is "Gates".
// --toggle-step switches a step (both 1-based) as a click would, so the undo arrow
// is lit; --choke-group, --step-repeats and --step-condition set a voice's choke
// group and a step of the selected pattern as the window's own controls would, and
// --fill latches fill on; --readout shows a knob's value beside it, as while it is
// dragged (the knob by its parameter's name, "2:Frequency Start"); --set turns a
// host parameter to a plain value; --filter-page turns a voice panel to its filter
// and drive, as a click on its number does; --learn makes a control (by its title:
// "Voice 1 Level", "Swing", "Track 2 speed") follow a MIDI controller, and --menu
// draws the menu a right click on a control opens ("Sequencer settings": the
// gear's) over the window; --even-hits opens a track's "Even hits..." panel (the
// item of its dice menu) at a number of hits and a rotation, previewed on the
// grid; --crop keeps only that rectangle of the window (in
// pixels), which must lie inside it. Every wrong argument is refused with the
// reason (exit code 2).
// Needs a display: run it under xvfb-run -a on a headless machine.

#include "CommandLine.h"
#include "OptionReader.h"
#include "ProgramChoice.h"
#include "ParameterSettings.h"
#include "ProgramOptions.h"
#include "base/StepCondition.h"
#include "editor/PluginEditor.h"
#include "editor/WindowScenes.h"
#include "patterns/Lane.h"
#include "patterns/PatternChain.h"
#include "plugin/PluginProcessor.h"
#include "standalone/StandaloneTransportOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#if JUCE_LINUX
 #include "../tests/support/XErrorTolerance.h"
#endif

#include <cstdlib>
#include <iostream>
#include <optional>
#include <tuple>

using namespace ORB;

namespace juce
{
    // The framework's own message dispatch, for handing out what is queued without
    // a running application loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    const juce::String toolName ("sabro-screenshot");

    struct Command
    {
        ProgramOptions programs;
        ParameterSettings parameters;
        std::vector<int> filterPages; // 0-based voices
        int width = 0, height = 0;    // 0: the window's opening size
        bool standalone = false;
        int playBeats = 0;
        juce::String browser;                           // empty, "factory" or "user"
        juce::String lane;                              // empty or a lane box item's text
        std::optional<std::pair<int, int>> toggledStep; // 0-based track and step
        std::vector<std::pair<int, int>> chokeGroups;   // 0-based voice, group 0..3
        std::vector<ModelValue> stepValues;             // repeats and conditions of the selected pattern ...
        std::vector<int> stepPlainValues;               // ... and their plain values
        bool fill = false;
        std::optional<std::pair<int, VoiceParam>> readout;      // 0-based voice and its knob
        std::vector<std::tuple<juce::String, int, int>> learnt; // control title, channel, number
        juce::String menu;
        std::optional<std::tuple<int, int, int>> evenHits; // 0-based track, hits, rotation
        juce::Rectangle<int> crop;
        std::optional<std::vector<ChainEntry>> chain;
        juce::File out;
    };

    /** "A2 B1 C4": entries of a chain, each a letter A..P and its bars 1..16, or none when
        a word is no such entry. */
    std::optional<std::vector<ChainEntry>> chainEntries (const juce::String& text)
    {
        auto words = juce::StringArray::fromTokens (text, " ,", {});
        words.removeEmptyStrings();
        if (words.isEmpty() || words.size() > PatternChain::maximumEntries)
            return std::nullopt;

        std::vector<ChainEntry> entries;
        for (const auto& word : words)
        {
            const auto pattern = PatternChain::patternOfLetter (word.substring (0, 1).toUpperCase());
            const auto bars = CommandLine::integer (word.substring (1), ChainEntry::minimumBars, ChainEntry::maximumBars);
            if (pattern < 0 || ! bars)
                return std::nullopt;

            entries.push_back ({ pattern, *bars });
        }

        return entries;
    }

    /** A host's transport for the tool's blocks: 4/4 at a fixed tempo, running from the
        song's start, moved on block by block. */
    class RunningPlayHead final : public juce::AudioPlayHead
    {
    public:
        explicit RunningPlayHead (double beatsPerMinute) noexcept : bpm (beatsPerMinute) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
            info.setIsPlaying (true);
            return info;
        }

        void advance (int numSamples, double sampleRate) noexcept { ppq += numSamples * bpm / (60.0 * sampleRate); }

    private:
        double bpm, ppq = 0.0;
    };

    void printUsage (std::ostream& stream)
    {
        stream << "usage: sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT]\n"
                  "                        [--browser factory|user] [--lane LANE] [--toggle-step TRACK:STEP]\n"
                  "                        [--choke-group VOICE:GROUP ...] [--step-repeats TRACK:STEP:COUNT ...]\n"
                  "                        [--step-condition TRACK:STEP:CONDITION ...] [--fill] [--readout VOICE:KNOB]\n"
                  "                        [--set ID=VALUE ...] [--filter-page VOICE ...]\n"
                  "                        [--learn CONTROL:CHANNEL:NUMBER ...] [--menu CONTROL]\n"
                  "                        [--even-hits TRACK:HITS:ROTATION]\n"
                  "                        [--crop X,Y,WIDTH,HEIGHT] [--chain \"A2 B1 ...\"] [--standalone] [--play-beats N]\n"
                  "                        --out FILE.png\n"
                  "\n"
                  "  --program N          a factory program by number, from 0 ("
               << ProgramChoice::whereListed << ")\n"
                                                "  --program-name NAME  a factory program by name, or the start of one name\n"
                                                "  --size WxH           the window's size: 821x616 to 1706x1279 at 4:3 (1069x802 without it;\n"
                                                "                       the Standalone's window is taller by its transport strip)\n"
                                                "  --browser TAB        the preset browser open on its factory or user tab\n"
                                                "  --lane LANE          the step grid's lane, by its name in the lane box (\"Gates\" without it)\n"
                                                "  --toggle-step T:S    clicks step S (1..16) of track T (1..6) first\n"
                                                "  --choke-group V:G    puts voice V (1..6) in choke group G (0 for none, 1..3)\n"
                                                "  --step-repeats T:S:N gives step S of track T of the selected pattern N hits (1..8)\n"
                                                "  --step-condition T:S:C  gives it a condition: always, 1:2 .. 8:8, first, not first,\n"
                                                "                       fill or not fill\n"
                                                "  --fill               latches fill on\n"
                                                "  --readout V:KNOB     shows the value of voice V's knob beside it, as while it is dragged\n"
                                                "                       (the knob by its parameter's name: Level, Pan, Frequency Start .. Release 2)\n"
                                                "  --set ID=VALUE       sets a host parameter to a plain value, e.g. \"VOICE1 DRIVE=0.5\"\n"
                                                "  --filter-page V      shows voice V's filter and drive (1..6)\n"
                                                "  --learn C:CH:N       makes control C (its title, \"Voice 1 Level\", \"Swing\", \"Track 2 speed\")\n"
                                                "                       follow controller N (0..119) on channel CH (1..16)\n"
                                                "  --menu C             draws the menu a right click on control C opens (\"Sequencer settings\": the gear's)\n"
                                                "  --even-hits T:H:R    opens track T's \"Even hits\" panel at H hits (0..16) rotated by R (0..15),\n"
                                                "                       previewed on the grid\n"
                                                "  --crop X,Y,W,H       keeps only that rectangle of the window\n"
                                                "  --standalone         the window as the Standalone app shows it, with its transport strip\n"
                                                "  --chain \"A2 B1 ...\"  gives the kit a pattern chain, on: each entry a letter A..P and its bars 1..16\n"
                                                "  --play-beats N       plays N beats on the app's transport first (with --chain and without\n"
                                                "                       --standalone: of a host's transport at 120 BPM)\n"
                                                "  --out FILE.png       the PNG to write (over a file, never a folder)\n"
                                                "--choke-group, --step-repeats, --step-condition, --set, --filter-page and --learn repeat; every other option is given once.\n"
                                                "Needs a display: run it under xvfb-run -a on a headless machine.\n";
    }

    /** count whole numbers joined by separator ("1264x948", "0,0,100,50"), or nothing. */
    std::optional<std::vector<int>> numbers (const juce::String& text, const juce::String& separator, int count)
    {
        const auto fields = juce::StringArray::fromTokens (text, separator, {});
        if (fields.size() != count)
            return std::nullopt;

        std::vector<int> values;
        for (const auto& field : fields)
        {
            const auto value = CommandLine::integer (field, 0, 100000);
            if (! value)
                return std::nullopt;

            values.push_back (*value);
        }

        return values;
    }

    /** Fills the command from the arguments, or returns the reason it cannot. */
    juce::String parse (const juce::StringArray& args, Command& command)
    {
        const OptionReader reader (args, 1,
                                   { "--program", "--program-name", "--size", "--browser", "--lane", "--toggle-step",
                                     "--choke-group", "--step-repeats", "--step-condition", "--readout", "--learn", "--menu", "--even-hits", "--crop", "--play-beats", "--out", "--chain",
                                     ParameterSettings::option, "--filter-page" },
                                   { "--standalone", "--fill" },
                                   { "--choke-group", "--step-repeats", "--step-condition", ParameterSettings::option, "--filter-page", "--learn" });

        const auto problem = reader.forEach ([&command] (const OptionReader::Option& option) -> juce::String {
            const auto& value = option.value;

            if (command.programs.take (option) || command.parameters.take (option))
                return {};

            if (option.name == "--filter-page")
            {
                const auto voice = CommandLine::integer (value, 1, Sequencer::numTracks);
                if (! voice)
                    return "--filter-page needs a voice 1..6, not \"" + value + "\"";

                command.filterPages.push_back (*voice - 1);
            }
            else if (option.name == "--size")
            {
                const auto size = numbers (value, "x", 2);
                if (! size)
                    return "--size needs WIDTHxHEIGHT in pixels, such as 1264x948, not \"" + value + "\"";

                command.width = (*size)[0];
                command.height = (*size)[1];
            }
            else if (option.name == "--browser")
            {
                if (value != "factory" && value != "user")
                    return "--browser needs \"factory\" or \"user\", not \"" + value + "\"";

                command.browser = value;
            }
            else if (option.name == "--lane")
            {
                command.lane = value;
            }
            else if (option.name == "--toggle-step")
            {
                const auto track = CommandLine::integer (value.upToFirstOccurrenceOf (":", false, false), 1, Sequencer::numTracks);
                const auto step = CommandLine::integer (value.fromFirstOccurrenceOf (":", false, false), 1, Sequencer::numSteps);
                if (! value.contains (":") || ! track || ! step)
                    return "--toggle-step needs TRACK:STEP (track 1.." + juce::String (Sequencer::numTracks) + ", step 1.."
                           + juce::String (Sequencer::numSteps) + "), not \"" + value + "\"";

                command.toggledStep = std::pair { *track - 1, *step - 1 };
            }
            else if (option.name == "--choke-group")
            {
                const auto voice = CommandLine::integer (value.upToFirstOccurrenceOf (":", false, false), 1, Sequencer::numTracks);
                const auto group = CommandLine::integer (value.fromFirstOccurrenceOf (":", false, false), 0, SequencerSettingValues::numChokeGroups);
                if (! value.contains (":") || ! voice || ! group)
                    return "--choke-group needs VOICE:GROUP (voice 1..6, group 0..3), not \"" + value + "\"";

                command.chokeGroups.emplace_back (*voice - 1, *group);
            }
            else if (option.name == "--step-repeats" || option.name == "--step-condition")
            {
                const auto fields = juce::StringArray::fromTokens (value, ":", {});
                const auto repeats = option.name == "--step-repeats";
                const auto track = CommandLine::integer (fields[0], 1, Sequencer::numTracks);
                const auto step = CommandLine::integer (fields[1], 1, Sequencer::numSteps);
                const auto what = fields.size() > 2 ? juce::StringArray (fields.begin() + 2, fields.size() - 2).joinIntoString (":") : juce::String();
                const auto count = CommandLine::integer (what, StepRepeats::minimum, StepRepeats::maximum);
                const auto condition = StepCondition::fromName (what.toRawUTF8());

                if (! track || ! step || (repeats && ! count) || (! repeats && condition == StepCondition::always && what != "always"))
                    return option.name + " needs TRACK:STEP:" + (repeats ? "COUNT (1..8)" : "CONDITION (always, 1:2 .. 8:8, first, not first, fill, not fill)")
                           + ", not \"" + value + "\"";

                command.stepValues.push_back (ModelValue::stepValue (0, *track - 1, *step - 1, repeats ? ModelValue::repeatsField : ModelValue::conditionField));
                command.stepPlainValues.push_back (repeats ? *count : condition);
            }
            else if (option.name == "--fill")
            {
                command.fill = true;
            }
            else if (option.name == "--readout")
            {
                const auto voice = CommandLine::integer (value.upToFirstOccurrenceOf (":", false, false), 1, Sequencer::numTracks);
                const auto name = value.fromFirstOccurrenceOf (":", false, false);
                const auto knob = std::find_if (VoiceParams::table.begin(), VoiceParams::table.begin() + VoiceParams::numKnobs,
                                                [&name] (const VoiceParams::Info& info) { return name == info.name; });

                if (! voice || knob == VoiceParams::table.begin() + VoiceParams::numKnobs)
                    return "--readout needs VOICE:KNOB (voice 1..6, a knob by its name: Level, Pan, Frequency Start, "
                           "Frequency End, Ratio, Speed, Wave, Feedback, Release 1, Release 2), not \""
                           + value + "\"";

                command.readout = std::pair { *voice - 1, knob->parameter };
            }
            else if (option.name == "--learn")
            {
                const auto fields = juce::StringArray::fromTokens (value, ":", {});
                const auto channel = CommandLine::integer (fields[fields.size() - 2], 1, 16);
                const auto number = CommandLine::integer (fields[fields.size() - 1], 0, MidiLearn::lastLearnableController);
                if (fields.size() < 3 || ! channel || ! number)
                    return "--learn needs CONTROL:CHANNEL:NUMBER (channel 1..16, controller 0..119), not \"" + value + "\"";

                command.learnt.emplace_back (juce::StringArray (fields.begin(), fields.size() - 2).joinIntoString (":"), *channel, *number);
            }
            else if (option.name == "--even-hits")
            {
                const auto fields = juce::StringArray::fromTokens (value, ":", {});
                const auto track = CommandLine::integer (fields[0], 1, Sequencer::numTracks);
                const auto hits = CommandLine::integer (fields[1], 0, Sequencer::numSteps);
                const auto rotation = CommandLine::integer (fields[2], 0, Sequencer::numSteps - 1);
                if (fields.size() != 3 || ! track || ! hits || ! rotation)
                    return "--even-hits needs TRACK:HITS:ROTATION (track 1..6, hits 0..16, rotation 0..15), not \"" + value + "\"";

                command.evenHits = std::tuple { *track - 1, *hits, *rotation };
            }
            else if (option.name == "--menu")
            {
                command.menu = value;
            }
            else if (option.name == "--crop")
            {
                const auto crop = numbers (value, ",", 4);
                if (! crop || (*crop)[2] == 0 || (*crop)[3] == 0)
                    return "--crop needs X,Y,WIDTH,HEIGHT in pixels (width and height at least 1), not \"" + value + "\"";

                command.crop = { (*crop)[0], (*crop)[1], (*crop)[2], (*crop)[3] };
            }
            else if (option.name == "--standalone")
            {
                command.standalone = true;
            }
            else if (option.name == "--play-beats")
            {
                const auto beats = CommandLine::integer (value, 0, 10000);
                if (! beats)
                    return "--play-beats needs a number of beats (0..10000), not \"" + value + "\"";

                command.playBeats = *beats;
            }
            else if (option.name == "--chain")
            {
                command.chain = chainEntries (value);
                if (! command.chain.has_value())
                    return "--chain needs 1 to 64 entries, each a pattern's letter A..P and its bars 1..16 (\"A2 B1 C4\"), not \"" + value + "\"";
            }
            else if (option.name == "--out")
            {
                command.out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            }

            return {};
        });

        if (problem.isNotEmpty())
            return problem;

        if (const auto conflict = command.programs.problem(); conflict.isNotEmpty())
            return conflict;

        if (const auto setting = command.parameters.problem(); setting.isNotEmpty())
            return setting;

        if (command.playBeats > 0 && ! command.standalone && ! command.chain.has_value())
            return "--play-beats needs --standalone (only the app has a transport of its own) or --chain (a host's transport plays it)";

        if (command.out == juce::File())
            return "--out FILE.png is required";

        return CommandLine::folderProblem ("--out", command.out);
    }

    /** Why the window would not take the size, or nothing when it would: within its
        limits, and in its proportions as the window's own constrainer rounds them
        (a pixel either way, as hosts round too). */
    juce::String sizeProblem (const juce::ComponentBoundsConstrainer& limits, int width, int height)
    {
        const auto range = juce::String (limits.getMinimumWidth()) + "x" + juce::String (limits.getMinimumHeight()) + " to "
                           + juce::String (limits.getMaximumWidth()) + "x" + juce::String (limits.getMaximumHeight());
        const auto asked = "--size " + juce::String (width) + "x" + juce::String (height);

        if (width < limits.getMinimumWidth() || width > limits.getMaximumWidth())
            return asked + " is outside the window's sizes, " + range + " in fixed proportions";

        const auto heightAtWidth = juce::roundToInt (width / limits.getFixedAspectRatio());
        if (std::abs (heightAtWidth - height) > 1)
            return asked + " breaks the window's proportions: at " + juce::String (width) + " wide it is "
                   + juce::String (heightAtWidth) + " high (" + range + ")";

        return {};
    }

    void dispatchQueuedMessages()
    {
        // Bounded: a repainting timer could keep the queue from ever running dry.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    /** A preset folder of the tool's own, deleted with everything in it at the end. */
    class TemporaryPresetFolder
    {
    public:
        TemporaryPresetFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("sabro-screenshot-presets", {}, false))
        {
        }

        ~TemporaryPresetFolder()
        {
            folder.deleteRecursively (false);
        }

        const juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TemporaryPresetFolder)
    };

    std::unique_ptr<ORBDrumAudioProcessor> makeProcessor (bool standalone)
    {
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

        auto processor = std::make_unique<ORBDrumAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    int run (const Command& command)
    {
        // The app's transport and its strip, there before the processor and its window
        // and gone after them, as in the app's own window.
        std::optional<StandaloneTransportOwner> app;
        if (command.standalone)
            app.emplace();

        const auto made = makeProcessor (command.standalone);
        auto& processor = *made;
        if (app.has_value())
            processor.setOwnSongPosition (&app->getTransport());
        const TemporaryPresetFolder presets;

        const auto pick = ProgramChoice (processor).pick (command.programs.number, command.programs.name);
        if (pick.problem.isNotEmpty())
            return CommandLine::refuse (toolName, pick.problem);

        if (pick.found())
            processor.setCurrentProgram (pick.index);

        if (const auto problem = command.parameters.apply (processor); problem.isNotEmpty())
            return CommandLine::refuse (toolName, problem);

        // One block loads the selected pattern into the track settings, as a host's
        // first block would; the app's own transport may play on for a while.
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;

        if (command.chain.has_value())
            processor.getPatternModel().getChain().set (*command.chain, true);

        if (app.has_value() && command.playBeats > 0)
            app->getTransport().play();

        // Without the app, a chain plays on a host's transport.
        const auto tempo = app.has_value() ? app->getTransport().getTempo() : StandaloneTransport::defaultTempo;
        RunningPlayHead hostTransport (tempo);
        if (! app.has_value() && command.playBeats > 0)
            processor.setPlayHead (&hostTransport);

        const auto secondsToPlay = command.playBeats * 60.0 / tempo;
        const auto blocks = 1 + (int) (secondsToPlay * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            processor.processBlock (buffer, midi);
            hostTransport.advance (blockSize, sampleRate);
        }

        processor.setPlayHead (nullptr);

        processor.getPatternModel().deliverPendingParameterChanges();

        auto editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor, presets.folder);
        if (command.width > 0)
        {
            if (const auto problem = sizeProblem (*editor->getConstrainer(), command.width, command.height); problem.isNotEmpty())
                return CommandLine::refuse (toolName, problem);

            editor->setSize (command.width, command.height);
        }

        if (! command.crop.isEmpty() && ! editor->getLocalBounds().contains (command.crop))
            return CommandLine::refuse (toolName, "--crop " + command.crop.toString().replace (" ", ",") + " reaches beyond the "
                                                      + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + " window");

        if (command.standalone || command.playBeats > 0)
            editor->timerCallback(); // the strips show where the transport is

        if (command.browser.isNotEmpty())
        {
            WindowScenes::showPresetBrowser (*editor, command.browser == "user" ? WindowScenes::BrowserTab::user
                                                                                : WindowScenes::BrowserTab::factory);
        }

        dispatchQueuedMessages();

        if (command.lane.isNotEmpty())
        {
            const auto lane = Lanes::fromBoxName (command.lane);

            if (! lane.has_value())
            {
                juce::StringArray laneNames;
                for (const auto each : Lanes::all)
                    laneNames.add (Lanes::boxName (each));

                return CommandLine::refuse (toolName, "--lane \"" + command.lane + "\" names no lane; the lanes are "
                                                          + laneNames.joinIntoString (", "));
            }

            WindowScenes::showLane (*editor, *lane);
        }

        for (const auto voice : command.filterPages)
            WindowScenes::showFilterPage (*editor, voice);

        auto& edits = processor.getEdits();
        for (const auto& [voice, group] : command.chokeGroups)
        {
            auto& setting = processor.getSettings().getChokeGroupSetting (voice);
            edits.setValue (ModelValue::host (setting), setting.convertTo0to1 ((float) group));
        }

        for (size_t i = 0; i < command.stepValues.size(); ++i)
        {
            auto value = command.stepValues[i];
            value.pattern = processor.getPatternModel().getSelectedPattern();
            edits.setValue (value, processor.getPatternModel().objectFor (value).convertTo0to1 ((float) command.stepPlainValues[i]));
        }

        if (command.fill)
        {
            processor.getEngine().getFillSwitch().setLatched (true);
            WindowScenes::showFillSwitch (*editor);
        }

        if (command.readout.has_value())
            WindowScenes::showKnobReadout (*editor, command.readout->first, command.readout->second);

        if (command.toggledStep.has_value())
        {
            processor.getEdits().toggleStep (command.toggledStep->first, command.toggledStep->second);
            dispatchQueuedMessages();
        }

        if (command.evenHits.has_value())
        {
            const auto [track, hits, rotation] = *command.evenHits;
            WindowScenes::showEvenHits (*editor, track, hits, rotation);
        }

        juce::Image image;
        for (const auto& [title, channel, number] : command.learnt)
            if (! WindowScenes::learnController (*editor, title, channel, number))
                return CommandLine::refuse (toolName, "--learn: no control of the window learns by the title \"" + title + "\"");

        const auto area = command.crop.isEmpty() ? editor->getLocalBounds() : command.crop;
        if (command.menu.isEmpty())
        {
            image = editor->createComponentSnapshot (area, true, 1.0f);
        }
        else
        {
#if JUCE_LINUX
            // A menu is a window of its own, on the desktop: without a display there
            // is none to open it in.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            {
                std::cerr << toolName << ": --menu needs a display: run it under xvfb-run -a on a headless machine\n";
                return 1;
            }

            // A bare virtual display (no window manager) answers the menu's window with
            // X errors that are no fault of the drawing.
            XErrorTolerance::install();
#endif

            if (! WindowScenes::openMenu (*editor, command.menu))
                return CommandLine::refuse (toolName, "--menu: no control of the window has the title \"" + command.menu + "\"");

            dispatchQueuedMessages();

            // The menu opens in a desktop window of its own, placed by the control's place
            // in the window; it is drawn over the window's picture there, which shows what
            // the click changed (a knob's lane).
            // Without a crop the picture grows to take in a menu that reaches past the window.
            std::vector<juce::Component*> menus;
            auto canvas = editor->getLocalBounds();
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                if (auto* window = desktop.getComponent (i); window != nullptr && window != editor.get() && window->isVisible())
                {
                    menus.push_back (window);
                    canvas = canvas.getUnion (window->getScreenBounds() - editor->getScreenPosition());
                }
            }

            if (! command.crop.isEmpty())
                canvas = editor->getLocalBounds();

            image = juce::Image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
            juce::Graphics g (image);
            g.drawImageAt (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), -canvas.getX(), -canvas.getY());
            for (auto* window : menus)
            {
                const auto at = window->getScreenPosition() - editor->getScreenPosition() - canvas.getPosition();
                g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), at.x, at.y);
            }

            juce::PopupMenu::dismissAllActiveMenus();
            dispatchQueuedMessages();
            if (! command.crop.isEmpty())
                image = image.getClippedImage (area);
        }

        editor.reset();

        command.out.deleteFile();
        juce::FileOutputStream stream (command.out);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return CommandLine::fail (toolName, "cannot write " + command.out.getFullPathName());

        std::cout << command.out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        return CommandLine::success;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (CommandLine::asksForHelp (args))
    {
        printUsage (std::cout);
        return CommandLine::success;
    }

    Command command;
    if (const auto problem = parse (args, command); problem.isNotEmpty())
        return CommandLine::refuse (toolName, problem);

    const juce::ScopedJuceInitialiser_GUI gui;
    return run (command);
}
