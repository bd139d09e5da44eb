#include "patterns/Lane.h"
#include "patterns/ModelValue.h"

namespace ORB
{
    namespace Lanes
    {
        namespace
        {
            /** The five lanes of the sequencer's own values. */
            struct OwnLane
            {
                Lane lane;
                int field;
                int itemId;
                const char* boxName;
                const char* valuesName;
            };

            // clang-format off: a table, aligned by its columns
            constexpr std::array<OwnLane, 5> ownLanes { {
                { Lane::gates, -1, 1, "Gates", "Gates" },
                { Lane::delay, ModelValue::delayField, 2, "Delay", "Delays" },
                { Lane::skip, ModelValue::skipField, 3, "Random Skip", "Skips" },
                { Lane::repeats, ModelValue::repeatsField, 20, "Repeats", "Repeats" },
                { Lane::condition, ModelValue::conditionField, 21, "Condition", "Conditions" },
            } };
            // clang-format on

            // The modulation lanes follow the first three items, in parameter order;
            // repeats and conditions came later and took the numbers after them.
            constexpr int firstModulationItem = 4;

            template <typename Matches>
            std::optional<Lane> findLane (Matches matches)
            {
                for (const auto lane : all)
                    if (matches (lane))
                        return lane;
                return std::nullopt;
            }

            const OwnLane* ownLane (Lane lane) noexcept
            {
                for (const auto& own : ownLanes)
                    if (own.lane == lane)
                        return &own;
                return nullptr;
            }
        }

        int fieldOf (Lane lane) noexcept
        {
            // A modulation lane edits the amount of its parameter, which is the field of
            // that parameter's index.
            if (const auto* own = ownLane (lane))
                return own->field;
            return VoiceParams::index (parameterOf (lane));
        }

        int itemIdOf (Lane lane) noexcept
        {
            if (const auto* own = ownLane (lane))
                return own->itemId;
            return firstModulationItem + VoiceParams::index (parameterOf (lane));
        }

        std::optional<Lane> fromItemId (int itemId) noexcept
        {
            return findLane ([itemId] (Lane lane) { return itemIdOf (lane) == itemId; });
        }

        const char* boxName (Lane lane) noexcept
        {
            if (const auto* own = ownLane (lane))
                return own->boxName;
            return VoiceParams::info (parameterOf (lane)).name;
        }

        std::optional<Lane> fromBoxName (const juce::String& name)
        {
            const auto wanted = name.trim();
            return findLane ([&wanted] (Lane lane) { return wanted.equalsIgnoreCase (boxName (lane)); });
        }

        const char* valuesName (Lane lane) noexcept
        {
            if (const auto* own = ownLane (lane))
                return own->valuesName;
            return VoiceParams::info (parameterOf (lane)).name;
        }
    }
}
