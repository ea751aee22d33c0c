#ifndef KS_APP_KSINTERACTIVESHELL_H
#define KS_APP_KSINTERACTIVESHELL_H

#include "KsSolverServiceOptions.h"

#include <string>

// The prompt loop the program runs when started without arguments: option
// lines and commands from standard input, each run through the same scanner
// and service methods as the command line, on the record g_options points to.
// It ends at quit or exit and at the end of standard input; the record stays
// main's to delete. A failed line prints its message and the loop goes on.
void runInteractiveShell();

// The text the shell's help and ? commands print.
std::string getShellHelpText();

// Prints "HERE ARE THE OPTION VALUES SO FAR:" and a line for each file name,
// method, solver, location and job identifier the record holds.
void listOptions(const KsSolverServiceOptions* options);

#endif
