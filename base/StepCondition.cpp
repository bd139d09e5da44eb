/*
 * Translates condition indices to their texts and back by position in one table, so the names must
 * stand in index order.
 */
#include "base/StepCondition.h"

#include <array>
#include <cstring>

namespace ORB
{
    namespace StepCondition
    {
        namespace
        {
            // One name too few would still compile and leave a null last entry for strcmp to read.
            const std::array<const char*, count> names {
                "always",
                "1:2", "2:2",
                "1:3", "2:3", "3:3",
                "1:4", "2:4", "3:4", "4:4",
                "1:5", "2:5", "3:5", "4:5", "5:5",
                "1:6", "2:6", "3:6", "4:6", "5:6", "6:6",
                "1:7", "2:7", "3:7", "4:7", "5:7", "6:7", "7:7",
                "1:8", "2:8", "3:8", "4:8", "5:8", "6:8", "7:8", "8:8",
                "first", "not first", "fill", "not fill"
            };

            // cycle (8, 8) is 28 + 8 - 1 = 35 and first is 36, so the pairs fill 1..35 exactly.
            static_assert (cycle (8, 8) == first - 1 && cycle (1, 2) == 1);
        }

        const char* name (int condition) noexcept
        {
            return condition >= 0 && condition < count ? names[(size_t) condition] : names[always];
        }

        int fromName (const char* text) noexcept
        {
            for (int i = 0; i < count; ++i)
                if (std::strcmp (names[(size_t) i], text) == 0)
                    return i;

            return always;
        }
    }
}
