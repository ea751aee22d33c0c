/*
 * Builds solver instances without solving them and checks which back end is chosen, which problems
 * are refused and what the back end receives. Three of the tests go through runQuillon and stop
 * after the build. The matrix test reads the instance and calls buildSolverInstance itself, since
 * it has to change the stored orientation in between. A successful build sets
 * m_bSolverInstanceBuilt; a refusal leaves it false and puts its message into the result, while a
 * back end created before the refusal stays in m_osiSolver.
 */
#include "KsiLReader.h"
#include "QuillonRun.h"
#include "QuillonSolver.h"

#include "CoinPackedMatrix.hpp"
#include "OsiClpSolverInterface.hpp"
#include "OsiSymSolverInterface.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kstest::errorResultMessage;
using kstest::runQuillon;

// The value none stands for a missing back end as well as for one that backEndOf does not
// recognise.
enum class BackEnd { none, clp, symphony, dylp, vol };

// Clp and SYMPHONY are recognised by their interface class, DyLP and Vol by the name they report.
// A model meant for Cbc counts as clp here, because at build time it is held by a Clp interface.
BackEnd backEndOf(const QuillonSolver& solver) {
    if (dynamic_cast<OsiClpSolverInterface*>(solver.m_osiSolver) != nullptr) return BackEnd::clp;
    if (dynamic_cast<OsiSymSolverInterface*>(solver.m_osiSolver) != nullptr) return BackEnd::symphony;
    std::string name;
    // The null check has to come first, and the name is used only if the back end can supply one.
    if (solver.m_osiSolver != nullptr && solver.m_osiSolver->getStrParam(OsiSolverName, name)) {
        if (name == "dylp") return BackEnd::dylp;
        if (name == "vol") return BackEnd::vol;
    }
    return BackEnd::none;
}

// A problem with one variable of the given type letter and the given extra
// sections; objectives and coefficients as given.
std::string oneVariable(const std::string& type, const std::string& objectives, const std::string& extra = "",
                        bool withCoefficients = true) {
    // The variable has the upper bound 4 and the single row the upper bound 3. The type letter
    // goes in as given, so a caller can ask for types that a back end refuses.
    std::string text = "<ksil><instanceData><variables numberOfVariables=\"1\"><var type=\"" + type +
                       "\" ub=\"4\"/></variables>" + objectives +
                       "<constraints numberOfConstraints=\"1\"><con ub=\"3\"/></constraints>";
    if (withCoefficients) {
        // The starts 0 and 1 describe one column with one entry, the coefficient 1 in row 0.
        // Leaving this section out gives a problem with a row and a variable but no matrix.
        text += "<linearConstraintCoefficients numberOfValues=\"1\"><start><el>0</el><el>1</el></start>"
                "<rowIdx><el>0</el></rowIdx><value><el>1</el></value></linearConstraintCoefficients>";
    }
    // Extra sections come last, after the linear coefficients.
    return text + extra + "</instanceData></ksil>";
}

// Minimises x0 itself, the plain objective for cases whose point lies elsewhere.
const std::string kMinObjective =
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef></obj>"
    "</objectives>";

