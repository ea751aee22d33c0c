/*
 * Checks that flex's fatal messages name functions by the scanner's own prefix, and that reporting
 * such an error ends the process with status 2.
 */
#include "KsScannerFatal.h"

#include <gtest/gtest.h>

namespace {

TEST(KsScannerFatal, GenericNamesTakeTheScannerPrefix) {
    struct Case {
        const char* prefix;
        const char* flexMessage;
        const char* expected;
    };
    // With prefix ksil, yy_create_buffer turns into ksil_create_buffer. The name
    // yy_get_next_buffer keeps its yy, and a message without such a name passes through unchanged.
    const Case cases[] = {
        {"ksil", "out of dynamic memory in yyensure_buffer_stack()", "out of dynamic memory in ksilensure_buffer_stack()"},
        {"ksil", "out of dynamic memory in yy_create_buffer()", "out of dynamic memory in ksil_create_buffer()"},
        {"ksol", "out of dynamic memory in yy_scan_buffer()", "out of dynamic memory in ksol_scan_buffer()"},
        {"ksss", "bad buffer in yy_scan_bytes()", "bad buffer in ksss_scan_bytes()"},
        {"ksil", "yyset_lineno called with no buffer", "ksilset_lineno called with no buffer"},
        {"ksol", "out of dynamic memory in yy_get_next_buffer()", "out of dynamic memory in yy_get_next_buffer()"},
        {"ksss", "fatal flex scanner internal error--no action found", "fatal flex scanner internal error--no action found"},
    };
    for (const Case& c : cases) EXPECT_EQ(ksScannerFatalMessage(c.prefix, c.flexMessage), c.expected);
}

TEST(KsScannerFatalDeathTest, WritesToStandardErrorAndExitsWithTwo) {
    // The call ends the process, so EXPECT_EXIT runs it in a child process and matches the text
    // against the child's standard error.
    EXPECT_EXIT(ksScannerFatalError("ksil", "input in flex scanner failed"), ::testing::ExitedWithCode(2),
                "input in flex scanner failed");
}

}  // namespace
