/*
 * Checks how runBrowser joins a browser command and a file name, which status it returns, and that
 * buffered output comes out first. Shell snippets stand in for the browser, and the file name
 * arrives as the last argument of the snippet's final command. One test records that argument in a
 * temporary folder and reads it back.
 */
#include "KsPlatform.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Owns a fresh temporary folder and deletes it with its contents at the end of the scope. Copying
// is disabled because two owners would remove the same folder.
class BrowserFolder {
public:
    BrowserFolder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/ks_browser_XXXXXX";
        m_sPath = mkdtemp(pattern);
    }
    ~BrowserFolder() { std::filesystem::remove_all(m_sPath); }
    BrowserFolder(const BrowserFolder&) = delete;
    BrowserFolder& operator=(const BrowserFolder&) = delete;

    std::string file(const std::string& name) const { return m_sPath + "/" + name; }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_sPath;
};

TEST(KsPlatform, TheBrowserGetsTheFileNameAsOneUnreadArgument) {
    const struct {
        std::string fileName;
        std::string argument;
    } cases[] = {
        {"plain.ksrl", "plain.ksrl"},
        {"r$(touch made-by-name).ksrl", "r$(touch made-by-name).ksrl"},
        {"a;touch made-by-name|`touch made-by-name`&&'q' \"dq\" <in >out *?~ \\ $HOME.ksrl",
         "a;touch made-by-name|`touch made-by-name`&&'q' \"dq\" <in >out *?~ \\ $HOME.ksrl"},
        {"  blanks  around  ", "  blanks  around  "},
        {"-looks-like-an-option.ksrl", "./-looks-like-an-option.ksrl"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        BrowserFolder folder;
        // printf repeats its format for each argument, so a name split into several words would
        // leave extra NULs in the file.
        const std::string browser = "cd '" + folder.file("") + "' && printf '%s\\0' >arguments";
        EXPECT_EQ(runBrowser(browser, c.fileName), 0);
        EXPECT_EQ(folder.read("arguments"), c.argument + std::string(1, '\0'));
        EXPECT_FALSE(std::filesystem::exists(folder.file("made-by-name")));
        // The name's commands could also run before the cd, so the test's own working directory is
        // checked as well.
        EXPECT_FALSE(std::filesystem::exists("made-by-name"));
    }
}

TEST(KsPlatform, TheBrowserStatusComesBack) {
    const struct {
        // In two snippets "; :" gives the added file name to a command that does nothing, which
        // keeps it away from exit and kill. Death by a signal is reported as -1.
        std::string browser;
        int status;
    } cases[] = {
        {"true", 0},
        {"exit 3; :", 3},
        {"kill -9 $$; :", -1},
        {"/no/such/browser", 127},
    };
    for (const auto& c : cases) EXPECT_EQ(runBrowser(c.browser, "f.ksrl"), c.status) << c.browser;
}

TEST(KsPlatform, StandardOutputIsFlushedBeforeTheBrowserRuns) {
    testing::internal::CaptureStdout();
    // Neither stream is flushed by itself while standard output is a file.
    std::cout << "before";
    std::printf("-printf");
    // The child writes straight to the shared descriptor, so text still buffered in this process
    // would come out after "|browser".
    const int status = runBrowser("printf '|browser'", "f.ksrl");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "before-printf|browser");
}

}  // namespace
