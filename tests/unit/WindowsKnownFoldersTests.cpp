// The shell folders the plug-in asks Windows for (built and run on Windows only).

#include "voice/MtsClient.h"
#include "base/WindowsKnownFolders.h"

#include <gtest/gtest.h>

using namespace ORB;

TEST (WindowsKnownFolders, CommonProgramFilesIsAnExistingAbsoluteFolder)
{
    const auto path = WindowsKnownFolders::commonProgramFiles();

    // Asserted before the path becomes a juce::File, which expects an absolute one.
    ASSERT_TRUE (juce::File::isAbsolutePath (path)) << path;
    EXPECT_TRUE (juce::File (path).isDirectory()) << path;
    // The leading backslash makes the whole last folder name match and not just its end; case is
    // ignored, as Windows does in paths.
    EXPECT_TRUE (path.endsWithIgnoreCase ("\\Common Files")) << path;
}

TEST (WindowsKnownFolders, DocumentsIsAnExistingAbsoluteFolder)
{
    const auto path = WindowsKnownFolders::documents();

    ASSERT_TRUE (juce::File::isAbsolutePath (path)) << path;
    EXPECT_TRUE (juce::File (path).isDirectory()) << path;
}

TEST (WindowsKnownFolders, TuningLibraryIsLookedForInCommonProgramFiles)
{
    // Built from the same lookup, so the test holds on whichever drive Windows is installed.
    const juce::File expected (WindowsKnownFolders::commonProgramFiles() + "\\MTS-ESP\\LIBMTS.dll");
    EXPECT_EQ (MtsLibrary::standardLocation(), expected);
}
