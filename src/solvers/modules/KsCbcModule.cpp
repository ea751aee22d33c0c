// Cbc's stand-alone front end, loaded the first time a run asks for it.
#include "KsBackEndModules.h"

#include "CbcModel.hpp"

namespace {

void run(OsiSolverInterface& solver, int argc, const char** argv, const std::function<void(CbcModel&)>& finished) {
    CbcModel model(solver);
    CbcMain0(model);
    CbcMain1(argc, argv, model);
    finished(model);
}

// By CbcQuery.
bool (CbcModel::*const kQueries[])() const = {
    &CbcModel::isProvenOptimal,       &CbcModel::isProvenInfeasible,    &CbcModel::isProvenDualInfeasible,
    &CbcModel::isContinuousUnbounded, &CbcModel::isNodeLimitReached,    &CbcModel::isSecondsLimitReached,
    &CbcModel::isSolutionLimitReached, &CbcModel::isAbandoned,
};

bool holds(CbcModel& model, CbcQuery query) { return (model.*kQueries[static_cast<int>(query)])(); }

double objectiveValue(CbcModel& model) { return model.getObjValue(); }

const double* columnSolution(CbcModel& model) {
    return model.solver() != nullptr ? model.solver()->getColSolution() : nullptr;
}

const KsCbcModule kModule = {kKsBackEndModuleLayout, run, holds, objectiveValue, columnSolution};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksCbcModule() { return &kModule; }
