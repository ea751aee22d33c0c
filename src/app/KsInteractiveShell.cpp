#include "KsInteractiveShell.h"

#include "ErrorClass.h"

void runInteractiveShell() {
    throw ErrorClass(
        "the interactive shell is not built yet; give the options on the command line (KsSolverService --help "
        "lists them)");
}
