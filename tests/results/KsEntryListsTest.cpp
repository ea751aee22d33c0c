/*
 * Checks how index lists and the list of named options take in their entries. An index list is
 * filled in one call from parallel arrays; a refused call leaves it empty and still fillable,
 * while a call that stored entries closes it to further ones. The option list instead grows by one
 * entry per accepted call. Each list goes through its calls in sequence, so the order of the calls
 * is part of what is checked.
 */
#include "KsEntryLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EntryLists, IndexListsAreFilledOnce) {
    // The -1 is stored like any other index, so the lists themselves do not check signs.
    const int idx[] = {4, -1, 7};
    const double values[] = {1.5, -2, 0};
    const std::string texts[] = {"a", "", "c"};

    IndexValueList numbers;
    EXPECT_FALSE(numbers.setIndexValues(-1, idx, values));
    EXPECT_FALSE(numbers.setIndexValues(2, nullptr, values));
    EXPECT_FALSE(numbers.setIndexValues(2, idx, nullptr));
    EXPECT_EQ(numbers.numberOfEntries, 0);
    EXPECT_EQ(numbers.entries, nullptr);
    ASSERT_TRUE(numbers.setIndexValues(3, idx, values));
    ASSERT_EQ(numbers.numberOfEntries, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(numbers.entries[k]->idx, idx[k]);
        EXPECT_EQ(numbers.entries[k]->value, values[k]);
    }
    EXPECT_FALSE(numbers.setIndexValues(1, idx, values));
    EXPECT_EQ(numbers.numberOfEntries, 3);

    IndexStringList strings;
    EXPECT_FALSE(strings.setIndexStrings(-2, idx, texts));
    EXPECT_FALSE(strings.setIndexStrings(1, idx, nullptr));
    ASSERT_TRUE(strings.setIndexStrings(3, idx, texts));
    ASSERT_EQ(strings.numberOfEntries, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(strings.entries[k]->idx, idx[k]);
        EXPECT_EQ(strings.entries[k]->value, texts[k]);
    }
    EXPECT_FALSE(strings.setIndexStrings(3, idx, texts));

    // An empty list has no entry array, so it can still be filled.
    IndexValueList empty;
    EXPECT_TRUE(empty.setIndexValues(0, nullptr, nullptr));
    EXPECT_EQ(empty.numberOfEntries, 0);
    EXPECT_EQ(empty.entries, nullptr);
}

TEST(EntryLists, OtherEntriesAppendInOrderAndNeedAName) {
    OtherEntryList list;
    EXPECT_TRUE(list.addOtherOption("first", "1", "one"));
    // The capture has to start before the refused call, because the refusal prints its message as
    // well as returning false.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(list.addOtherOption("", "2", "nameless"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "the name of an option cannot be empty.\n");
    EXPECT_TRUE(list.addOtherOption("second", "", ""));
    ASSERT_EQ(list.numberOfEntries, 2);
    EXPECT_EQ(list.entries[0]->name, "first");
    EXPECT_EQ(list.entries[0]->value, "1");
    EXPECT_EQ(list.entries[0]->description, "one");
    EXPECT_EQ(list.entries[1]->name, "second");
    EXPECT_EQ(list.entries[1]->value, "");
}

}  // namespace
