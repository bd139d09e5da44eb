// Under a bare virtual display there is no window manager, so atoms such as
// WM_STATE do not exist, and the framework's queries with them raise X errors.
// A plug-in's host installs its own error handler; this test program stands in
// for one, as the framework itself does for stand-alone applications, so that
// menus and windows can be opened in tests.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
    using ErrorHandler = int (*) (void* display, void* event);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    int ignoreError (void*, void*) { return 0; }

    class XErrorTolerance : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
            if (library == nullptr)
                return;

            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
                set (ignoreError);
        }

        void TearDown() override
        {
            if (library != nullptr)
                dlclose (library);
        }

    private:
        void* library = nullptr;
    };

    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new XErrorTolerance());
}
