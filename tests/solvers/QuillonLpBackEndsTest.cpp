/*
 * Solves linear programs with the dylp and vol back-ends and judges the answers against Clp's or
 * against known numbers. A model is either an MPS sample, taken through KsMpsConverter, or KsiL
 * text; both paths run the adapter and end in solvedFrom, which flattens the result into a Solved.
 * Where a matching objective is not enough, dualObjective and largestRowViolation recompute the
 * dual value and the row feasibility from the instance's own matrix and bounds. The last test
 * leaves the adapter out and drives the Osi objects directly.
 */
#include "KsBackEndModules.h"
#include "KsMpsConverter.h"
#include "KsiLReader.h"
#include "QuillonRun.h"

#include "CoinError.hpp"
#include "CoinPackedVector.hpp"
#include "OsiSolverInterface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kstest::firstSolution;
using kstest::optionDocument;
using kstest::solverOption;
using kstest::valuesOf;

// Cases that name a sample need the MPS files installed here; cases given as KsiL text do not.
const std::string kSamples = "/usr/share/coin/Data/Sample/";

// Copies of what a result held, so they outlive the solver. Parts the result lacks stay empty, and
// a missing objective stays NAN, which makes the later EXPECT_LE and EXPECT_NEAR comparisons fail
// where a 0 might pass.
struct Solved {
    std::string type;
    std::string description;
    double objective = NAN;
    std::vector<double> x;
    std::vector<double> duals;
};

// The null check is an EXPECT followed by an early return, because gtest's ASSERT macros need a
// function that returns void. Without a solution the caller gets a default Solved, and the failure
// message carries the adapter's result text.
Solved solvedFrom(const QuillonSolver& solver) {
    Solved solved;
    const OptimizationSolution* solution = firstSolution(solver.m_result);
    EXPECT_NE(solution, nullptr) << solver.m_sKsrl;
    if (solution == nullptr) return solved;
    if (solution->status != nullptr) {
        solved.type = solution->status->type;
        solved.description = solution->status->description;
    }
    if (solution->objectives != nullptr) {
        const std::vector<double> values = valuesOf(solution->objectives->values);
        if (!values.empty()) solved.objective = values[0];
    }
    if (solution->variables != nullptr) solved.x = valuesOf(solution->variables->values);
    if (solution->constraints != nullptr) solved.duals = valuesOf(solution->constraints->dualValues);
    return solved;
}

// A sample MPS model solved by the named back-end through the adapter's protocol.
Solved solveSample(const std::string& solverName, const std::string& model, const std::string& ksol = "") {
    // The solver is only handed the converter's instance pointer, so the converter is declared
    // first and thus destroyed after the solver.
    KsMpsConverter converter(kSamples + model + ".mps");
    converter.createKsInstance();
    QuillonSolver solver;
    solver.m_sSolverName = solverName;
    solver.m_instance = converter.m_instance;
    solver.m_sKsol = ksol;
    try {
        solver.buildSolverInstance();
        solver.setSolverOptions();
        solver.solve();
    } catch (const ErrorClass& e) {
        // The first step that throws skips the rest. The error is recorded as a test failure, but
        // the function goes on, so the caller still gets a Solved to compare.
        ADD_FAILURE() << e.m_sErrorMessage;
    }
    return solvedFrom(solver);
}

// The run owns the solver and its result; solvedFrom copies the numbers out before the run is
// destroyed on return.
Solved solveText(const std::string& solverName, const std::string& ksil, const std::string& ksol = "") {
    auto run = kstest::runQuillon(solverName, ksil, ksol);
    EXPECT_EQ(run->error, "");
    return solvedFrom(*run->solver);
}

