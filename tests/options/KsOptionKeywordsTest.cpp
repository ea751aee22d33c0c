/*
 * Checks the location, transport and service keyword lists through one table that a single loop
 * walks. A row pairs the code function and the validity function of the same list with a word and
 * its expected code, so both answers are held to one number. The pairing is by hand: a row mixing
 * two lists would compile and test nonsense.
 */
#include "KsOptionKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each word with the code its list gives it; 0 for words outside the list.
TEST(OptionKeywords, CodesOfTheLocationTransportAndServiceTypes) {
    struct Case {
        int (*code)(std::string);
        bool (*isValid)(std::string);
        const char* word;
        // Zero does double duty as the code of a refused word, so valid codes start at 1. Codes
        // have meaning only within their list: "ftp" is 3 as a location but 4 as a transport.
        int expected;
    };
    const auto location = getLocationTypeCode;
    const auto transport = getTransportTypeCode;
    const auto service = getServiceTypeCode;
    const std::vector<Case> cases = {
        {location, isValidLocationType, "local", 1},      {location, isValidLocationType, "http", 2},
        {location, isValidLocationType, "ftp", 3},        {location, isValidLocationType, "HTTP", 0},
        {location, isValidLocationType, "", 0},           {location, isValidLocationType, "local ", 0},
        {location, isValidLocationType, "ksp", 0},        {transport, isValidTransportType, "ksp", 1},
        {transport, isValidTransportType, "http", 2},     {transport, isValidTransportType, "smtp", 3},
        {transport, isValidTransportType, "ftp", 4},      {transport, isValidTransportType, "other", 5},
        {transport, isValidTransportType, "Other", 0},    {transport, isValidTransportType, "local", 0},
        {transport, isValidTransportType, "", 0},         {service, isValidServiceType, "analyzer", 1},
        {service, isValidServiceType, "solver", 2},       {service, isValidServiceType, "scheduler", 3},
        {service, isValidServiceType, "modeler", 4},      {service, isValidServiceType, "registry", 5},
        {service, isValidServiceType, "agent", 6},        {service, isValidServiceType, "simulations", 7},
        {service, isValidServiceType, "simulation", 0},   {service, isValidServiceType, "Solver", 0},
        {service, isValidServiceType, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code(c.word), c.expected) << "'" << c.word << "'";
        // Validity is derived from the code, not listed apart: "simulations" expects 7 and so
        // true, "simulation" expects 0 and so false.
        EXPECT_EQ(c.isValid(c.word), c.expected > 0) << "'" << c.word << "'";
    }
}

}  // namespace
