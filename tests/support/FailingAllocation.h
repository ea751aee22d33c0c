#ifndef KS_TEST_FAILINGALLOCATION_H
#define KS_TEST_FAILINGALLOCATION_H

// Global allocation functions that fail a chosen allocation, for the tests
// that check what an allocation failure leaves. The executable that lists
// FailingAllocation.cpp among its sources gets them in place of the standard
// ones; everything else goes to malloc and free.
#include <functional>
#include <string>

namespace kstest {

// What failing each allocation of a read in turn gave.
struct AllocationFailures {
    // Runs that ended in the expected out-of-memory message.
    int failures = 0;
    // A run got through with no allocation left to fail.
    bool completed = false;
    // The first other outcome, with the number of the allocation that failed; empty when none.
    std::string wrong;
};

// Runs read once for each allocation it makes, the n-th run failing the n-th
// allocation after makeReader has made a fresh reader; every failure must end
// in ErrorClass with outOfMemory. Standard output is captured meanwhile.
template <class Reader>
AllocationFailures failEachAllocation(const std::function<void(Reader&)>& read, const std::string& outOfMemory);

// Makes the n-th allocation from now fail with std::bad_alloc, once; 0 or
// below disarms.
void failAllocationAfter(long n);

// True while an armed failure has not happened yet.
bool allocationFailurePending();

}  // namespace kstest

#include "ErrorClass.h"

#include <gtest/gtest.h>

template <class Reader>
kstest::AllocationFailures kstest::failEachAllocation(const std::function<void(Reader&)>& read,
                                                      const std::string& outOfMemory) {
    AllocationFailures outcome;
    testing::internal::CaptureStdout();
    for (long n = 1; !outcome.completed && outcome.wrong.empty() && n < 100000; ++n) {
        Reader reader;
        failAllocationAfter(n);
        try {
            read(reader);
            outcome.completed = allocationFailurePending();
        } catch (const ErrorClass& e) {
            ++outcome.failures;
            if (e.m_sErrorMessage != outOfMemory) {
                outcome.wrong = "allocation " + std::to_string(n) + ": " + e.m_sErrorMessage;
            }
        }
        failAllocationAfter(0);
    }
    testing::internal::GetCapturedStdout();
    return outcome;
}

#endif
