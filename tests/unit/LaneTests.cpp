// The step grid's lanes: what each edits, its item in the lane box and its names,
// held in one place and stated here once more, lane by lane.

#include "patterns/Lane.h"
#include "patterns/ModelValue.h"

#include <gtest/gtest.h>

#include <set>

using namespace ORB;

// Checks the lane lookups against tables written out by hand, so a changed number, name or order
// fails here even when the lookups still agree with each other. The first test walks the full
// table and takes each lane to its item and names and back again. The others check that no two
// lanes share a step field, which lanes show bars or take the dice, and that unknown numbers and
// names give no lane. The tests share no state and need no processor.
TEST (Lane, EachLaneHasItsFieldItemAndNames)
{
    struct Case
    {
        Lane lane;
        int field; // -1: the gates, which are the track's mask and no step field
        int itemId;
        const char* boxName;
        const char* valuesName;
    };

    // The lane box's items as the window has always numbered them; the fields in the
    // order of a saved step.
    const Case cases[] = {
        { Lane::gates, -1, 1, "Gates", "Gates" },
        { Lane::delay, ModelValue::delayField, 2, "Delay", "Delays" },
        { Lane::skip, ModelValue::skipField, 3, "Random Skip", "Skips" },
        { Lane::repeats, ModelValue::repeatsField, 20, "Repeats", "Repeats" },
        { Lane::condition, ModelValue::conditionField, 21, "Condition", "Conditions" },
        { Lanes::modulationOf (VoiceParam::level), 0, 4, "Level", "Level" },
        { Lanes::modulationOf (VoiceParam::pan), 1, 5, "Pan", "Pan" },
        { Lanes::modulationOf (VoiceParam::frequencyStart), 2, 6, "Frequency Start", "Frequency Start" },
        { Lanes::modulationOf (VoiceParam::frequencyEnd), 3, 7, "Frequency End", "Frequency End" },
        { Lanes::modulationOf (VoiceParam::ratio), 4, 8, "Ratio", "Ratio" },
        { Lanes::modulationOf (VoiceParam::speed), 5, 9, "Speed", "Speed" },
        { Lanes::modulationOf (VoiceParam::wave), 6, 10, "Wave", "Wave" },
        { Lanes::modulationOf (VoiceParam::feedback), 7, 11, "Feedback", "Feedback" },
        { Lanes::modulationOf (VoiceParam::release1), 8, 12, "Release 1", "Release 1" },
        { Lanes::modulationOf (VoiceParam::release2), 9, 13, "Release 2", "Release 2" },
    };

    // An assertion that ends the test, because the loop below indexes both lists with one counter
    // and would read past the end of a shorter one.
    ASSERT_EQ (std::size (cases), Lanes::all.size()) << "a case for every lane";

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto name = juce::String (c.boxName);
        EXPECT_EQ (Lanes::all[i], c.lane) << name << ": the lane box's order";
        EXPECT_EQ (Lanes::itemIdOf (c.lane), c.itemId) << name;
        EXPECT_EQ (Lanes::fromItemId (c.itemId), c.lane) << name;
        EXPECT_EQ (juce::String (Lanes::boxName (c.lane)), name);
        // Looking up a name ignores case and surrounding spaces: "  GATES " still finds the gates.
        EXPECT_EQ (Lanes::fromBoxName ("  " + name.toUpperCase() + " "), c.lane) << name;
        EXPECT_EQ (juce::String (Lanes::valuesName (c.lane)), juce::String (c.valuesName)) << name;

        EXPECT_EQ (Lanes::isStepLane (c.lane), c.field >= 0) << name;
        // The gates carry -1 here, so their field is not asked for.
        if (c.field >= 0)
        {
            EXPECT_EQ (Lanes::fieldOf (c.lane), c.field) << name;
        }

        if (Lanes::isModulation (c.lane))
        {
            EXPECT_EQ (Lanes::modulationOf (Lanes::parameterOf (c.lane)), c.lane) << name;
        }
    }
}

TEST (Lane, StepLanesEditDistinctFieldsAndNoneTheAlgorithm)
{
    std::set<int> fields;
    for (const auto lane : Lanes::all)
        if (Lanes::isStepLane (lane))
        {
            // The insertion reports false when the field is already in the set, so the second of
            // two lanes sharing a field is the one named.
            EXPECT_TRUE (fields.insert (Lanes::fieldOf (lane)).second) << Lanes::boxName (lane);
        }

    EXPECT_EQ (fields.count (VoiceParams::index (VoiceParam::algorithm)), 0u);
    // With the table above this is 14: ten modulation lanes plus delay, skip, repeats and
    // condition. A new step field without a lane fails here.
    EXPECT_EQ ((int) fields.size(), ModelValue::numStepFields - 1) << "every step field but the algorithm's";
}

TEST (Lane, WhatEachLaneShowsAndTheDiceMayThrow)
{
    struct Case
    {
        Lane lane;
        bool bars, dice;
    };

    const Case cases[] = {
        { Lane::gates, false, true },
        { Lane::delay, true, true },
        { Lane::skip, true, true },
        { Lane::repeats, true, false },
        { Lane::condition, false, false },
        { Lanes::modulationOf (VoiceParam::release2), true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Lanes::isBarLane (c.lane), c.bars) << Lanes::boxName (c.lane);
        EXPECT_EQ (Lanes::canRandomise (c.lane), c.dice) << Lanes::boxName (c.lane);
    }
}

TEST (Lane, NumbersAndNamesOfNoLaneFindNone)
{
    // The values next to the used ranges, 1 to 13 and 20 to 21: the gap between them must not
    // resolve to a lane.
    for (const auto itemId : { 0, -1, 14, 19, 22 })
        EXPECT_EQ (Lanes::fromItemId (itemId), std::nullopt) << itemId;

    // Part of a name is not enough: "Skip" does not find "Random Skip", nor "Gate" the gates.
    for (const auto* name : { "", "Algorithm", "Skip", "Gate" })
        EXPECT_EQ (Lanes::fromBoxName (name), std::nullopt) << name;
}
