/*
 * Runs the solver picked for a problem instance and turns its answer into the result text kept in
 * m_sKsrl. solve() starts from a new result object, builds and configures the solver if needed,
 * fills the header, then takes one of two routes: a Cbc run, whose callback writes from a
 * CbcModel, or a plain Osi solve, written from the solver interface. Both writers walk an ordered
 * table of status queries in which the first true one wins, so the order of the entries is part of
 * the behaviour. Everything goes into m_result first and is turned into text as the last step.
 */
#include "QuillonSolver.h"

#include "ErrorClass.h"
#include "KsBackEndModules.h"
#include "KsResultKeywords.h"
#include "KsVersion.h"

#include "CoinError.hpp"
#include "CoinTime.hpp"
#include "OsiClpSolverInterface.hpp"

#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// SYMPHONY answers some status queries only by throwing; such a query counts as not true.
bool holds(const OsiSolverInterface& solver, bool (OsiSolverInterface::*query)() const) {
    // The call through the member pointer still dispatches virtually, so the back-end's own
    // override answers. Exceptions other than CoinError pass through.
    try {
        return (solver.*query)();
    } catch (const CoinError&) {
        return false;
    }
}

// A named function, unlike the lambdas in the table, because writeResult compares a status's query
// pointer with it to recognise the unbounded case.
bool provenDualInfeasible(const OsiSolverInterface& solver) {
    try {
        return solver.isProvenDualInfeasible();
    } catch (const CoinError&) {
        // SYMPHONY keeps an unbounded end in its own status.
        const KsSymphonyModule* module = loadedSymphonyModule();
        // The const is dropped only to fit the module's signature. With no module loaded, or no
        // back-end returned, the answer is false.
        const OsiSymSolverInterface* symphony =
            module != nullptr ? module->backEnd(const_cast<OsiSolverInterface*>(&solver)) : nullptr;
        return symphony != nullptr && module->unbounded(*symphony);
    }
}

// Solution statuses of an Osi solve, by the first query that is true.
struct OsiStatus {
    bool (*query)(const OsiSolverInterface&);
    const char* type;
    const char* description;
    // Whether a basis is worth fetching with this status. It is only one of the conditions:
    // writeResult also leaves out the back-ends in kNoBasisBackEnds.
    bool fetchBasis;
};

// Optimal stands before the limits, so a solver that reports both an optimum and an iteration
// limit is written as optimal.
const OsiStatus kOsiStatuses[] = {
    {[](const OsiSolverInterface& s) { return holds(s, &OsiSolverInterface::isProvenOptimal); }, "optimal", "",
     true},
    {[](const OsiSolverInterface& s) { return holds(s, &OsiSolverInterface::isProvenPrimalInfeasible); },
     "infeasible", "the problem is primal infeasible", false},
    {provenDualInfeasible, "unbounded", "the problem is unbounded", false},
    {[](const OsiSolverInterface& s) { return holds(s, &OsiSolverInterface::isPrimalObjectiveLimitReached); },
     "other", "primal objective limit reached", true},
    {[](const OsiSolverInterface& s) { return holds(s, &OsiSolverInterface::isDualObjectiveLimitReached); },
     "other", "dual objective limit reached", true},
    {[](const OsiSolverInterface& s) { return holds(s, &OsiSolverInterface::isIterationLimitReached); }, "other",
     "iteration limit reached", true},
};

// SYMPHONY's branch and bound with a dual infeasible relaxation and no
// integer-feasible point: the integer program may as well be infeasible.
const OsiStatus kOsiRelaxationDualInfeasible = {provenDualInfeasible, "unsure",
                                                "the continuous relaxation is dual infeasible", false};

const char* const kZeroVariablesWarning = "Warning: this problem has zero decision variables!";

// Back-ends whose basis statuses are not asked for.
const char* const kNoBasisBackEnds[] = {"vol", "symphony", "dylp", "glpk"};

// Solution statuses of a Cbc run, by the first query that is true.
struct CbcStatus {
    CbcQuery query;
    const char* type;
    const char* description;
};

