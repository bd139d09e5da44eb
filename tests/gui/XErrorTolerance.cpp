// The X error handler of the GUI test programs (see support/XErrorTolerance.h).

#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    // Holds the library handle that XErrorTolerance::install() returns open for the whole run: set
    // up before the first test, closed after the last.
    class XErrorToleranceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override       { library = XErrorTolerance::install(); }

        void TearDown() override
        {
            if (library != nullptr)
                dlclose (library);
        }

    private:
        void* library = nullptr;
    };

    // googletest owns the environment once added and deletes it.
    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new XErrorToleranceEnvironment());
}
