/*
 * Runs the preset slot against real files in a temporary Documents folder: opening picks or
 * creates the slot's file, renaming moves it, and saving and loading carry a processor's state
 * through it. The helpers place files by name, push a processor away from its defaults and
 * obstruct writes, and many tests walk a table of cases under SCOPED_TRACE so that a failure names
 * its case. State is compared as the bytes saveState gives, and the folder as a complete listing,
 * so a stray or lost file shows up as well as a wrong one. The last test looks at the path of the
 * real preset folder and creates nothing.
 */
#include "support/ProcessorFixture.h"
#include "support/ScopedTemporaryFolder.h"
#include "presets/UserPresetFolder.h"

#if defined(_WIN32)
 #include "base/WindowsKnownFolders.h"
#endif
#include "presets/UserPresetSlot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#if ! defined(_WIN32)
 #include <sys/resource.h>
#endif
#include <random>

using namespace ORB;

using namespace TestHost;

namespace
{
    // Writes the text as UTF-8 with no byte order mark and leaves line endings alone, so a later
    // read gives back the same string. The assertion ends just this helper when it fails; the
    // calling test records the failure and carries on.
    void writeBytes (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // A file that cannot be read yields an empty block, so comparing it with a saved state fails.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    /** What the temporary Documents folder holds when the preset folder has one file. */
    juce::StringArray presetFolderWith (const juce::String& fileName)
    {
        // StringArray equality goes element by element, so the folder has to come before the file
        // in it, with a forward slash between them.
        juce::StringArray names;
        names.add ("Sabro Kirune Presets");
        names.add ("Sabro Kirune Presets/" + fileName);
        return names;
    }

    /** Moves every parameter and a spread of pattern values away from the default preset. */
    void scramble (ORBDrumAudioProcessor& processor, unsigned seed)
    {
        // A fixed seed repeats the same values from run to run, while two seeds, such as 11 and
        // 12, give a test two distinct states.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        // setValueNotifyingHost takes the normalised 0..1 range, which is why the distribution
        // covers exactly that.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (random));

        const auto& bank = processor.getPatternModel().getBank();
        for (int p = 0; p < PatternBank::numPatterns; ++p)
            for (int t = 0; t < PatternBank::numTracks; ++t)
            {
                bank.mask (p, t).setValue (unit (random));
                // One step per pattern and track is enough for a spread: pattern 1, track 2 writes
                // step 3 % numSteps. The remainder keeps the index in range for the highest
                // patterns and tracks.
                bank.stepTime (p, t, (p + t) % PatternBank::numSteps).setValue (unit (random));
                // The track serves as the third index too, and the remainder keeps the last one
                // below VoiceParams::count.
                bank.modulation (p, t, t, p % VoiceParams::count).setValue (unit (random));
            }
    }

    // One row of the opening test: the files lie in the folder before the slot opens, and the last
    // two members say which file it must choose and what it must show.
    struct PlacedFile
    {
        int slot;
        juce::StringArray filesInFolder;
        const char* expectedFile;
        const char* expectedName;
    };

    // Holds juce::String because some rows are built at run time with fromUTF8 or repeatedString;
    // a plain pointer into those temporaries would dangle.
    struct RenameCase
    {
        juce::String typed;
        juce::String expectedFile;
        juce::String expectedName;
    };

    // The description serves as the trace text, since the name itself may hold tabs, line breaks
    // or control characters.
    struct HostileName
    {
        const char* what;
        juce::String name;
    };

    /** Something that makes writing a file fail for as long as it exists. */
    struct Obstacle
    {
        // Virtual because the test owns obstacles through a pointer to this base. Without it
        // FileSizeLimit's destructor would not run properly and the lowered limit could stay in
        // force for later tests.
        virtual ~Obstacle() = default;
    };

   #if ! defined(_WIN32)
    /** Lowers the largest file size this process may write, the way a full disk
        stops a write part way through; it binds root as well.
    */
    struct FileSizeLimit : Obstacle
    {
        // Reads the old limit before changing anything, so that the destructor has something to
        // put back.
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            // By default this signal ends the process when a write passes the limit. Ignored, the
            // write returns an error instead, and that error is what the save has to handle.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            // Copying first keeps the hard limit as it was and lowers the soft one alone, so a
            // process without privileges can raise it again afterwards.
            rlimit lowered = previous;
            lowered.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        ~FileSizeLimit() override
        {
            // The limit goes back first. In the other order there would be a moment with the low
            // limit and the terminating handler both in place.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
   #endif

    struct SaveFailure
    {
        const char* what;
        // Receives the path the save writes to before the preset is replaced, and returns null
        // when the obstacle could not be set up, so a broken setup is not taken for a failed save.
        std::function<std::unique_ptr<Obstacle> (const juce::File& temporary)> obstruct;
    };
}

//==============================================================================
TEST (UserPresetSlot, OpeningAnEmptyFolderCreatesTheDefaultFileOfThatSlotOnly)
{
    ScopedTemporaryFolder documents;
    const auto folder = documents.presetFolder();
    // The folder must be absent at this point, otherwise the test would not show that opening the
    // slot creates it.
    ASSERT_FALSE (folder.exists());

    const UserPresetSlot slot (folder, 3);

    ASSERT_TRUE (slot.isOpen());
    EXPECT_EQ (slot.getFile(), folder.getChildFile ("QK3presetUser 3.bin"));
    EXPECT_TRUE (slot.getFile().existsAsFile());
    // The new file is a placeholder without a state in it; the "never saved" case further down
    // covers loading one.
    EXPECT_EQ (slot.getFile().getSize(), 0);
    EXPECT_EQ (slot.getDisplayName(), "User 3");
    // The complete listing shows that no other slot received a file.
    EXPECT_EQ (documents.listing(), presetFolderWith ("QK3presetUser 3.bin"));
}

TEST (UserPresetSlot, OpensTheFileTheUserPlacedAndNamesItAfterIt)
{
    // The shown name is the file name less its prefix and each ".bin": "QK7presetMy.bin.Loop.bin"
    // loses "QK7preset" and both ".bin" parts and leaves "My.Loop". A doubled prefix goes as a
    // whole, leaving "Double".
    const PlacedFile cases[] = {
        { 5,  { "QK5presetKick.bin" },                          "QK5presetKick.bin",          "Kick" },
        { 7,  { "QK7presetMy.bin.Loop.bin" },                   "QK7presetMy.bin.Loop.bin",   "My.Loop" },
        { 9,  { "QK9presetQK9presetDouble.bin" },               "QK9presetQK9presetDouble.bin", "Double" },
        // Slot 1's pattern must not pick up the files of slots 10..19.
        { 1,  { "QK10presetTen.bin", "QK12presetTwelve.bin" }, "QK1presetUser 1.bin",        "User 1" },
        // Two files for one slot: always the same one, by name.
        { 4,  { "QK4presetZed.bin", "QK4presetAlpha.bin" },     "QK4presetAlpha.bin",         "Alpha" },
        // What an interrupted save leaves behind is not the preset.
        { 6,  { ".QK6preset.saving" },                          "QK6presetUser 6.bin",        "User 6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedFile);
        ScopedTemporaryFolder documents;
        const auto folder = documents.presetFolder();
        folder.createDirectory();
        // The content plays no part here, because the slot chooses by file name. The files have to
        // exist before the constructor runs, as that is where the choice is made.
        for (const auto& name : c.filesInFolder)
            writeBytes (folder.getChildFile (name), "x");

        const UserPresetSlot slot (folder, c.slot);

        EXPECT_EQ (slot.getFile().getFileName(), juce::String (c.expectedFile));
        EXPECT_EQ (slot.getDisplayName(), juce::String (c.expectedName));
    }
}

TEST (UserPresetSlot, StaysClosedWhereNoFolderCanBeUsed)
{
    ScopedTemporaryFolder documents;
    // A plain file takes the name the preset folder would have. It also serves the third case,
    // since nothing can be created beneath a file.
    const auto fileInTheWay = documents.getRoot().getChildFile ("Sabro Kirune Presets");
    writeBytes (fileInTheWay, "not a folder");

    // The last two rows name a folder that could well be created, so the slot number alone has to
    // keep the slot closed.
    const std::pair<juce::File, int> cases[] = {
        { juce::File(), 1 },                              // no Documents folder
        { fileInTheWay, 1 },                              // a file where the folder should be
        { fileInTheWay.getChildFile ("below"), 2 },       // a folder that cannot be created
        { documents.getRoot().getChildFile ("Presets"), 0 },    // slot numbers out of range
        { documents.getRoot().getChildFile ("Presets"), 33 },
    };

    // One processor serves all the cases, because none of them may change it; each is checked
    // against the same earlier state.
    ORBDrumAudioProcessor processor;
    const auto before = saveState (processor);

    for (const auto& [folder, number] : cases)
    {
        SCOPED_TRACE (folder.getFullPathName() + " slot " + juce::String (number));
        UserPresetSlot slot (folder, number);

        EXPECT_FALSE (slot.isOpen());
        EXPECT_EQ (slot.getDisplayName(), juce::String());
        EXPECT_FALSE (slot.save (processor));
        EXPECT_FALSE (slot.load (processor));
        EXPECT_FALSE (slot.rename ("Snare"));
        EXPECT_EQ (saveState (processor), before);
    }

    // Besides the file in the way nothing may exist, so the two out-of-range slots must not have
    // created "Presets" either.
    EXPECT_EQ (documents.listing(), juce::StringArray ({ "Sabro Kirune Presets" }));
    EXPECT_EQ (fileInTheWay.loadFileAsString(), "not a folder");
}

//==============================================================================
TEST (UserPresetSlot, RenameMovesTheFileAndKeepsItsContent)
{
    // Each row renames slot 5 from "Kick". Outer spaces are trimmed, and a name that is then empty
    // falls back to "User 5". Typing the current name again counts as success, and a name of
    // exactly maximumNameLength is still accepted.
    const RenameCase cases[] = {
        { "Snare",        "QK5presetSnare.bin",        "Snare" },
        { "",             "QK5presetUser 5.bin",       "User 5" },
        { "   ",          "QK5presetUser 5.bin",       "User 5" },
        { "  Snare 2  ",  "QK5presetSnare 2.bin",      "Snare 2" },
        { "Kick",         "QK5presetKick.bin",         "Kick" },
        { "Tom.v2",       "QK5presetTom.v2.bin",       "Tom.v2" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 Tr\xc3\xa8s"), juce::String::fromUTF8 ("QK5presetCaf\xc3\xa9 Tr\xc3\xa8s.bin"),
          juce::String::fromUTF8 ("Caf\xc3\xa9 Tr\xc3\xa8s") },
        // Device names are reserved only as a whole file name; this one starts with "QK5preset".
        { "Aux",          "QK5presetAux.bin",          "Aux" },
        { juce::String::repeatedString ("a", UserPresetSlot::maximumNameLength),
          "QK5preset" + juce::String::repeatedString ("a", UserPresetSlot::maximumNameLength) + ".bin",
          juce::String::repeatedString ("a", UserPresetSlot::maximumNameLength) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ScopedTemporaryFolder documents;
        const auto folder = documents.presetFolder();
        folder.createDirectory();
        writeBytes (folder.getChildFile ("QK5presetKick.bin"), "kick content");

        UserPresetSlot slot (folder, 5);
        // Stops here if the slot did not pick up the placed file, as the rename checks would then
        // be about another file.
        ASSERT_EQ (slot.getDisplayName(), "Kick");

        EXPECT_TRUE (slot.rename (c.typed));

        EXPECT_EQ (slot.getFile(), folder.getChildFile (c.expectedFile));
        EXPECT_EQ (slot.getDisplayName(), c.expectedName);
        EXPECT_EQ (slot.getFile().loadFileAsString(), "kick content");
        // With one file in the listing, the old name must be gone: the file was moved and not
        // copied.
        EXPECT_EQ (documents.listing(), presetFolderWith (c.expectedFile));

        // The name survives reopening the slot.
        EXPECT_EQ (UserPresetSlot (folder, 5).getDisplayName(), c.expectedName);
    }
}

TEST (UserPresetSlot, RefusesNamesThatAreNotPlainFileNames)
{
    // The rules are the same on all platforms, so characters that Windows alone forbids are
    // refused elsewhere too. The last row is about bytes: 61 characters of 4 bytes make 244, and
    // "QK5preset" and ".bin" add 13. That gives 257, above the 255 bytes common file systems allow
    // for one name. The control characters are joined in with charToString because in a literal
    // "\x1bare" the "a" would be read as another hex digit.
    const HostileName cases[] = {
        { "parent folder",             "../Snare" },
        { "grandparent folder",        "x/../../Snare" },
        { "backslash parent",          "..\\Snare" },
        { "sub folder",                "a/b" },
        { "absolute path",             "/tmp/Snare" },
        { "drive prefix",              "C:Snare" },
        { "only dots",                 ".." },
        { "double dot inside",         "a..b" },
        { "leading dot",               ".hidden" },
        { "trailing dot",              "Snare." },
        { "question mark",             "Snare?" },
        { "asterisk",                  "Sn*re" },
        { "angle brackets",            "<Snare>" },
        { "quote",                     "\"Snare\"" },
        { "pipe",                      "Sn|re" },
        { "tab",                       "Sn\tare" },
        { "new line",                  "Sn\nare" },
        { "escape",                    juce::String ("Sn") + juce::String::charToString (0x1b) + "are" },
        { "C1 control",                juce::String ("Sn") + juce::String::charToString (0x85) + "are" },
        { "too many characters",       juce::String::repeatedString ("a", UserPresetSlot::maximumNameLength + 1) },
        { "too many bytes",            juce::String::repeatedString (juce::String::charToString (0x1f941), 61) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTemporaryFolder documents;
        const auto folder = documents.presetFolder();
        folder.createDirectory();
        writeBytes (folder.getChildFile ("QK5presetKick.bin"), "kick content");
        // This lies above the temporary folder, where the listing does not reach. The place is not
        // the test's own and may already hold such a file, so the check compares before and after.
        const auto outside = documents.getRoot().getParentDirectory().getChildFile ("Snare.bin");
        const auto outsideExisted = outside.exists();

        UserPresetSlot slot (folder, 5);
        // Taken once the slot is open, so that it reflects the rename alone and not what opening
        // did.
        const auto listingBefore = documents.listing();

        EXPECT_FALSE (slot.rename (c.name));

        EXPECT_EQ (slot.getFile(), folder.getChildFile ("QK5presetKick.bin"));
        EXPECT_EQ (slot.getDisplayName(), "Kick");
        EXPECT_EQ (slot.getFile().loadFileAsString(), "kick content");
        EXPECT_EQ (documents.listing(), listingBefore);
        EXPECT_EQ (outside.exists(), outsideExisted);
    }
}

TEST (UserPresetSlot, RenameNeverReplacesAnotherFile)
{
    // The second row reaches the collision through the fallback: an empty name means "User 5", and
    // that file is already there.
    const std::pair<const char*, const char*> cases[] = {
        { "Snare", "QK5presetSnare.bin" },
        { "",      "QK5presetUser 5.bin" },
    };

    for (const auto& [typed, otherFile] : cases)
    {
        SCOPED_TRACE (otherFile);
        ScopedTemporaryFolder documents;
        const auto folder = documents.presetFolder();
        folder.createDirectory();
        // Both files belong to slot 5. "Aaa" sorts before "Snare" and "User 5", so it is the one
        // the slot opens.
        writeBytes (folder.getChildFile ("QK5presetAaa.bin"), "slot content");
        writeBytes (folder.getChildFile (otherFile), "other content");

        UserPresetSlot slot (folder, 5);
        ASSERT_EQ (slot.getDisplayName(), "Aaa");

        EXPECT_FALSE (slot.rename (typed));

        EXPECT_EQ (slot.getDisplayName(), "Aaa");
        EXPECT_EQ (folder.getChildFile ("QK5presetAaa.bin").loadFileAsString(), "slot content");
        EXPECT_EQ (folder.getChildFile (otherFile).loadFileAsString(), "other content");
    }
}

TEST (UserPresetSlot, RenameOfAFileThatWentMissingDoesNothing)
{
    ScopedTemporaryFolder documents;
    UserPresetSlot slot (documents.presetFolder(), 8);
    // Removes the file behind the slot's back, after opening has created it.
    ASSERT_TRUE (slot.getFile().deleteFile());

    EXPECT_FALSE (slot.rename ("Snare"));
    EXPECT_EQ (slot.getDisplayName(), "User 8");
    // The folder stays empty: a refused rename must create neither the old file nor the new one.
    EXPECT_EQ (documents.listing(), juce::StringArray ({ "Sabro Kirune Presets" }));
}

//==============================================================================
TEST (UserPresetSlot, SaveThenLoadReproducesTheWholeState)
{
    ScopedTemporaryFolder documents;

    ORBDrumAudioProcessor source;
    scramble (source, 11);
    runBlock (source);
    // Nothing touches the source between this and the save, so the file must hold these very
    // bytes.
    const auto saved = saveState (source);

    const UserPresetSlot slot (documents.presetFolder(), 12);
    ASSERT_TRUE (slot.save (source));
    EXPECT_EQ (bytesOf (slot.getFile()), saved);

    // Loading the slot must do exactly what restoring the saved state does.
    ORBDrumAudioProcessor reference;
    // The target is later compared with this processor and not with the saved bytes, so whatever
    // restoring itself alters counts the same on both sides.
    restoreState (reference, saved);

    ORBDrumAudioProcessor target;
    // If a fresh processor already matched, the test would pass without the load doing anything.
    ASSERT_NE (saveState (target), saveState (reference));
    // Cleared beforehand, so that finding it set afterwards is the work of the load.
    target.getWindowFeed().stateRestored = false;

    // A second slot object on the same folder shows that the load needs just the file, and nothing
    // remembered from the save.
    EXPECT_TRUE (UserPresetSlot (documents.presetFolder(), 12).load (target));

    EXPECT_TRUE (target.getWindowFeed().stateRestored.load());
    EXPECT_EQ (saveState (target), saveState (reference));
    for (int i = 0; i < target.getParameters().size(); ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), reference.getParameters()[i]->getValue()) << i;
    // Compared with the source and not the reference: a mask that restoring dropped would be
    // missing from both restored processors and go unnoticed between them.
    for (int p = 0; p < PatternBank::numPatterns; ++p)
        for (int t = 0; t < PatternBank::numTracks; ++t)
            EXPECT_EQ (target.getPatternModel().getBank().mask (p, t).getValue(), source.getPatternModel().getBank().mask (p, t).getValue());

    // Saving overwrites a preset that was there, and leaves nothing else behind.
    scramble (source, 12);
    ASSERT_TRUE (slot.save (source));
    EXPECT_EQ (bytesOf (slot.getFile()), saveState (source));
    EXPECT_EQ (documents.listing(), presetFolderWith ("QK12presetUser 12.bin"));
}

TEST (UserPresetSlot, AFailedSaveKeepsThePreviousPresetWhole)
{
    const SaveFailure cases[] = {
        { "the temporary file cannot be created",
          [] (const juce::File& temporary) -> std::unique_ptr<Obstacle>
          {
              // Creating a child turns the temporary path into a folder with something in it, so
              // no file can be opened there and a plain delete does not clear it away.
              if (! temporary.getChildFile ("occupied").create().wasOk())
                  return {};
              // The folder on disk is the obstacle; this object has nothing to undo and just
              // reports that the setup worked.
              return std::make_unique<Obstacle>();
          } },
       #if ! defined(_WIN32)
        { "the disk fills up part way through the write",
          [] (const juce::File&) -> std::unique_ptr<Obstacle>
          {
              // Lower than the size of a saved preset, which the test asserts below, so the write
              // starts and then stops part way.
              return std::make_unique<FileSizeLimit> (1000);
          } },
       #endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTemporaryFolder documents;

        ORBDrumAudioProcessor processor;
        const UserPresetSlot slot (documents.presetFolder(), 2);
        ASSERT_TRUE (slot.save (processor));
        const auto previous = bytesOf (slot.getFile());
        // The limit of the disk case must fall inside the state; a smaller state would be written
        // in full and the save would succeed.
        ASSERT_GT (previous.getSize(), 1000u);
        // Makes the state to be saved differ from the one on disk. Otherwise an overwritten preset
        // would look like a preserved one.
        scramble (processor, 3);

        {
            // The inner block ends the obstacle's life before the checks, which matters for the
            // file size limit because it binds the whole process.
            const auto obstacle = c.obstruct (slot.getSaveTemporaryFile());
            ASSERT_NE (obstacle, nullptr);

            EXPECT_FALSE (slot.save (processor));
        }

        EXPECT_EQ (bytesOf (slot.getFile()), previous);
        EXPECT_EQ (UserPresetSlot (documents.presetFolder(), 2).getFile(), slot.getFile());
        // The folder the first case put there does not count as a file; what may not remain is a
        // partly written one.
        EXPECT_FALSE (slot.getSaveTemporaryFile().existsAsFile());
    }
}

TEST (UserPresetSlot, LoadingAnEmptyOrBrokenSlotChangesNothing)
{
    // Each function damages the slot's file in its own way and may use a valid state from another
    // processor. Half of such a state begins correctly and then breaks off, so a load that applied
    // values while still reading would be caught.
    const std::pair<const char*, std::function<void (const juce::File&, const juce::MemoryBlock&)>> cases[] = {
        { "never saved", [] (const juce::File&, const juce::MemoryBlock&) {} },
        { "not a state", [] (const juce::File& file, const juce::MemoryBlock&)
                         { writeBytes (file, "definitely not a value tree"); } },
        { "cut short",   [] (const juce::File& file, const juce::MemoryBlock& state)
                         { file.replaceWithData (state.getData(), state.getSize() / 2); } },
        { "unreadable",  [] (const juce::File& file, const juce::MemoryBlock&)
                         { file.deleteFile(); file.createDirectory(); } },
    };

    for (const auto& [what, damage] : cases)
    {
        SCOPED_TRACE (what);
        ScopedTemporaryFolder documents;

        ORBDrumAudioProcessor other;
        scramble (other, 5);
        // Comes from another seed than the processor under test, so even a partial load would
        // change the comparison below.
        const auto otherState = saveState (other);

        ORBDrumAudioProcessor processor;
        scramble (processor, 6);
        const auto before = saveState (processor);

        const UserPresetSlot slot (documents.presetFolder(), 20);
        // The slot is already open and its file created, so the damage happens after the slot has
        // settled on its path.
        damage (slot.getFile(), otherState);
        processor.getWindowFeed().stateRestored = false;

        slot.load (processor);

        EXPECT_FALSE (processor.getWindowFeed().stateRestored.load());
        EXPECT_EQ (saveState (processor), before);
    }
}

TEST (UserPresetFolder, IsTheNamedFolderInTheUsersDocuments)
{
    // Only the path is looked at; nothing is created in the real Documents folder.
    const auto folder = UserPresetFolder::location();

    EXPECT_EQ (folder.getFileName(), "Sabro Kirune Presets");
   #if defined(_WIN32)
    // Windows is asked through the plug-in's own lookup, other systems through JUCE's, so each
    // branch expects the source used there.
    EXPECT_EQ (folder.getParentDirectory(), juce::File (WindowsKnownFolders::documents()));
   #else
    EXPECT_EQ (folder.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
   #endif
}