const CbcStatus kCbcStatuses[] = {
    // Asked first: Cbc calls a run optimal whenever it holds a point, but with a
    // dual infeasible relaxation a known integer point makes the program
    // unbounded (kCbcUnbounded); without one it may as well be infeasible.
    {CbcQuery::provenDualInfeasible, "unsure", "the continuous relaxation is dual infeasible"},
    {CbcQuery::provenOptimal, "optimal", ""},
    {CbcQuery::provenInfeasible, "infeasible", "the integer program is infeasible"},
    {CbcQuery::continuousUnbounded, "other", "the continuous relaxation is unbounded"},
    {CbcQuery::nodeLimitReached, "other", "node limit reached"},
    {CbcQuery::secondsLimitReached, "other", "time limit reached"},
    {CbcQuery::solutionLimitReached, "other", "solution limit reached"},
    {CbcQuery::abandoned, "other", "there are numerical difficulties"},
};

// Carries the same query as the first entry of kCbcStatuses. It is never searched for: writeResult
// puts it in place of that entry once a solution is known.
const CbcStatus kCbcUnbounded = {CbcQuery::provenDualInfeasible, "unbounded", "the problem is unbounded"};

// Osi basis codes 0 free, 1 basic, 2 at upper, 3 at lower, and their result
// categories in the order they are written.
const int kBasisCategoryOfOsiCode[] = {BasisStatusIsFree, BasisStatusBasic, BasisStatusAtUpper, BasisStatusAtLower};

}  // namespace

// Each call drops the previous result, so pointers to it do not survive. Building, option setting
// and the header lie outside the try block, so what they throw reaches the caller directly and not
// through throwErrorResult.
void QuillonSolver::solve() {
    delete m_result;
    m_result = new KsResult();
    if (!m_bSolverInstanceBuilt) buildSolverInstance();
    if (!m_bSolverOptionsSet) setSolverOptions();
    fillResultHeader();

    try {
        // Cbc's front end works only on a Clp back-end.
        if (solverNameContains("cbc") && dynamic_cast<OsiClpSolverInterface*>(m_osiSolver) != nullptr) {
            const KsCbcModule& cbc = loadCbcModule();
            // Defaults are made only when no arguments are held; given ones are passed on as they
            // are.
            if (m_iNumberOfCbcArgs <= 0) buildDefaultCbcArguments();
            const double start = CoinCpuTime();
            // The result is written inside the callback, where the CbcModel is at hand. The
            // callback captures start by reference, so it has to run before this block ends. The
            // time is taken before writeResult, so writing is not counted.
            cbc.run(*m_osiSolver, m_iNumberOfCbcArgs, const_cast<const char**>(m_msCbcArgs), [&](CbcModel& model) {
                releaseCbcArguments();
                m_dCpuTime = CoinCpuTime() - start;
                writeResult(model);
            });
        } else {
            const double start = CoinCpuTime();
            // This route uses no Cbc arguments, so they are let go before the solve.
            releaseCbcArguments();
            // initialSolve covers only the continuous problem. Back-ends built on
            // KsLpSolverInterface refuse branchAndBound with a CoinError, which the handler below
            // turns into an error result.
            if (hasIntegerVariables()) {
                m_osiSolver->branchAndBound();
            } else {
                m_osiSolver->initialSolve();
            }
            m_dCpuTime = CoinCpuTime() - start;
            writeResult(m_osiSolver);
        }
    } catch (const CoinError& e) {
        // The failure may have come before the callback released the arguments, or after it, so
        // releaseCbcArguments can run twice in one solve.
        releaseCbcArguments();
        throwErrorResult(*m_ksrlWriter, quillonCoinErrorMessage(e), ErrorNotice::silent, ErrorResult::current);
    } catch (const ErrorClass& e) {
        releaseCbcArguments();
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::current);
    }
}

void QuillonSolver::fillResultHeader() {
    // Pairs a setter with the text thrown when it returns false. std::function gives the lambdas,
    // each of its own type, one common type for the array.
    struct HeaderSetter {
        std::function<bool()> set;
        const char* refusal;
    };
    const HeaderSetter setters[] = {
        {[this] { return m_result->setSolverInvoked("Quillon " + m_sSolverName); },
         "KsResult error: SetSolverInvoked"},
        {[this] { return m_result->setInstanceName(m_instance->getInstanceName()); },
         "KsResult error: setInstanceName"},
        {[this] { return m_result->setVariableNumber(m_instance->getVariableNumber()); },
         "KsResult error: setVariableNumer"},
        {[this] { return m_result->setObjectiveNumber(1); }, "KsResult error: setObjectiveNumber"},
        {[this] { return m_result->setConstraintNumber(m_instance->getConstraintNumber()); },
         "KsResult error: setConstraintNumber"},
        {[this] { return m_result->setSolutionNumber(1); }, "KsResult error: setSolutionNumer"},
    };
    // The setters run in table order and the first refusal ends the loop, so later fields stay
    // unset.
    for (const HeaderSetter& setter : setters) {
        if (!setter.set()) throw ErrorClass(setter.refusal);
    }
}

