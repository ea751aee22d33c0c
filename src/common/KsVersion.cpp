#include "KsVersion.h"

// Written by the build, which keeps the number current.
#include "KsSourceRevision.h"

#define KS_STRINGIFY_VALUE(x) #x
#define KS_STRINGIFY(x) KS_STRINGIFY_VALUE(x)

std::string getVersionBanner() {
    // __DATE__ reads "Mmm dd yyyy" with the day padded by a blank, as the banner shows it.
    return "\n"
           "\n"
           "Kestrix Solver\n"
           "Authors: the KsSolverService developers\n"
           "Licence: free to use, copy, change and share, with no warranty of any kind\n"
           "Ks Version: trunk\n"
           "Build Date: " __DATE__ "\n"
           "SVN Version: " KS_STRINGIFY(KS_SOURCE_REVISION) "\n"
           "\n";
}
