// SYMPHONY's Osi back-end, loaded the first time a run asks for it.
#include "KsBackEndModules.h"

#include "OsiSymSolverInterface.hpp"
#include "symphony.h"

namespace {

OsiSolverInterface* create() { return new OsiSymSolverInterface(); }

// SYMPHONY's interface sits on a virtual base, so only a run-time cast reaches it.
OsiSymSolverInterface* backEnd(OsiSolverInterface* solver) { return dynamic_cast<OsiSymSolverInterface*>(solver); }

void setIntParam(OsiSymSolverInterface& solver, const char* name, int value) { solver.setSymParam(name, value); }

void setTextParam(OsiSymSolverInterface& solver, const char* name, const char* value) {
    solver.setSymParam(name, std::string(value));
}

bool unbounded(const OsiSymSolverInterface& solver) {
    return sym_get_status(solver.getSymphonyEnvironment()) == TM_UNBOUNDED;
}

const KsSymphonyModule kModule = {kKsBackEndModuleLayout, create, backEnd, setIntParam, setTextParam, unbounded};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksSymphonyModule() { return &kModule; }
