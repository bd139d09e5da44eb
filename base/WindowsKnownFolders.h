#pragma once

#if defined(_WIN32)

#include <juce_core/juce_core.h>

/** Known folders of Windows, looked up at run time so the module links only kernel32. */
namespace ORB::WindowsKnownFolders
{
    /** The common program-files folder (e.g. "C:\Program Files\Common Files"), or empty. */
    juce::String commonProgramFiles();

    /** The user's Documents folder, or empty. */
    juce::String documents();
}

#endif
