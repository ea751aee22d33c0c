#ifndef KS_KSOPTIONKEYWORDS_H
#define KS_KSOPTIONKEYWORDS_H

#include "KsResultKeywords.h"

#include <string>

// Keyword lists of the option documents, with the rules of the result lists:
// exact, case-sensitive words, codes from 1, 0 for any other text.

// LocationType: "local" 1, "http" 2, "ftp" 3.
int getLocationTypeCode(std::string locationType);
bool isValidLocationType(std::string locationType);

// TransportType: "ksp" 1, "http" 2, "smtp" 3, "ftp" 4, "other" 5.
int getTransportTypeCode(std::string transportType);
bool isValidTransportType(std::string transportType);

// ServiceType: "analyzer" 1 ... "simulations" 7.
int getServiceTypeCode(std::string serviceType);
bool isValidServiceType(std::string serviceType);

// The path-pair list of the job section a setPathPairs call is aimed at.
enum PathPairTarget : int {
    PathPairInputDirectoriesToMove = 1,
    PathPairInputFilesToMove = 2,
    PathPairOutputFilesToMove = 3,
    PathPairOutputDirectoriesToMove = 4,
};

#endif
