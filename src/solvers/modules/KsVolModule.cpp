// Vol behind our own Osi layer, loaded the first time a run asks for it.
#include "KsBackEndModules.h"
#include "KsVolSolverInterface.h"

namespace {

OsiSolverInterface* create() { return new KsVolSolverInterface(); }

const KsLpModule kModule = {kKsBackEndModuleLayout, create};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksVolModule() { return &kModule; }
