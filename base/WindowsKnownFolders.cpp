/*
 * Finds two Windows shell folders by loading the system DLL that exports the look-up, resolving
 * the function by name and calling it through a typed pointer. Each call loads its libraries,
 * copies the path into a juce::String and releases them again, so nothing is kept between calls. A
 * library, export or look-up that fails gives an empty string.
 */
#include "base/WindowsKnownFolders.h"

#if defined(_WIN32)

#include <windows.h>

namespace ORB::WindowsKnownFolders
{
    namespace
    {
        // FOLDERID_ProgramFilesCommon
        constexpr GUID programFilesCommon { 0xF7F1ED05, 0x9F6D, 0x47A2, { 0xAA, 0xAE, 0x29, 0xD3, 0x17, 0xC6, 0xF0, 0x66 } };
        constexpr int csidlPersonal = 0x0005;

        using GetKnownFolderPath = HRESULT (WINAPI*) (const GUID&, DWORD, HANDLE, PWSTR*);
        using FreeTaskMemory = void (WINAPI*) (LPVOID);
        using GetSpecialFolderPath = BOOL (WINAPI*) (HWND, LPWSTR, int, BOOL);

        /** A system DLL held open for the duration of one look-up. */
        struct ScopedSystemLibrary
        {
            // A failed load leaves handle null and get() then returns nullptr, so callers need to
            // test only the function pointer.
            explicit ScopedSystemLibrary (const wchar_t* name) : handle (LoadLibraryW (name)) {}
            ~ScopedSystemLibrary() { if (handle != nullptr) FreeLibrary (handle); }

            template <typename Function>
            Function get (const char* name) const
            {
                return handle != nullptr ? reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (handle, name)))
                                         : nullptr;
            }

            HMODULE handle;
        };
    }

    juce::String commonProgramFiles()
    {
        // Declared before the function pointers and held to the end of the function, because a
        // pointer from get() is valid only while its library stays loaded.
        const ScopedSystemLibrary shell32 (L"Shell32.dll");
        const ScopedSystemLibrary ole32 (L"Ole32.dll");

        const auto getPath = shell32.get<GetKnownFolderPath> ("SHGetKnownFolderPath");
        const auto freeMemory = ole32.get<FreeTaskMemory> ("CoTaskMemFree");

        if (getPath == nullptr || freeMemory == nullptr)
            return {};

        PWSTR path = nullptr;
        juce::String result;

        if (SUCCEEDED (getPath (programFilesCommon, 0, nullptr, &path)) && path != nullptr)
            result = juce::String (path);

        // Runs after the text has been copied, and on failure too: CoTaskMemFree accepts null.
        freeMemory (path);
        return result;
    }

    juce::String documents()
    {
        const ScopedSystemLibrary shell32 (L"Shell32.dll");
        const auto getPath = shell32.get<GetSpecialFolderPath> ("SHGetSpecialFolderPathW");

        if (getPath == nullptr)
            return {};

        WCHAR path[MAX_PATH] {};
        // FALSE asks for the path without creating a folder that doesn't exist.
        return getPath (nullptr, path, csidlPersonal, FALSE) ? juce::String (path) : juce::String();
    }
}

#endif
