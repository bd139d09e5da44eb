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
            for (const auto lane : all)
                if (itemIdOf (lane) == itemId)
                    return lane;
            return std::nullopt;
        }

        const char* boxName (Lane lane) noexcept
        {
            if (const auto* own = ownLane (lane))
                return own->boxName;
            return VoiceParams::info (parameterOf (lane)).name;
        }

        std::optional<Lane> fromBoxName (const juce::String& name)
        {
            for (const auto lane : all)
                if (name.trim().equalsIgnoreCase (boxName (lane)))
                    return lane;
            return std::nullopt;
        }

        const char* valuesName (Lane lane) noexcept
        {
            if (const auto* own = ownLane (lane))
                return own->valuesName;
            return VoiceParams::info (parameterOf (lane)).name;
        }
    }
}
