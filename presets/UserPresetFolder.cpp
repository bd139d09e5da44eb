#include "presets/UserPresetFolder.h"

#if defined(_WIN32)
 #include "base/WindowsKnownFolders.h"
#endif

namespace ORB
{
    juce::File UserPresetFolder::location()
    {
       #if defined(_WIN32)
        // The shell's own answer, so a Documents folder moved to another drive or
        // redirected to a server is found; the framework's lookup may differ there.
        const auto documentsPath = WindowsKnownFolders::documents();

        if (documentsPath.isEmpty() || ! juce::File::isAbsolutePath (documentsPath))
            return {};

        const juce::File documents (documentsPath);
       #else
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

        if (documents == juce::File())
            return {};
       #endif

        return documents.getChildFile (folderName);
    }
}
