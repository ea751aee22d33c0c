#ifndef KS_KSPLATFORM_H
#define KS_KSPLATFORM_H

#include <string>

// The few services of the operating system the driver uses beyond the
// standard library.

// Keeps a failing run from stopping to show a system error dialog. POSIX
// systems show none, so there is nothing to switch off.
void suppressErrorDialogs();

// Runs the browser on a file and waits for it. browser is a command line of
// the user's own choosing (a program, perhaps with options) and is read by
// the shell; the file name reaches it as one last argument that no shell
// reads, so its characters are never taken as commands. Standard output is
// flushed first, so what the program printed comes before what the browser
// prints. Returns the browser's exit status, or -1 when it could not be run.
int runBrowser(const std::string& browser, const std::string& fileName);

#endif
