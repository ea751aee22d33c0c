#include "KsVersion.h"

// The build passes the source revision; a banner without it would name no build.
#ifndef KS_SOURCE_REVISION
#error "KS_SOURCE_REVISION must be defined by the build"
#endif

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
