/*
 * Turns the words of five fixed lists into small integer codes by searching constant tables. A
 * code function passes its table to the shared search, and the matching validity test moves its
 * argument into that code function and checks for a result above 0. The tables sit in the unnamed
 * namespace, so other code reaches them through these functions, and no state is kept between
 * calls.
 */
#include "KsResultKeywords.h"

#include <utility>

namespace {

const KsKeyword kCPUSpeedUnits[] = {
    {"hertz", 1},     {"kilohertz", 2}, {"megahertz", 3}, {"gigahertz", 4},  {"terahertz", 5}, {"flops", 6},
    {"kiloflops", 7}, {"megaflops", 8}, {"gigaflops", 9}, {"teraflops", 10}, {"petaflops", 11},
};

const KsKeyword kStorageUnits[] = {
    {"byte", 1},     {"kilobyte", 2}, {"megabyte", 3},  {"gigabyte", 4},  {"terabyte", 5},
    {"petabyte", 6}, {"exabyte", 7},  {"zettabyte", 8}, {"yottabyte", 9},
};

const KsKeyword kTimeUnits[] = {
    {"tick", 1}, {"millisecond", 2}, {"second", 3}, {"minute", 4}, {"hour", 5},
    {"day", 6},  {"week", 7},        {"month", 8},  {"year", 9},
};

const KsKeyword kGeneralResultStatuses[] = {
    {"error", 1},
    {"warning", 2},
    {"normal", 3},
};

const KsKeyword kSolutionStatuses[] = {
    {"unbounded", 1}, {"globallyOptimal", 2}, {"locallyOptimal", 3}, {"optimal", 4}, {"bestSoFar", 5},
    {"feasible", 6},  {"infeasible", 7},      {"unsure", 8},         {"error", 9},   {"other", 10},
};

}  // namespace

// Compares whole strings in table order and stops at the first match: "minute" fails against three
// time units and then returns 4. Since 0 means not listed, a new table row needs a code above 0,
// or the validity tests would refuse its word.
int getKeywordCode(const KsKeyword* table, std::size_t size, const std::string& word) {
    for (std::size_t k = 0; k < size; ++k) {
        if (word == table[k].word) return table[k].code;
    }
    return 0;
}

int getCPUSpeedUnitCode(std::string unit) { return getKeywordCode(kCPUSpeedUnits, unit); }
bool isValidCPUSpeedUnit(std::string unit) { return getCPUSpeedUnitCode(std::move(unit)) > 0; }

int getStorageUnitCode(std::string unit) { return getKeywordCode(kStorageUnits, unit); }
bool isValidStorageUnit(std::string unit) { return getStorageUnitCode(std::move(unit)) > 0; }

int getTimeUnitCode(std::string unit) { return getKeywordCode(kTimeUnits, unit); }
bool isValidTimeUnit(std::string unit) { return getTimeUnitCode(std::move(unit)) > 0; }

int getGeneralStatusCode(std::string status) { return getKeywordCode(kGeneralResultStatuses, status); }
bool isValidGeneralStatus(std::string status) { return getGeneralStatusCode(std::move(status)) > 0; }

int getSolutionStatusCode(std::string status) { return getKeywordCode(kSolutionStatuses, status); }
bool isValidSolutionStatus(std::string status) { return getSolutionStatusCode(std::move(status)) > 0; }
