#ifndef KS_APP_KSSOLVERSERVICETEXTS_H
#define KS_APP_KSSOLVERSERVICETEXTS_H

#include <string>

// What --help prints: every command-line option with a line or two on its use.
std::string getHelpText();

// What --version prints after the banner: where to look for the revision.
std::string getVersionText();

#endif