TEST(QuillonBuild, SolverNameChoosesTheBackEnd) {
    // One build: the name asked for, the model, the name the adapter holds afterwards, the back
    // end and the error. An empty error means that the build has to succeed.
    struct Case {
        std::string name;
        std::string ksil;
        std::string nameAfter;
        BackEnd backEnd;
        std::string error;
    };
    const std::string lp = kstest::kMinLp;
    const std::string mip = kstest::kKnapsack;
    // A name is matched by what it contains: my-symphony gives SYMPHONY, clpvol gives Clp and
    // volsymphony gives Vol, so clp goes before vol and vol before symphony. Case matters, which
    // is why Symphony is not recognised and becomes clp. An empty name becomes clp for the LP and
    // cbc for the MIP, and cbc itself is turned into clp when there are no integer variables.
    const std::vector<Case> cases = {
        {"cbc", lp, "clp", BackEnd::clp, ""},
        {"cbc", mip, "cbc", BackEnd::clp, ""},
        {"", lp, "clp", BackEnd::clp, ""},
        {"", mip, "cbc", BackEnd::clp, ""},
        {"Symphony", lp, "clp", BackEnd::clp, ""},
        {"clp", lp, "clp", BackEnd::clp, ""},
        {"clpvol", lp, "clpvol", BackEnd::clp, ""},
        {"symphony", lp, "symphony", BackEnd::symphony, ""},
        {"symphony", mip, "symphony", BackEnd::symphony, ""},
        {"my-symphony", mip, "my-symphony", BackEnd::symphony, ""},
        {"clp", mip, "clp", BackEnd::clp, "Clp cannot do integer programming"},
        {"vol", lp, "vol", BackEnd::vol, ""},
        {"volsymphony", lp, "volsymphony", BackEnd::vol, ""},
        {"vol", mip, "vol", BackEnd::vol, "Vol cannot do integer programming"},
        {"dylp", lp, "dylp", BackEnd::dylp, ""},
        {"dylp", mip, "dylp", BackEnd::dylp, "DyLP cannot do integer programming"},
        {"cplex", lp, "cplex", BackEnd::none, "a supported solver was not defined"},
        {"glpk", mip, "glpk", BackEnd::none, "a supported solver was not defined"},
    };
    for (const Case& c : cases) {
        // The model is recognised by comparing its text with the LP, as the cases hold copies of
        // only two documents.
        SCOPED_TRACE("name \"" + c.name + "\" on " + (c.ksil == lp ? "the LP" : "the MIP"));
        auto run = runQuillon(c.name, c.ksil, "", kstest::RunUpTo::build);
        const QuillonSolver& solver = *run->solver;
        EXPECT_EQ(solver.m_sSolverName, c.nameAfter);
        // Checked for refused cases as well: Clp, Vol and DyLP exist before they turn down the
        // MIP, whereas an unsupported name creates no back end.
        EXPECT_EQ(backEndOf(solver), c.backEnd);
        if (c.error.empty()) {
            EXPECT_EQ(run->error, "");
            EXPECT_TRUE(solver.m_bSolverInstanceBuilt);
            // The LP has three columns and the knapsack four, so this also shows that the right
            // model was loaded.
            EXPECT_EQ(solver.m_osiSolver->getNumCols(), c.ksil == lp ? 3 : 4);
        } else {
            EXPECT_EQ(errorResultMessage(*run), c.error);
            EXPECT_FALSE(solver.m_bSolverInstanceBuilt);
        }
    }
}

