#ifndef KS_KSRESULTKEYWORDS_H
#define KS_KSRESULTKEYWORDS_H

#include <cstddef>
#include <string>

// Keyword lists: an exact, case-sensitive word maps to its code (counted from 1);
// any other text, the empty one included, gives 0. Each list has a code function
// and a test that is true when the code is above 0.

// One word of a keyword list and its code.
struct KsKeyword {
    const char* word;
    int code;
};

// The code of word in the table of size entries, 0 when it is not listed.
int getKeywordCode(const KsKeyword* table, std::size_t size, const std::string& word);

template <std::size_t N>
int getKeywordCode(const KsKeyword (&table)[N], const std::string& word) {
    return getKeywordCode(table, N, word);
}

// CPUSpeedUnit: "hertz" 1 ... "petaflops" 11.
int getCPUSpeedUnitCode(std::string unit);
bool isValidCPUSpeedUnit(std::string unit);

// StorageUnit: "byte" 1 ... "yottabyte" 9.
int getStorageUnitCode(std::string unit);
bool isValidStorageUnit(std::string unit);

// TimeUnit: "tick" 1 ... "year" 9.
int getTimeUnitCode(std::string unit);
bool isValidTimeUnit(std::string unit);

// GeneralResultStatus: "error" 1, "warning" 2, "normal" 3.
int getGeneralStatusCode(std::string status);
bool isValidGeneralStatus(std::string status);

// SolutionStatus: "unbounded" 1 ... "other" 10.
int getSolutionStatusCode(std::string status);
bool isValidSolutionStatus(std::string status);

// The part of a solution (or of the option model) a basis-status or enumeration
// setter is aimed at.
enum ProblemComponent : int {
    ProblemComponentVariables = 1,
    ProblemComponentObjectives = 2,
    ProblemComponentConstraints = 3,
};

// The category of a basis-status list, as BasisStatus::setIntVector numbers them.
enum BasisStatusCode : int {
    BasisStatusBasic = 1,
    BasisStatusAtLower = 2,
    BasisStatusAtUpper = 3,
    BasisStatusIsFree = 4,
    BasisStatusSuperbasic = 5,
    BasisStatusUnknown = 6,
};

#endif
