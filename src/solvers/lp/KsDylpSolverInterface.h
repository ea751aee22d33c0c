#ifndef KS_SOLVERS_LP_KSDYLPSOLVERINTERFACE_H
#define KS_SOLVERS_LP_KSDYLPSOLVERINTERFACE_H

#include "KsLpSolverInterface.h"

// DyLP's dynamic simplex behind Osi. Each solve hands the held model to DyLP
// as a fresh constraint system, runs it cold and reads back the primal values
// and the row duals; OsiMaxNumIteration, OsiPrimalTolerance and
// OsiDualTolerance reach DyLP's iteration limit and feasibility tolerances.
// DyLP keeps its state in globals, so one solve runs at a time.
class KsDylpSolverInterface : public KsLpSolverInterface {
public:
    KsDylpSolverInterface();
    OsiSolverInterface* clone(bool copyData = true) const override;
    using OsiSolverInterface::getStrParam;
    // OsiSolverName is "dylp".
    bool getStrParam(OsiStrParam key, std::string& value) const override;

protected:
    void solveModel() override;
};

#endif
