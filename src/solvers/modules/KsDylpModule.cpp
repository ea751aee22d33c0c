// DyLP behind our own Osi layer, loaded the first time a run asks for it.
#include "KsBackEndModules.h"
#include "KsDylpSolverInterface.h"

namespace {

OsiSolverInterface* create() { return new KsDylpSolverInterface(); }

const KsLpModule kModule = {kKsBackEndModuleLayout, create};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksDylpModule() { return &kModule; }
