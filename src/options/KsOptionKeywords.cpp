/*
 * Turns keyword texts of option documents into codes by looking them up with getKeywordCode in
 * fixed tables, one for each list, and calls a text valid when its code is above 0.
 */
#include "KsOptionKeywords.h"

#include <utility>

namespace {

const KsKeyword kLocationTypes[] = {
    {"local", 1},
    {"http", 2},
    {"ftp", 3},
};

const KsKeyword kTransportTypes[] = {
    {"ksp", 1}, {"http", 2}, {"smtp", 3}, {"ftp", 4}, {"other", 5},
};

// Codes must stay above 0, since the validity tests below take 0 for an unknown word.
const KsKeyword kServiceTypes[] = {
    {"analyzer", 1}, {"solver", 2},   {"scheduler", 3},   {"modeler", 4},
    {"registry", 5}, {"agent", 6},    {"simulations", 7},
};

}  // namespace

int getLocationTypeCode(std::string locationType) { return getKeywordCode(kLocationTypes, locationType); }
bool isValidLocationType(std::string locationType) { return getLocationTypeCode(std::move(locationType)) > 0; }

int getTransportTypeCode(std::string transportType) { return getKeywordCode(kTransportTypes, transportType); }
bool isValidTransportType(std::string transportType) { return getTransportTypeCode(std::move(transportType)) > 0; }

int getServiceTypeCode(std::string serviceType) { return getKeywordCode(kServiceTypes, serviceType); }
bool isValidServiceType(std::string serviceType) { return getServiceTypeCode(std::move(serviceType)) > 0; }