// The second argument is the reference. Its size is the divisor, but never less than 1, so the
// measure turns absolute near zero: 201 against 200 gives 0.005, and 0.5 against 0 gives 0.5.
double relative(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

// The LP dual objective of a minimisation at row duals y: sum of y_i times the
// row bound y_i prices plus the reduced costs d = c - A'y times the column
// bounds they price; infinite where a dual is of the wrong sign for an
// infinite bound (beyond tolerance).
double dualObjective(KsInstance& instance, const std::vector<double>& y) {
    const int n = instance.getVariableNumber();
    const int m = instance.getConstraintNumber();
    // Only the first objective is priced. The vector y is indexed by row without a check, so it
    // must hold one dual for each constraint.
    const double* c = instance.getDenseObjectiveCoefficients()[0];
    const double* rowLower = instance.getConstraintLowerBounds();
    const double* rowUpper = instance.getConstraintUpperBounds();
    const double* colLower = instance.getVariableLowerBounds();
    const double* colUpper = instance.getVariableUpperBounds();
    const SparseMatrix& a = *instance.getLinearConstraintCoefficientsInColumnMajor();
    // The instance marks a missing bound with the largest finite double, not with an IEEE
    // infinity.
    const double infinity = std::numeric_limits<double>::max();
    const auto priced = [&](double multiplier, double lower, double upper) {
        // A positive multiplier prices the lower bound and a negative one the upper. With bounds 3
        // and 5, a multiplier of 2 adds 6 and one of -2 adds -10. For an equality row both choices
        // are the same number.
        const double bound = multiplier > 0 ? lower : upper;
        // Tiny multipliers must leave before the next line, or rounding noise on a column without
        // an upper bound would turn the whole sum into -INFINITY.
        if (std::fabs(multiplier) <= 1e-9) return 0.0;
        return std::fabs(bound) >= infinity ? -INFINITY : multiplier * bound;
    };
    // The objective constant belongs to the reported objective, so leaving it out would shift the
    // comparison by that amount.
    double total = instance.getObjectiveConstants()[0];
    for (int i = 0; i < m; ++i) total += priced(y[i], rowLower[i], rowUpper[i]);
    for (int j = 0; j < n; ++j) {
        double d = c[j];
        // The matrix is stored by column, so the entries of column j run from starts[j] up to, not
        // including, starts[j + 1]. With cost 3 and a single entry 2 in a row whose dual is 1, the
        // reduced cost is 3 - 2 * 1 = 1.
        for (int k = a.starts[j]; k < a.starts[j + 1]; ++k) d -= a.values[k] * y[a.indexes[k]];
        total += priced(d, colLower[j], colUpper[j]);
    }
    return total;
}

TEST(QuillonDylp, SampleModelsReachClpsObjectiveWithDualsThatPriceIt) {
    for (const char* model : {"afiro", "brandy", "e226", "finnis"}) {
        SCOPED_TRACE(model);
        const Solved clp = solveSample("clp", model);
        const Solved dylp = solveSample("dylp", model);
        EXPECT_EQ(dylp.type, "optimal");
        EXPECT_LE(relative(dylp.objective, clp.objective), 1e-7) << dylp.objective << " against " << clp.objective;
        // A mismatch ends the test here, before dualObjective reads DyLP's duals by row number.
        ASSERT_EQ(dylp.duals.size(), clp.duals.size());
        ASSERT_EQ(dylp.x.size(), clp.x.size());
        // The duals of a degenerate optimum need not be unique, so DyLP's are
        // checked as Clp's are: feasible for the dual and pricing the optimum.
        KsMpsConverter converter(kSamples + model + ".mps");
        converter.createKsInstance();
        // Clp's duals go through the same formula first, so a mistake in dualObjective shows up
        // here and is not taken for a fault of DyLP.
        EXPECT_LE(relative(dualObjective(*converter.m_instance, clp.duals), clp.objective), 1e-7);
        EXPECT_LE(relative(dualObjective(*converter.m_instance, dylp.duals), clp.objective), 1e-7);
    }
}

TEST(QuillonDylp, EndsAndOptionsReachTheResult) {
    struct Case {
        const char* what;
        std::string ksil;  // KsiL text or a sample's name
        std::string ksol;
        std::string type;
        std::string description;
    };
    // One iteration is too few for afiro, which makes the last case end on the limit and not at an
    // optimum. Such an end is reported as "other", with the reason in the description.
    const std::vector<Case> cases = {
        {"optimal", kstest::kMinLp, "", "optimal", ""},
        {"infeasible", kstest::kInfeasibleLp, "", "infeasible", "the problem is primal infeasible"},
        {"unbounded", kstest::unboundedProblem("C"), "", "unbounded", "the problem is unbounded"},
        {"an iteration limit", "afiro",
         optionDocument({solverOption("osi", "OsiMaxNumIteration", "1", "OsiIntParam")}), "other",
         "iteration limit reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // KsiL is XML and so contains a '<', which no sample name does; that alone decides which
        // path a case takes.
        const Solved solved =
            c.ksil.find('<') == std::string::npos ? solveSample("dylp", c.ksil, c.ksol) : solveText("dylp", c.ksil, c.ksol);
        EXPECT_EQ(solved.type, c.type);
        EXPECT_EQ(solved.description, c.description);
        if (c.type == "optimal") {
            EXPECT_NEAR(solved.objective, -11.0, 1e-9);
            // Fatal, because the next two lines read both elements. The first row's negative dual
            // means its upper bound is the one that holds in this minimisation; the second row has
            // no price.
            ASSERT_EQ(solved.duals.size(), 2u);
            EXPECT_NEAR(solved.duals[0], -2.0, 1e-9);
            EXPECT_NEAR(solved.duals[1], 0.0, 1e-9);
        }
    }
}

const char kApproximate[] = "approximate";

// How far x leaves its rows, each relative to the size of its terms and its bound.
double largestRowViolation(KsInstance& instance, const std::vector<double>& x) {
    const int m = instance.getConstraintNumber();
    const double* lower = instance.getConstraintLowerBounds();
    const double* upper = instance.getConstraintUpperBounds();
    const SparseMatrix& a = *instance.getLinearConstraintCoefficientsInColumnMajor();
    // Both sums are gathered column by column. The size adds absolute values, so cancelling terms
    // still count: 1000 - 999 has activity 1 but size 1999, and a rounding error is then judged
    // against 1999. Each position in x must be a column of the instance, since it indexes starts.
    std::vector<double> activity(static_cast<size_t>(m), 0.0);
    std::vector<double> size(static_cast<size_t>(m), 0.0);
    for (size_t j = 0; j < x.size(); ++j) {
        for (int k = a.starts[j]; k < a.starts[j + 1]; ++k) {
            activity[a.indexes[k]] += a.values[k] * x[j];
            size[a.indexes[k]] += std::fabs(a.values[k] * x[j]);
        }
    }
    const double infinity = std::numeric_limits<double>::max();
    double largest = 0.0;
    for (int i = 0; i < m; ++i) {
        // A negative value here is slack, not violation. A side without a bound gives 0.
        const double below = lower[i] > -infinity ? lower[i] - activity[i] : 0.0;
        const double above = upper[i] < infinity ? activity[i] - upper[i] : 0.0;
        const double bound = std::max(lower[i] > -infinity ? std::fabs(lower[i]) : 0.0,
                                      upper[i] < infinity ? std::fabs(upper[i]) : 0.0);
        // Starting from 0 keeps satisfied rows from counting: activity 3 within 1 and 4 gives -2
        // and -1, and the result stays 0. An activity of 5 from one term against an upper bound of
        // 4 gives 1 / 5 = 0.2.
        largest = std::max(largest, std::max(below, above) / std::max({1.0, bound, size[i]}));
    }
    return largest;
}

// Vol answers approximately: whatever it reaches is said to be approximate,
// and "optimal" stands only for a point within the tolerances asked.
TEST(QuillonVol, ClaimsOptimalOnlyWithinTheTolerancesAsked) {
    struct Case {
        const char* what;
        std::string model;  // a sample name, or KsiL text
        double tolerance;
        bool mustConverge;
    };
    // Only the small LP has to converge. The samples may stop short, as long as they then do not
    // claim to be optimal. A tolerance of 0 stands for sending no options.
    const std::vector<Case> cases = {
        {"afiro", "afiro", 1e-2, false},
        {"brandy", "brandy", 1e-2, false},
        {"e226", "e226", 1e-2, false},
        {"finnis", "finnis", 1e-2, false},
        {"afiro with Osi's own tolerances", "afiro", 0.0, false},
        {"a small LP", kstest::kMinLp, 1e-2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool sample = c.model.find('<') == std::string::npos;
        // std::to_string writes six decimals, so 1e-2 becomes "0.010000"; a tolerance below 5e-7
        // would be sent as zero.
        const std::string tolerance = std::to_string(c.tolerance);
        const std::string ksol =
            c.tolerance > 0.0
                ? optionDocument({solverOption("osi", "OsiPrimalTolerance", tolerance, "OsiDblParam"),
                                  solverOption("osi", "OsiDualTolerance", tolerance, "OsiDblParam")})
                : "";
        const Solved clp = sample ? solveSample("clp", c.model) : solveText("clp", c.model);
        const Solved vol = sample ? solveSample("vol", c.model, ksol) : solveText("vol", c.model, ksol);
        EXPECT_NE(vol.description.find(kApproximate), std::string::npos) << vol.description;
        if (c.mustConverge) {
            EXPECT_EQ(vol.type, "optimal");
        }
        // A run that did not converge makes no promise about its point, so only its status is
        // checked and the numbers are left alone.
        if (vol.type != "optimal") {
            EXPECT_EQ(vol.type, "other");
            continue;
        }
        // Optimal within the tolerance: rows met, and the objective close to Clp's.
        std::unique_ptr<KsMpsConverter> converter;
        // The reader and the converter are declared outside the branches so that whichever one
        // supplied the instance is still alive when the checks below use it.
        KsiLReader reader;
        KsInstance* instance = nullptr;
        if (sample) {
            converter = std::make_unique<KsMpsConverter>(kSamples + c.model + ".mps");
            converter->createKsInstance();
            instance = converter->m_instance;
        } else {
            instance = reader.readKsiL(c.model);
        }
        EXPECT_LE(largestRowViolation(*instance, vol.x), c.tolerance);
        // The objective gets ten times the tolerance but at least 1e-3: a tolerance of 1e-2 allows
        // a relative gap of 0.1, and 0 allows 1e-3.
        EXPECT_LE(relative(vol.objective, clp.objective), std::max(1e-3, 10 * c.tolerance))
            << vol.objective << " against " << clp.objective;
    }
}

TEST(QuillonVol, AnIterationLimitStopsIt) {
    // Unlike DyLP's, Vol's limit message also says that the solution is approximate.
    const Solved solved =
        solveSample("vol", "afiro", optionDocument({solverOption("osi", "OsiMaxNumIteration", "3", "OsiIntParam")}));
    EXPECT_EQ(solved.type, "other");
    EXPECT_EQ(solved.description, "iteration limit reached; the volume algorithm's solution is approximate");
}

// The Osi layers answer the model queries and changes the way Osi documents them.
TEST(KsLpSolverInterfaces, KeepTheModelAsOsiDescribesIt) {
    // Both back-ends must pass the same checks. The steps build on each other, so each expectation
    // depends on the changes made before it.
    for (const KsLpModule* module : {&loadDylpModule(), &loadVolModule()}) {
        std::unique_ptr<OsiSolverInterface> solver(module->create());
        std::string name;
        solver->getStrParam(OsiSolverName, name);
        SCOPED_TRACE(name);
        // Columns in [0, inf), no objective, free rows where the arrays are null.
        const int start[] = {0, 1, 2};
        const int index[] = {0, 0};
        const double value[] = {1.0, 1.0};
        solver->loadProblem(2, 1, start, index, value, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(solver->getColLower()[0], 0.0);
        EXPECT_EQ(solver->getColUpper()[1], solver->getInfinity());
        EXPECT_EQ(solver->getObjCoefficients()[0], 0.0);
        EXPECT_EQ(solver->getRowSense()[0], 'N');

        // For a range row the arguments are the right-hand side and the range: the upper bound is
        // 4 and the lower is 4 - 3 = 1.
        solver->setRowType(0, 'R', 4.0, 3.0);
        EXPECT_EQ(solver->getRowLower()[0], 1.0);
        EXPECT_EQ(solver->getRowUpper()[0], 4.0);
        EXPECT_EQ(solver->getRowRange()[0], 3.0);
        CoinPackedVector row;
        row.insert(1, 2.0);
        solver->addRow(row, 'L', 6.0, 0.0);
        EXPECT_EQ(solver->getNumRows(), 2);
        EXPECT_EQ(solver->getMatrixByRow()->getVector(1).getElements()[0], 2.0);
        // Two elements came with the loaded row and one with the added row.
        EXPECT_EQ(solver->getNumElements(), 3);
        const int first = 0;
        solver->deleteRows(1, &first);
        EXPECT_EQ(solver->getNumRows(), 1);
        // Deleting row 0 moves the added row down to index 0, so its bound of 6 is now found
        // there.
        EXPECT_EQ(solver->getRowUpper()[0], 6.0);

        solver->setInteger(1);
        EXPECT_FALSE(solver->isContinuous(1));
        // The model has columns 0 and 1, so 2 is the first index out of range. The two calls after
        // it must be refused with an error and not quietly ignored.
        EXPECT_THROW(solver->setColLower(2, 0.0), CoinError);
        EXPECT_THROW(solver->branchAndBound(), CoinError);
        EXPECT_THROW(solver->getDualRays(1), CoinError);
        // The caller owns the clone. It has to carry the changed model, not the one first loaded.
        std::unique_ptr<OsiSolverInterface> copy(solver->clone());
        EXPECT_EQ(copy->getNumRows(), 1);
        EXPECT_EQ(copy->getRowUpper()[0], 6.0);
    }
}

}  // namespace
