/*
 * Checks how error messages are wrapped into result documents and where a result document is
 * written. The wrapped form is read back with XML helpers, so the message has to survive escaping.
 * The output test changes one options record step by step, from no KsrL file to a file that can be
 * written and then to one that cannot, so its steps depend on their order.
 */
#include "KsServiceOutput.h"
#include "ProgramRun.h"
#include "ResultText.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KsServiceOutput, ErrorResultsCarryTheMessageOnce) {
    const struct {
        std::string message;
    } cases[] = {
        {"there is no JobID"},
        {"two\nlines & <markup> \"quoted\""},
        {""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string wrapped = newErrorResult(c.message);
        EXPECT_WELL_FORMED_XML(wrapped);
        EXPECT_EQ(apptest::attributeOf(wrapped, "generalStatus", "type"), "error");
        // For an empty message only the text lookup is left out; the other checks still apply.
        if (!c.message.empty()) {
            EXPECT_EQ(apptest::elementText(wrapped, "message"), c.message);
        }
        EXPECT_EQ(errorResultFor(c.message), wrapped);
        // A message that already is a result document stands for itself.
        EXPECT_EQ(errorResultFor(wrapped), wrapped);
        // main wraps whatever it catches, a result document too.
        EXPECT_EQ(apptest::elementText(newErrorResult(wrapped), "message"), wrapped);
    }
}

TEST(KsServiceOutput, ResultsGoToTheKsrLFileOrStandardOutput) {
    const std::string document = newErrorResult("the message");
    apptest::TempFolder folder;
    KsSolverServiceOptions options;
    // As a command, false does nothing and ends with a failure code.
    options.m_sBrowser = "false";

    testing::internal::CaptureStdout();
    writeResultDocument(options, document, RunBrowser::yes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), document + "\n");

    options.m_sKsrlFile = folder.file("r.ksrl");
    testing::internal::CaptureStdout();
    writeResultDocument(options, document, RunBrowser::no);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(kstest::readTextFile(options.m_sKsrlFile), document);

    // The browser's outcome does not matter.
    writeResultDocument(options, document, RunBrowser::yes);
    EXPECT_EQ(kstest::readTextFile(options.m_sKsrlFile), document);

    // The folder no-folder does not exist, so opening the file fails and the error has to name the
    // full path.
    options.m_sKsrlFile = folder.file("no-folder/r.ksrl");
    EXPECT_EQ(kstest::errorMessageOf([&] { writeResultDocument(options, document, RunBrowser::no); }),
              " There was a problem opening the file: " + options.m_sKsrlFile + "\n");
}

}  // namespace
