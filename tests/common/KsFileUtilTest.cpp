/*
 * Checks how KsFileUtil reads and writes whole files, using temporary files, a directory, /proc
 * and devices, and compares its error messages word for word. kstest::errorMessageOf turns a
 * failing call into its message, so a failure is checked like any other string. The out-of-memory
 * case runs in a process of its own, because its memory limit holds for the whole process. A last
 * test covers ErrorClass alone.
 */
#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The process id keeps test programs running at the same time apart, and the tag keeps the tests
// of one program apart.
std::string tempPath(const char* tag) {
    return "/tmp/ks_fileutil_" + std::to_string(getpid()) + "_" + tag;
}

TEST(KsFileUtil, ReadsWhatWasWrittenWithoutNulCharacters) {
    KsFileUtil util;
    const std::string path = tempPath("roundtrip");
    // The length is given because the literal holds a NUL at which a plain conversion would stop:
    // 9 + 8 characters, the NUL, "x" and the line end make 20. Reading back gives 19.
    const std::string text = std::string("line one\nline two\0x\n", 20);
    EXPECT_TRUE(util.writeStringToFile(path, text));
    EXPECT_EQ(util.readFileToString(path.c_str()), "line one\nline twox\n");
    std::remove(path.c_str());
}

TEST(KsFileUtil, EmptyFileAndEmptyText) {
    KsFileUtil util;
    const std::string path = tempPath("empty");
    EXPECT_TRUE(util.writeStringToFile(path, ""));
    EXPECT_EQ(util.readFileToString(path.c_str()), "");
    std::remove(path.c_str());
}

TEST(KsFileUtil, LargeFileReadsWhole) {
    KsFileUtil util;
    const std::string path = tempPath("large");
    std::string text(1 << 20, 'a');
    // A changing letter at every 997th place makes a lost or swapped block show up, which a text
    // of one letter would hide.
    for (size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('A' + i % 26);
    EXPECT_TRUE(util.writeStringToFile(path, text));
    EXPECT_EQ(util.readFileToString(path.c_str()), text);
    std::remove(path.c_str());
}

// A file read into text of its length leaves no spare capacity; files whose
// length the system does not know (a pipe, /proc) are read whole by appending.
TEST(KsFileUtil, TextSizedFromTheFileAndFilesOfUnknownLength) {
    KsFileUtil util;
    const std::string path = tempPath("sized");
    const std::string text(300000, 'k');
    EXPECT_TRUE(util.writeStringToFile(path, text));
    const std::string read = util.readFileToString(path.c_str());
    EXPECT_EQ(read, text);
    // Text grown by appending would usually have far more room to spare than 64 characters.
    EXPECT_LT(read.capacity(), text.size() + 64);
    std::remove(path.c_str());

    // Linux reports a length of 0 for this file, so trusting the length would give an empty text.
    // VmRSS stands well below Name, which shows that reading went past the first lines.
    const std::string status = util.readFileToString("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_NE(status.find("VmRSS:"), std::string::npos);
}

TEST(KsFileUtil, FailureMessages) {
    KsFileUtil util;
    // Relies on the working directory holding no file of this name.
    EXPECT_EQ(kstest::errorMessageOf([&] { util.readFileToString("data.ksil"); }),
              " Could not read the given file: data.ksil\n");
    // A directory opens but cannot be read.
    EXPECT_EQ(kstest::errorMessageOf([&] { util.readFileToString("/tmp"); }),
              " There was a problem reading the file: /tmp\n");
    EXPECT_EQ(kstest::errorMessageOf([&] { util.writeStringToFile("/nonexistent-dir/out.ksrl", "x"); }),
              " There was a problem opening the file: /nonexistent-dir/out.ksrl\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Ends the process with 0 when reading /dev/zero in 256 MB of address space
// fails with the out-of-memory message.
[[noreturn]] void readZeroWithLittleMemory() {
    rlimit limit{};
    // 256 shifted by 20 bits is 268435456 bytes. The hard limit is lowered too, and an ordinary
    // process cannot raise it again, so this must not run in the main test process.
    limit.rlim_cur = rlim_t{256} << 20;
    limit.rlim_max = limit.rlim_cur;
    setrlimit(RLIMIT_AS, &limit);
    KsFileUtil util;
    const std::string message = kstest::errorMessageOf([&] { util.readFileToString("/dev/zero"); });
    // The message goes to standard error so that a failed exit test shows what was received.
    std::fputs(message.c_str(), stderr);
    std::exit(message == " There was not enough memory to read the file: /dev/zero\n" ? 0 : 1);
}
#endif

// A device without end is read up to a bound and refused beyond it.
TEST(KsFileUtil, EndlessAndTooLargeInputsBecomeErrors) {
    KsFileUtil util;
    EXPECT_EQ(kstest::errorMessageOf([&] { util.readFileToString("/dev/zero", 1 << 20); }),
              " The file gives more than 1048576 bytes and is not read: /dev/zero\n");
    // A bound of 0 still allows an input that ends at once.
    EXPECT_EQ(util.readFileToString("/dev/null", 0), "");
    // A regular file may always give its own size.
    const std::string path = tempPath("bounded");
    EXPECT_TRUE(util.writeStringToFile(path, std::string(100000, 'x')));
    EXPECT_EQ(util.readFileToString(path.c_str(), 0).size(), 100000u);
    std::remove(path.c_str());
}

TEST(KsFileUtil, RunningOutOfMemoryWhileReadingIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be set under the address sanitizer";
#else
    // In this style the child starts the test program afresh, so its memory use does not depend on
    // the tests run before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readZeroWithLittleMemory(), testing::ExitedWithCode(0), "");
#endif
}

TEST(KsFileUtil, WriteToFullDeviceIsAnError) {
    // This device can be opened for writing but has no space left for data, so the failure comes
    // from writing and not from opening.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    KsFileUtil util;
    EXPECT_EQ(kstest::errorMessageOf([&] { util.writeStringToFile("/dev/full", std::string(100000, 'x')); }),
              " There was a problem writing the file: /dev/full\n");
}

// Passing a message on through a second ErrorClass must neither add to it nor trim it, the leading
// blank and the line end included.
TEST(ErrorClass, MessageSurvivesRethrowUnchanged) {
    const std::string text = " Could not read the given file: a b\n";
    auto inner = [&] { throw ErrorClass(text); };
    auto middle = [&] {
        try {
            inner();
        } catch (const ErrorClass& e) {
            throw ErrorClass(e.m_sErrorMessage);
        }
    };
    EXPECT_EQ(kstest::errorMessageOf(middle), text);
}

}  // namespace
