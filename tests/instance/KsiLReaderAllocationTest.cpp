#include "FailingAllocation.h"
#include "KsiLReader.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whatever allocation fails while an instance is read, the reader reports an
// ErrorClass and releases everything when it is deleted.
TEST(KsiLReaderAllocation, EveryFailedAllocationBecomesAnErrorClass) {
    for (const char* fixture : {"data/ksil/regular_sections.ksil", "data/ksil/linear_by_rows_base64.ksil",
                                "data/ksil/quadratic_and_nonlinear.ksil", "data/ksil/time_domain_stages.ksil"}) {
        SCOPED_TRACE(fixture);
        const std::string document = kstest::readTextFile(fixture);
        ASSERT_FALSE(document.empty());
        const kstest::AllocationFailures outcome = kstest::failEachAllocation<KsiLReader>(
            [&](KsiLReader& reader) { reader.readKsiL(document); }, "KsiL input could not be read: out of memory");
        EXPECT_EQ(outcome.wrong, "");
        EXPECT_TRUE(outcome.completed);
        EXPECT_GT(outcome.failures, 0);
    }
}

}  // namespace
