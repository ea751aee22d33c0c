/*
 * Checks the version banner line by line, splitting it at line feeds and testing the build date's
 * shape with a helper. The revision line is compared with the compiled-in revision macro.
 */
#include "KsSourceRevision.h"
#include "KsVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

#define KS_TEST_STRINGIFY_VALUE(x) #x
// The # operator does not expand its operand, so this outer macro expands KS_SOURCE_REVISION
// first. Used directly, the inner one would give the macro's name as text.
#define KS_TEST_STRINGIFY(x) KS_TEST_STRINGIFY_VALUE(x)

// "Mmm dd yyyy": an English month abbreviation, the day padded with a blank, the year.
bool isBuildDate(const std::string& date) {
    static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (date.size() != 11 || date[3] != ' ' || date[6] != ' ') return false;
    const std::string month = date.substr(0, 3);
    const char* found = std::strstr(kMonths, month.c_str());
    // A match must start at a multiple of three: "anF" is found at offset 1, across two months,
    // and is refused.
    if (found == nullptr || (found - kMonths) % 3 != 0) return false;
    const bool day = (date[4] == ' ' || (date[4] >= '1' && date[4] <= '3')) && date[5] >= '0' && date[5] <= '9' &&
                     !(date[4] == ' ' && date[5] == '0');
    return day && date.substr(7).find_first_not_of("0123456789") == std::string::npos;
}

// Expects a line feed after the last line too, so "a\n\n" gives "a" and an empty line. Text after
// the last line feed is reported as a failure and left out of the result.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type from = 0;
    for (std::string::size_type lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
        lines.push_back(text.substr(from, lf - from));
    }
    EXPECT_EQ(from, text.size()) << "text after the last line feed";
    return lines;
}

TEST(KsVersion, BannerLines) {
    const std::string banner = getVersionBanner();
    // A result's service name starts with the two empty lines.
    EXPECT_EQ(banner.substr(0, 2), "\n\n");
    EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");

    const std::vector<std::string> lines = linesOf(banner);
    // An assertion, since the indexing below needs all nine lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Kestrix Solver");
    EXPECT_FALSE(lines[3].empty());
    EXPECT_FALSE(lines[4].empty());
    EXPECT_EQ(lines[5], "Ks Version: trunk");
    EXPECT_EQ(lines[6].substr(0, 12), "Build Date: ");
    EXPECT_TRUE(isBuildDate(lines[6].substr(12))) << lines[6];
    EXPECT_EQ(lines[7], "SVN Version: " KS_TEST_STRINGIFY(KS_SOURCE_REVISION));
    // 13 is the length of "SVN Version: ", so only the revision remains.
    const std::string revision = lines[7].substr(13);
    EXPECT_FALSE(revision.empty());
    EXPECT_EQ(revision.find_first_not_of("0123456789"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[8], "");
}

}  // namespace
