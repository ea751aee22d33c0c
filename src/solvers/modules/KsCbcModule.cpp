// Cbc's stand-alone front end, loaded the first time a run asks for it.
#include "KsBackEndModules.h"

#include "CbcModel.hpp"
#include "CbcSolver.hpp"

namespace {

int noCallBack(CbcModel*, int) { return 0; }

void run(OsiSolverInterface& solver, int argc, const char** argv, const std::function<void(CbcModel&)>& finished) {
    CbcModel model(solver);
    // The parameter table CbcMain0 fills (preprocessing, cut and heuristic
    // defaults) must be the one CbcMain1 runs on, as in the cbc program: the
    // one-argument forms each build a private table and the search would run on
    // bare defaults.
    CbcSolverUsefulData data;
    // The front end's own messages, as the cbc program prints them; no signal
    // handler, since the run serves a process that is not Cbc's own.
    data.noPrinting_ = false;
    data.useSignalHandler_ = false;
    CbcMain0(model, data);
    CbcMain1(argc, argv, model, noCallBack, data);
    finished(model);
}

// By CbcQuery.
bool (CbcModel::*const kQueries[])() const = {
    &CbcModel::isProvenOptimal,       &CbcModel::isProvenInfeasible,    &CbcModel::isProvenDualInfeasible,
    &CbcModel::isContinuousUnbounded, &CbcModel::isNodeLimitReached,    &CbcModel::isSecondsLimitReached,
    &CbcModel::isSolutionLimitReached, &CbcModel::isAbandoned,
};

bool holds(CbcModel& model, CbcQuery query) { return (model.*kQueries[static_cast<int>(query)])(); }

bool solutionKnown(CbcModel& model) { return model.bestSolution() != nullptr; }

double objectiveValue(CbcModel& model) { return model.getObjValue(); }

const double* columnSolution(CbcModel& model) {
    return model.solver() != nullptr ? model.solver()->getColSolution() : nullptr;
}

const KsCbcModule kModule = {kKsBackEndModuleLayout, run, holds, solutionKnown, objectiveValue, columnSolution};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* ksCbcModule() { return &kModule; }
