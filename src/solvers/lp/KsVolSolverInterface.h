#ifndef KS_SOLVERS_LP_KSVOLSOLVERINTERFACE_H
#define KS_SOLVERS_LP_KSVOLSOLVERINTERFACE_H

#include "KsLpSolverInterface.h"

// Vol's volume algorithm behind Osi. Every row a x in [rl, ru] is relaxed as
// a x - s = 0 with a slack s in [rl, ru], its multiplier kept to the sign
// under which the slack's bound is finite; columns without a finite bound get
// a large artificial one. The volume algorithm's answer is approximate: the
// solve counts as optimal only when the primal point meets the rows within
// OsiPrimalTolerance (relative to the bound), the multipliers price every
// column within OsiDualTolerance and the Lagrangian bound is within the
// larger of the two of the point's objective; otherwise it is an iteration
// limit when Vol ran out of iterations (OsiMaxNumIteration), else abandoned.
class KsVolSolverInterface : public KsLpSolverInterface {
public:
    KsVolSolverInterface();
    OsiSolverInterface* clone(bool copyData = true) const override;
    using OsiSolverInterface::getStrParam;
    // OsiSolverName is "vol".
    bool getStrParam(OsiStrParam key, std::string& value) const override;

    // How far the last solve's answer is from optimal: the largest relative
    // row violation, column pricing violation and relative gap.
    double primalViolation() const { return m_primalViolation; }
    double dualViolation() const { return m_dualViolation; }
    double relativeGap() const { return m_relativeGap; }

protected:
    void solveModel() override;

private:
    double m_primalViolation = 0.0;
    double m_dualViolation = 0.0;
    double m_relativeGap = 0.0;
};

#endif
