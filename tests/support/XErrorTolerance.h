#pragma once

// Under a bare virtual display there is no window manager, so atoms such as
// WM_STATE do not exist, and the framework's queries with them raise X errors.
// A plug-in's host installs its own error handler; a test or benchmark program
// stands in for one, as the framework itself does for stand-alone applications,
// so that menus and windows can be opened.

#include <dlfcn.h>

namespace ORB
{
    namespace XErrorTolerance
    {
        /** Installs an X error handler that ignores errors; returns the X library's
            handle (null without X), which the caller closes when done. */
        inline void* install()
        {
            using ErrorHandler = int (*) (void* display, void* event);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
            if (library == nullptr)
                return nullptr;

            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });

            return library;
        }
    }
}
