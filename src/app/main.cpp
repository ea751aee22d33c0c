/*
 * Passes the arguments to runSolverService and returns its exit code.
 */
#include "KsSolverServiceMain.h"

int main(int argc, char* argv[]) { return runSolverService(argc, argv); }
