/*
 * Checks that each family of keywords gives its words consecutive codes from 1 and gives any other
 * tested word 0, and that the validity check agrees with the code. A table pairs the two functions
 * of a family with its words and with near misses, and one loop runs every family through the same
 * expectations.
 */
#include "KsResultKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ResultKeywords, WordsAndCodes) {
    struct List {
        const char* name;
        int (*code)(std::string);
        bool (*isValid)(std::string);
        std::vector<std::string> words;  // in code order, from 1
        std::vector<std::string> others;
    };
    // The position of a word in its row is its expected code: "hertz" is 1, "flops" 6 and
    // "petaflops" 11. A word added in the middle of a row shifts the codes of all words after it.
    const std::vector<List> lists = {
        {"CPUSpeedUnit", getCPUSpeedUnitCode, isValidCPUSpeedUnit,
         {"hertz", "kilohertz", "megahertz", "gigahertz", "terahertz", "flops", "kiloflops", "megaflops",
          "gigaflops", "teraflops", "petaflops"},
         {"", "Hertz", "hertz ", "exaflops", "byte"}},
        {"StorageUnit", getStorageUnitCode, isValidStorageUnit,
         {"byte", "kilobyte", "megabyte", "gigabyte", "terabyte", "petabyte", "exabyte", "zettabyte", "yottabyte"},
         {"", "bytes", "KILOBYTE", "hertz"}},
        {"TimeUnit", getTimeUnitCode, isValidTimeUnit,
         {"tick", "millisecond", "second", "minute", "hour", "day", "week", "month", "year"},
         {"", "seconds", "Second", " second", "microsecond"}},
        {"GeneralResultStatus", getGeneralStatusCode, isValidGeneralStatus,
         {"error", "warning", "normal"},
         {"", "Normal", "ERROR", "optimal"}},
        {"SolutionStatus", getSolutionStatusCode, isValidSolutionStatus,
         {"unbounded", "globallyOptimal", "locallyOptimal", "optimal", "bestSoFar", "feasible", "infeasible",
          "unsure", "error", "other"},
         {"", "stoppedByLimit", "Optimal", "globallyoptimal", "normal"}},
    };
    for (const List& list : lists) {
        for (size_t k = 0; k < list.words.size(); ++k) {
            const std::string& word = list.words[k];
            EXPECT_EQ(list.code(word), static_cast<int>(k) + 1) << list.name << " " << word;
            EXPECT_TRUE(list.isValid(word)) << list.name << " " << word;
        }
        // Matching is exact, so a different case, an added blank or a plural gives 0, as does a
        // word of another family, such as "normal" asked as a solution status.
        for (const std::string& word : list.others) {
            EXPECT_EQ(list.code(word), 0) << list.name << " '" << word << "'";
            EXPECT_FALSE(list.isValid(word)) << list.name << " '" << word << "'";
        }
    }
}

}  // namespace
