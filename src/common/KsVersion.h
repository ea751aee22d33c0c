#ifndef KS_KSVERSION_H
#define KS_KSVERSION_H

#include <string>

// The text that identifies the program and its build: printed at start and
// carried as the service name of every result the solver adapters write.
// Nine lines, each ending in a line feed; the first two and the last are empty.
std::string getVersionBanner();

#endif
