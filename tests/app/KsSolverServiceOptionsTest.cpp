/*
 * Checks that resetOptions empties the string and flag fields of the record g_options points to,
 * and leaves a record alone when the pointer is null.
 */
#include "KsSolverServiceOptions.h"
#include "OptionFields.h"

#include <gtest/gtest.h>

namespace {

using apptest::kFlagFields;
using apptest::kStringFields;

TEST(KsSolverServiceOptions, ResetEmptiesTheRecordThatGOptionsPointsTo) {
    KsSolverServiceOptions record;
    apptest::expectSameOptions(record, KsSolverServiceOptions());
    // Each string field gets its own name, so a failure shows which field was missed.
    for (const auto& s : kStringFields) record.*s.field = s.name;
    for (const auto& f : kFlagFields) record.*f.field = true;

    g_options = nullptr;
    resetOptions();  // no record: nothing to do
    EXPECT_EQ(record.m_sJobID, "m_sJobID");

    g_options = &record;
    resetOptions();
    g_options = nullptr;
    for (const auto& s : kStringFields) EXPECT_EQ(record.*s.field, "") << s.name;
    for (const auto& f : kFlagFields) EXPECT_FALSE(record.*f.field) << f.name;
}

}  // namespace