// Shared by both writers. It reads m_dCpuTime, so solve() has to store the time before it calls
// either of them.
void QuillonSolver::writeGeneralResult() {
    m_result->setGeneralStatusType("normal");
    m_result->setElapsedTime(m_dCpuTime);
    m_result->setServiceName(getVersionBanner());
}

void QuillonSolver::storeBasisLists(const int* statuses, int count, int component, const char* unknownCodeMessage) {
    // One list per Osi code, indexed by the code itself. Statuses {1, 3, 1} give list 1 = {0, 2}
    // and list 3 = {1}; these are written as basic and at lower, and nothing is written for the
    // other two codes.
    std::vector<int> lists[std::size(kBasisCategoryOfOsiCode)];
    for (int i = 0; i < count; ++i) {
        // The check comes before the code is used as an index. Since writing starts only after
        // this loop, an unknown code leaves none of this component's lists in the result.
        if (statuses[i] < 0 || statuses[i] >= static_cast<int>(std::size(kBasisCategoryOfOsiCode))) {
            throw ErrorClass(unknownCodeMessage);
        }
        lists[statuses[i]].push_back(i);
    }
    for (size_t code = 0; code < std::size(kBasisCategoryOfOsiCode); ++code) {
        if (lists[code].empty()) continue;
        m_result->setBasisStatus(0, component, kBasisCategoryOfOsiCode[code], lists[code].data(),
                                 static_cast<int>(lists[code].size()));
    }
}

// The volume algorithm answers approximately; its statuses say so.
void QuillonSolver::writeVolumeStatus(const OsiSolverInterface& solver) {
    struct VolumeStatus {
        bool (OsiSolverInterface::*query)() const;
        const char* type;
        const char* description;
    };
    // These queries are called directly and not through holds(), so a CoinError from one leaves
    // writeResult as well and is handled in solve().
    static const VolumeStatus kVolumeStatuses[] = {
        {&OsiSolverInterface::isProvenOptimal, "optimal",
         "the volume algorithm's solution is approximate: optimal within the tolerances asked"},
        {&OsiSolverInterface::isProvenPrimalInfeasible, "infeasible", "the problem is primal infeasible"},
        {&OsiSolverInterface::isProvenDualInfeasible, "unbounded", "the problem is unbounded"},
        {&OsiSolverInterface::isIterationLimitReached, "other",
         "iteration limit reached; the volume algorithm's solution is approximate"},
    };
    for (const VolumeStatus& status : kVolumeStatuses) {
        if ((solver.*status.query)()) {
            m_result->setSolutionStatus(0, status.type, status.description);
            return;
        }
    }
    // Reached when no query was true. A status is still written, so the volume algorithm does not
    // end without one.
    m_result->setSolutionStatus(0, "other",
                                "the volume algorithm stopped before reaching the tolerances asked; its solution is "
                                "approximate");
}

