/*
 * Checks the small functions that turn the command line into text and names into choices: joining
 * the arguments, lower-casing solver names and picking a service method. The cases sit at the
 * edges, such as the longest text accepted and the characters next to the letters.
 */
#include "KsServiceMethods.h"
#include "KsSolverServiceMain.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a program name first, as main receives it. The joined text leaves it out. The pointers stay
// valid because arguments outlives the call.
std::string joined(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"KsSolverService"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return joinCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(KsSolverServiceMain, ArgumentsAreJoinedWithABlankAfterEach) {
    const std::string tooLong = "the command line has too many characters";
    const struct {
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {{"-ksil", "a.ksil"}, " -ksil a.ksil "},
        {{}, " "},
        {{"ksil"}, " ksil "},
        {{"a b", ""}, " a b  "},
        // 1 + 4997 + 1 is the longest text accepted.
        {{std::string(4997, 'x')}, " " + std::string(4997, 'x') + " "},
        {{std::string(2497, 'x'), std::string(2499, 'y')},
         " " + std::string(2497, 'x') + " " + std::string(2499, 'y') + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(joined(c.arguments), c.text);
    }
    // The first two would give 5000 characters, one too many: 1 + 4998 + 1 and 1 + 2497 + 1 + 2500
    // + 1. In the last, two arguments fit with 4003 and the third brings it to 6004.
    const std::vector<std::string> tooMany[] = {
        {std::string(4998, 'x')},
        {std::string(2497, 'x'), std::string(2500, 'y')},
        {std::string(2000, 'x'), std::string(2000, 'y'), std::string(2000, 'z')},
    };
    for (const auto& arguments : tooMany) {
        EXPECT_EQ(kstest::errorMessageOf([&] { joined(arguments); }), tooLong);
    }
}

TEST(KsSolverServiceMain, SolverNamesAreLowerCasedByteForByte) {
    // @ and [ stand next to A and Z, and ` and { next to a and z, so a range that is off by one
    // shows up.
    const struct {
        std::string name;
        std::string lower;
    } cases[] = {
        {"CBC", "cbc"},
        {"Ipopt-3.14", "ipopt-3.14"},
        {"", ""},
        {"AZaz@[`{", "azaz@[`{"},
        // Bytes above 127, as a quoted value may carry them, stay as they are.
        {"\"\xC9QUIPE \xFF\x80\"", "\"\xC9quipe \xFF\x80\""},
    };
    for (const auto& c : cases) EXPECT_EQ(lowerCaseName(c.name), c.lower) << c.name;
}

TEST(KsSolverServiceMain, TheServiceMethodFollowsTheFirstLetters) {
    using namespace KsServiceMethods;
    // A lone s gives send, an empty value gives solve, and a value that fits none gives a null
    // pointer. Case matters.
    const struct {
        std::string value;
        Method method;
    } cases[] = {
        {"", solve},      {"solve", solve},       {"send", send}, {"getJobID", getJobID}, {"kill", kill},
        {"knock", knock}, {"retrieve", retrieve}, {"s", send},    {"x", nullptr},         {"Solve", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseServiceMethod(c.value), c.method) << c.value;
}

}  // namespace
