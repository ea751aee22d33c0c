#include "ErrorClass.h"
#include "KsoLReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

// Global allocation functions that fail the n-th allocation after being armed,
// once; everything else goes to malloc and free.
namespace {

long g_allocationsUntilFailure = -1;

void* allocate(std::size_t size) {
    if (g_allocationsUntilFailure > 0 && --g_allocationsUntilFailure == 0) {
        g_allocationsUntilFailure = -1;
        throw std::bad_alloc();
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Whatever allocation fails while a document is read, the reader reports an
// ErrorClass and releases everything when it is deleted.
TEST(KsoLReaderAllocation, EveryFailedAllocationBecomesAnErrorClass) {
    std::ifstream in("data/every-option-section.ksol", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string document = text.str();

    testing::internal::CaptureStdout();
    int failures = 0;
    bool completed = false;
    for (long n = 1; !completed && n < 100000; ++n) {
        KsoLReader reader;
        g_allocationsUntilFailure = n;
        try {
            reader.readKsoL(document);
            completed = g_allocationsUntilFailure != -1;
        } catch (const ErrorClass& e) {
            ++failures;
            if (e.m_sErrorMessage != "KsoL input could not be read: out of memory") {
                g_allocationsUntilFailure = -1;
                testing::internal::GetCapturedStdout();
                FAIL() << "allocation " << n << ": " << e.m_sErrorMessage;
            }
        }
        g_allocationsUntilFailure = -1;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 0);
}

}  // namespace