// Writes the status, then basis, objective and values, then duals and reduced costs for continuous
// problems. Only ErrorClass is caught here; a CoinError goes on to the handler in solve().
void QuillonSolver::writeResult(OsiSolverInterface* solver) {
    try {
        const int n = solver->getNumCols();
        const int m = solver->getNumRows();
        bool basisAvailable = true;
        // The names are matched as parts of the solver name, and one match is enough to turn the
        // basis off.
        for (const char* name : kNoBasisBackEnds) {
            if (solverNameContains(name)) basisAvailable = false;
        }

        writeGeneralResult();
        m_result->setSolverInvoked("Quillon " + m_sSolverName);

        // Stays null when no query is true; the branches below treat that as a case of its own.
        const OsiStatus* status = nullptr;
        for (const OsiStatus& candidate : kOsiStatuses) {
            if (candidate.query(*solver)) {
                status = &candidate;
                break;
            }
        }
        // An unbounded relaxation proves the integer program unbounded only if an integer point
        // exists. With integer variables and no solution held, "unbounded" therefore becomes
        // "unsure"; a continuous problem keeps "unbounded".
        if (status != nullptr && status->query == provenDualInfeasible && hasIntegerVariables() &&
            solver->getColSolution() == nullptr) {
            status = &kOsiRelaxationDualInfeasible;
        }
        // Comes first so that the volume texts replace whatever the table found. The table's
        // status then has no further effect, since the basis is off for this name too.
        if (solverNameContains("vol")) {
            writeVolumeStatus(*solver);
        } else if (status != nullptr) {
            m_result->setSolutionStatus(0, status->type, status->description);
        } else if (holds(*solver, &OsiSolverInterface::isAbandoned)) {
            m_result->setSolutionStatus(0, "other", "there are numerical difficulties");
            if (n == 0) m_result->setSolutionMessage(0, kZeroVariablesWarning);
        } else if (n == 0) {
            // Reached only when neither a table status nor abandonment applied, so a problem
            // without columns that was, say, optimal does not get this warning.
            m_result->setSolutionMessage(0, kZeroVariablesWarning);
        } else {
            m_result->setSolutionStatus(0, "other", "");
        }

        const bool columnStatuses = basisAvailable && status != nullptr && status->fetchBasis;
        const bool rowStatuses = columnStatuses && m_instance->getConstraintNumber() > 0;
        std::vector<int> columnBasis(static_cast<size_t>(n));
        std::vector<int> rowBasis(static_cast<size_t>(m));
        // One call fills both arrays, so the row array needs its full size even when only the
        // column statuses are written.
        if (columnStatuses) solver->getBasisStatus(columnBasis.data(), rowBasis.data());

        // The sign is turned back for a maximising SYMPHONY run: -12 from the solver is written as
        // 12.
        const double objectiveValue = symphonyMaximises() ? -solver->getObjValue() : solver->getObjValue();
        m_result->setObjectiveValues(0, &objectiveValue);

        // A back-end that holds no solution (SYMPHONY after an unbounded or
        // infeasible run) leaves the values out.
        const double* x = solver->getColSolution();
        if (columnStatuses) {
            storeBasisLists(columnBasis.data(), n, ProblemComponentVariables,
                            "unknown result from Osi getBasisStatus when getting variable basis status");
        }
        if (x != nullptr) m_result->setVariableValues(0, x);

        // Duals and reduced costs belong to a linear program, so they are left out when there are
        // integer variables.
        if (!solverNameContains("symphony") && !hasIntegerVariables()) {
            const double* y = solver->getRowPrice();
            if (y != nullptr) m_result->setDualValues(0, y);
            // rowStatuses implies columnStatuses, so rowBasis has been filled by the time it is
            // read here.
            if (rowStatuses) {
                storeBasisLists(rowBasis.data(), m, ProblemComponentConstraints,
                                "unknown result from Osi getBasisStatus when getting row basis status");
            }
            const double* reducedCosts = solver->getReducedCost();
            if (reducedCosts != nullptr) {
                // Other results are stored as index and value pairs, so each column needs its own
                // index: three columns give 0, 1, 2.
                std::vector<int> indexes(static_cast<size_t>(n));
                std::iota(indexes.begin(), indexes.end(), 0);
                m_result->setNumberOfOtherVariableResults(0, 1);
                m_result->setOtherVariableResult(0, 0, "reduced costs", "", "the variable reduced costs",
                                                 indexes.data(), reducedCosts, n);
            }
        }
        m_sKsrl = m_ksrlWriter->writeKsrL(m_result);
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::current);
    }
}

// Runs inside the callback of solve(). Unlike the Osi writer it gives no basis, duals or reduced
// costs.
void QuillonSolver::writeResult(CbcModel& model) {
    try {
        const KsCbcModule& cbc = loadCbcModule();
        writeGeneralResult();
        const CbcStatus* status = nullptr;
        for (const CbcStatus& candidate : kCbcStatuses) {
            if (cbc.holds(model, candidate.query)) {
                status = &candidate;
                break;
            }
        }
        // The first table entry says "unsure". A known integer point together with a dual
        // infeasible relaxation settles it as unbounded.
        if (status != nullptr && status->query == CbcQuery::provenDualInfeasible && cbc.solutionKnown(model)) {
            status = &kCbcUnbounded;
        }
        if (status != nullptr) {
            m_result->setSolutionStatus(0, status->type, status->description);
        } else {
            m_result->setSolutionStatus(0, "other", "unknown");
        }
        // Written whether or not a solution is known; only the variable values depend on Cbc
        // having a point.
        const double objectiveValue = cbc.objectiveValue(model);
        m_result->setObjectiveValues(0, &objectiveValue);
        const double* x = cbc.columnSolution(model);
        if (x != nullptr) m_result->setVariableValues(0, x);
        m_sKsrl = m_ksrlWriter->writeKsrL(m_result);
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::current);
    }
}
