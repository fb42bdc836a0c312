// The value set behind children and exclusions: duplicates, growth, freed
// slots and iteration order.
#include <gtest/gtest.h>

#include <vector>

#include "devhub/discovery/value_set.h"

namespace {

// First and Next return false once no value is left; the loop stops there.
std::vector<LONG> Values(CValueSet& set) {
    std::vector<LONG> values;
    LONG lValue = 0;
    for (bool more = set.First(&lValue); more; more = set.Next(&lValue)) values.push_back(lValue);
    return values;
}

// Adding a value already present still returns true but keeps the count at 1. The first Add sets
// up 10 slots.
TEST(ValueSetTest, AddingAPresentValueChangesNothing) {
    CValueSet set;
    EXPECT_TRUE(set.Add(5));
    EXPECT_TRUE(set.Add(5));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(set.Capacity(), 10u);
}

// The eleventh Add grows the set from 10 to 20 slots, and the twenty-first from 20 to 40.
TEST(ValueSetTest, GrowsToTenThenDoubles) {
    CValueSet set;
    for (LONG i = 1; i <= 11; ++i) ASSERT_TRUE(set.Add(i));
    EXPECT_EQ(set.Capacity(), 20u);
    for (LONG i = 12; i <= 21; ++i) ASSERT_TRUE(set.Add(i));
    EXPECT_EQ(set.Capacity(), 40u);
    EXPECT_EQ(set.Count(), 21u);
}

// Removing 20 frees the middle slot, and the next Add fills that slot rather than appending.
// Iteration follows slot order, not insertion order, so 40 appears between 10 and 30.
TEST(ValueSetTest, RemovedSlotIsReusedFirstAndIterationFollowsSlots) {
    CValueSet set;
    for (LONG v : {10, 20, 30}) set.Add(v);
    set.Remove(20);
    EXPECT_FALSE(set.Contains(20));
    EXPECT_EQ(Values(set), (std::vector<LONG>{10, 30}));
    set.Add(40);
    EXPECT_EQ(Values(set), (std::vector<LONG>{10, 40, 30}));
    set.Remove(99);  // absent: nothing happens
    EXPECT_EQ(set.Count(), 3u);
}

// Next on an empty set also returns false, even without a preceding First.
TEST(ValueSetTest, EmptySetIteratesNothing) {
    CValueSet set;
    LONG lValue = 0;
    EXPECT_FALSE(set.First(&lValue));
    EXPECT_FALSE(set.Next(&lValue));
}

}  // namespace
