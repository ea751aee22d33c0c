/*
 * Defines the shared record pointer; a reset assigns a fresh object, keeping its address.
 */
#include "KsSolverServiceOptions.h"

KsSolverServiceOptions* g_options = nullptr;

void resetOptions() {
    if (g_options != nullptr) *g_options = KsSolverServiceOptions();
}
