#include "FailingAllocation.h"
#include "KsoLReader.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whatever allocation fails while a document is read, the reader reports an
// ErrorClass and releases everything when it is deleted.
TEST(KsoLReaderAllocation, EveryFailedAllocationBecomesAnErrorClass) {
    const std::string document = kstest::readTextFile("data/every-option-section.ksol");
    ASSERT_FALSE(document.empty());
    const kstest::AllocationFailures outcome = kstest::failEachAllocation<KsoLReader>(
        [&](KsoLReader& reader) { reader.readKsoL(document); }, "KsoL input could not be read: out of memory");
    EXPECT_EQ(outcome.wrong, "");
    EXPECT_TRUE(outcome.completed);
    EXPECT_GT(outcome.failures, 0);
}

}  // namespace