TEST(QuillonBuild, ProblemsTheBackEndCannotTakeAreRefused) {
    // One refused build; the message is compared in full, including the solver name inside it.
    struct Case {
        const char* what;
        std::string name;
        std::string ksil;
        std::string message;
    };
    // The index -1 puts the term x0 * x0 into the objective.
    const std::string quadratic =
        "<quadraticCoefficients numberOfQuadraticTerms=\"1\"><qTerm idx=\"-1\" idxOne=\"0\" idxTwo=\"0\" coef=\"1\"/>"
        "</quadraticCoefficients>";
    // Here the expression exp(x0) belongs to row 0, so a nonlinear constraint is refused as well
    // as a nonlinear objective.
    const std::string nonlinear =
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"0\"><exp><variable idx=\"0\"/></exp>"
        "</nl></nonlinearExpressions>";
    // The section is present but declares no objective.
    const std::string noObjective = "<objectives numberOfObjectives=\"0\"/>";
    // Clp, which also solves Cbc's and SYMPHONY's relaxations, stops the program on such a cost.
    const std::string hugeCost =
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" numberOfObjCoef=\"1\"><coef idx=\"0\">-1e30</coef>"
        "</obj></objectives>";
    // Begins with a space because it is appended to the solver's name. The limit concerns the
    // magnitude: the cost -1e30 is negative and still refused.
    const char* const hugeCostRefusal = " cannot take the objective coefficient of variable 0: its magnitude is 1e25 or more";
    // The name in a message is the one after the adapter's own choice: mine is not a known solver,
    // becomes clp for this continuous problem, and the message then speaks of clp. The huge cost
    // is tried with an integer variable for Cbc, since cbc would otherwise be renamed to clp and
    // the message would change.
    const std::vector<Case> cases = {
        {"quadratic terms", "clp", oneVariable("C", kMinObjective, quadratic),
         "This Quillon Solver is not configured for nonlinear programming"},
        {"quadratic terms for SYMPHONY", "symphony", oneVariable("C", kMinObjective, quadratic),
         "This Quillon Solver is not configured for nonlinear programming"},
        {"a nonlinear expression", "", oneVariable("C", kMinObjective, nonlinear),
         "This Quillon Solver is not configured for nonlinear programming"},
        {"an integer variable for Clp", "clp", oneVariable("I", kMinObjective), "Clp cannot do integer programming"},
        {"a semi-continuous variable", "clp", oneVariable("D", kMinObjective),
         "Semi-integer and semi-continuous variables not supported"},
        {"a semi-integer variable", "cbc", oneVariable("J", kMinObjective),
         "Semi-integer and semi-continuous variables not supported"},
        {"no objective", "clp", oneVariable("C", noObjective), "Quillon solver:clp needs an objective function"},
        {"no objective, renamed", "mine", oneVariable("C", noObjective),
         "Quillon solver:clp needs an objective function"},
        {"a string variable", "symphony", oneVariable("S", kMinObjective),
         "Quillon solver:symphony can only handle numeric variables"},
        {"a huge cost for Clp", "clp", oneVariable("C", hugeCost), std::string("Quillon solver:clp") + hugeCostRefusal},
        {"a huge cost for Cbc", "cbc", oneVariable("I", hugeCost), std::string("Quillon solver:cbc") + hugeCostRefusal},
        {"a huge cost for SYMPHONY", "symphony", oneVariable("C", hugeCost),
         std::string("Quillon solver:symphony") + hugeCostRefusal},
        {"SYMPHONY without coefficients", "symphony", oneVariable("C", kMinObjective, "", false),
         "Quillon solver:symphony needs a positive number of variables"},
        // SYMPHONY crashes on such a problem whatever the rest of the name says.
        {"SYMPHONY by a longer name without coefficients", "symphony2", oneVariable("C", kMinObjective, "", false),
         "Quillon solver:symphony2 needs a positive number of variables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stopping after the build shows that the refusal comes before any solving starts.
        auto run = runQuillon(c.name, c.ksil, "", kstest::RunUpTo::build);
        EXPECT_EQ(errorResultMessage(*run), c.message);
        EXPECT_FALSE(run->solver->m_bSolverInstanceBuilt);
        // The refusing back-end stays with the adapter, which deletes it.
        EXPECT_NE(run->solver->m_osiSolver, nullptr);
    }
}

TEST(QuillonBuild, ObjectiveSenseAndIntegerColumns) {
    // The starts expand to 0, 1, 1, 1, 1, 1, six entries for five columns: column 0 holds the only
    // coefficient and the others are empty. The integer columns 1 and 4 are neither adjacent nor
    // first, so a list of integer positions that is shifted or cut short would be noticed.
    const std::string binaryAndIntegerAt1And4 =
        "<ksil><instanceData><variables numberOfVariables=\"5\"><var/><var type=\"B\"/><var/><var/>"
        "<var type=\"I\" ub=\"9\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"4\">1</coef>"
        "</obj></objectives>"
        "<constraints numberOfConstraints=\"1\"><con ub=\"3\"/></constraints>"
        "<linearConstraintCoefficients numberOfValues=\"1\"><start><el>0</el><el mult=\"5\">1</el></start>"
        "<rowIdx><el>0</el></rowIdx><value><el>1</el></value></linearConstraintCoefficients>"
        "</instanceData></ksil>";
    // The sense follows the Osi convention, 1 for minimising and -1 for maximising. The flags have
    // one entry for each column, and a binary variable counts as integer.
    struct Case {
        std::string ksil;
        double sense;
        std::vector<bool> integer;
    };
    const std::vector<Case> cases = {
        {kstest::kMinLp, 1.0, {false, false, false}},
        {kstest::kMaxLpWithConstant, -1.0, {false, false, false}},
        {kstest::kKnapsack, -1.0, {true, true, true, true}},
        {binaryAndIntegerAt1And4, 1.0, {false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        // The empty name leaves the choice to the adapter, so continuous and integer models can
        // both be built here.
        auto run = runQuillon("", c.ksil, "", kstest::RunUpTo::build);
        ASSERT_EQ(run->error, "");
        const OsiSolverInterface& osi = *run->solver->m_osiSolver;
        EXPECT_EQ(osi.getObjSense(), c.sense);
        // Fatal, so that the loop below never asks the back end for a column it does not have.
        ASSERT_EQ(osi.getNumCols(), static_cast<int>(c.integer.size()));
        for (size_t i = 0; i < c.integer.size(); ++i) {
            EXPECT_EQ(osi.isInteger(static_cast<int>(i)), c.integer[i]) << i;
        }
    }
}

TEST(QuillonBuild, MatrixFromEitherOrientationAndWithoutCoefficients) {
    // The expected shape of the matrix and the way it is made. When fromInstanceArrays is true the
    // adapter passes the instance's own arrays on and keeps no packed matrix of its own.
    struct Case {
        const char* what;
        std::string ksil;
        bool forceRowMajor;
        bool columnOrdered;
        bool fromInstanceArrays;  // no copy of the matrix is made
        int rows;
        int columns;
        int elements;
    };
    // Three rows and no variables, so the matrix is 3 by 0 and has no elements, yet the rows must
    // not be lost.
    const std::string noVariables =
        "<ksil><instanceData><variables numberOfVariables=\"0\"/>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<constraints numberOfConstraints=\"3\"><con ub=\"1\"/><con ub=\"2\"/><con lb=\"-1\"/></constraints>"
        "</instanceData></ksil>";
    const std::vector<Case> cases = {
        {"by columns", kstest::kMinLp, false, true, true, 2, 3, 5},
        {"by rows", kstest::kMaxLpWithConstant, false, false, false, 2, 3, 5},
        {"no coefficients", oneVariable("C", kMinObjective, "", false), false, true, false, 1, 1, 0},
        {"no variables, by columns", noVariables, false, true, false, 3, 0, 0},
        // Every row still needs its start in an empty matrix stored by rows.
        {"no variables, by rows", noVariables, true, false, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Locals are destroyed in reverse order, so the reader outlives the solver, which holds a
        // plain pointer to the instance read here.
        KsiLReader reader;
        KsInstance* instance = reader.readKsiL(c.ksil);
        // Has to happen before the build, which reads this flag. It gives the empty matrix the row
        // orientation that its document does not ask for.
        if (c.forceRowMajor) instance->m_bColumnMajor = false;
        QuillonSolver solver;
        solver.m_instance = instance;
        // Set by hand because this test does not go through runQuillon.
        solver.m_sSolverName = "clp";
        solver.buildSolverInstance();
        // Checked in both directions: a matrix where none is needed fails, and so does a missing
        // one.
        EXPECT_EQ(solver.m_coinPackedMatrix == nullptr, c.fromInstanceArrays);
        std::unique_ptr<CoinPackedMatrix> fromArrays;
        if (c.fromInstanceArrays) {
            const SparseMatrix* stored = instance->getLinearConstraintCoefficientsInColumnMajor();
            ASSERT_NE(stored, nullptr);
            // The last start equals the number of elements, so starts[3] is 5 for the LP with
            // three columns. The null in place of the lengths says that the columns follow each
            // other without gaps. For a matrix stored by columns the constructor takes the number
            // of rows first and the number of columns second.
            fromArrays = std::make_unique<CoinPackedMatrix>(true, c.rows, c.columns, stored->starts[c.columns],
                                                            stored->values, stored->indexes, stored->starts, nullptr);
        }
        // Refers either to the matrix rebuilt above or to the adapter's own; both live until the
        // end of this round of the loop.
        const CoinPackedMatrix& expected = c.fromInstanceArrays ? *fromArrays : *solver.m_coinPackedMatrix;
        EXPECT_EQ(expected.isColOrdered(), c.columnOrdered);
        EXPECT_EQ(expected.getNumRows(), c.rows);
        EXPECT_EQ(expected.getNumCols(), c.columns);
        EXPECT_EQ(expected.getNumElements(), c.elements);
        // The back end is asked separately, because a matrix of the right shape could still have
        // been loaded wrongly.
        EXPECT_EQ(solver.m_osiSolver->getNumRows(), c.rows);
        EXPECT_EQ(solver.m_osiSolver->getNumCols(), c.columns);
        // What the back-end received, element by element.
        const CoinPackedMatrix* loaded =
            c.columnOrdered ? solver.m_osiSolver->getMatrixByCol() : solver.m_osiSolver->getMatrixByRow();
        // The comparison needs both matrices in the same orientation, hence the choice between the
        // column and the row copy above.
        EXPECT_TRUE(loaded->isEquivalent(expected));
    }
}

}  // namespace
