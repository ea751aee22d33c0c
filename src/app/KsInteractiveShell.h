#ifndef KS_APP_KSINTERACTIVESHELL_H
#define KS_APP_KSINTERACTIVESHELL_H

// The prompt loop the program runs when started without arguments: option
// lines and commands from standard input, each run through the same scanner
// and service methods as the command line. Not built yet: throws ErrorClass
// saying so.
void runInteractiveShell();

#endif
