/*
 * Calls the BonminProblem callbacks directly, in the way the library would, without running a
 * solve. KsiL text goes through KsiLReader into a problem, get_nlp_info gives the sizes, and the
 * arrays for the later calls are laid out from them. Derivatives are compared with central
 * differences of the problem's own function values, so a sign or weight that differs between value
 * and derivative is noticed. The remaining tests cover scaling, the way a callback reports an
 * error, and the choice of a starting point.
 */
#include "BonminProblem.h"
#include "BonminRun.h"
#include "CentralDifference.h"
#include "KsiLReader.h"
#include "QuillonRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The counts as get_nlp_info reports them. hessian is the number of entries in the lower triangle
// and sets the length of the row, column and value arrays, so it has to be fetched before eval_h
// is called.
struct Sizes {
    int n = 0, m = 0, jacobian = 0, hessian = 0;
};

Sizes sizesOf(BonminProblem& problem) {
    Sizes s;
    EXPECT_TRUE(problem.get_nlp_info(s.n, s.m, s.jacobian, s.hessian));
    return s;
}

// The library's Lagrangian w f + lambda . g, as the problem hands f and g over.
double lagrangian(BonminProblem& problem, const Sizes& s, double w, const std::vector<double>& lambda,
                  const std::vector<double>& x) {
    // Both calls pass true for the new-point flag, because the difference formulas move x each
    // time and values kept from the previous point would be wrong. Without constraints g is empty
    // and the result is w f alone.
    double f = 0;
    std::vector<double> g(static_cast<std::size_t>(s.m));
    EXPECT_TRUE(problem.eval_f(s.n, x.data(), true, f));
    EXPECT_TRUE(problem.eval_g(s.n, x.data(), true, s.m, g.data()));
    double value = w * f;
    for (int i = 0; i < s.m; ++i) value += lambda[i] * g[i];
    return value;
}

// The Hessian Bonmin is given is that of the function it is given: for a
// maximisation the objective's curvature is negated with its value.
TEST(BonminProblem, TheHessianIsThatOfTheObjectiveAsHandedOver) {
    // Both directions must give the same matrix. With w = 0.7 and lambda = 1.3 the objective adds
    // 2 * 0.7 = 1.4 to each diagonal entry and the row x0^2 adds 2.6 to the first, giving 4.0 and
    // 1.4. If the maximised objective kept its own sign, the first entry would be 2.6 - 1.4 = 1.2.
    for (const bool maximise : {false, true}) {
        SCOPED_TRACE(maximise ? "max" : "min");
        KsiLReader reader;
        BonminProblem problem(reader.readKsiL(kstest::distanceProblem(true, maximise)), nullptr);
        const Sizes s = sizesOf(problem);
        ASSERT_EQ(s.n, 2);
        // Without this the loops below would have nothing to compare.
        ASSERT_GT(s.hessian, 0);
        std::vector<int> rows(static_cast<std::size_t>(s.hessian)), columns(rows.size());
        // eval_h works in two phases, told apart by the null arguments. With null values it fills
        // in the positions; the later call passes null positions and gets the values in the same
        // order, so entry k of all three arrays belongs together.
        ASSERT_TRUE(problem.eval_h(s.n, nullptr, true, 1.0, s.m, nullptr, true, s.hessian, rows.data(),
                                   columns.data(), nullptr));
        const std::vector<double> x = {0.4, 1.7};
        const std::vector<double> lambda = {1.3};
        const double w = 0.7;
        std::vector<double> values(rows.size());
        ASSERT_TRUE(problem.eval_h(s.n, x.data(), true, w, s.m, lambda.data(), true, s.hessian, nullptr, nullptr,
                                   values.data()));
        std::vector<kstest::MatrixEntry> entries;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_GE(rows[k], columns[k]) << "the library takes the lower triangle";
            entries.push_back({static_cast<std::size_t>(rows[k]), static_cast<std::size_t>(columns[k]), values[k]});
        }
        const auto function = [&](const std::vector<double>& at) { return lagrangian(problem, s, w, lambda, at); };
        // The tolerance is wider than for the gradient below, since second differences lose more
        // digits to rounding.
        EXPECT_TRUE(kstest::allNear(kstest::denseFromEntries(2, 2, entries, true), kstest::centralHessian(function, x),
                                    1e-5));

        std::vector<double> gradient(2);
        // The gradient is that of f alone, without the weight w: at this point it is (-1.8, -2.0)
        // for either direction.
        ASSERT_TRUE(problem.eval_grad_f(s.n, x.data(), true, gradient.data()));
        const auto objective = [&](const std::vector<double>& at) {
            double f = 0;
            problem.eval_f(s.n, at.data(), true, f);
            return f;
        };
        EXPECT_TRUE(kstest::allNear(gradient, kstest::centralGradient(objective, x), 1e-6));
        // Minimised either way: the maximisation of the negated distance goes over as the distance.
        EXPECT_NEAR(objective(x), 0.9 * 0.9 + 1.0 * 1.0, 1e-12);
    }
}

// The library may pass no multipliers, without constraints above all; the
// instance still wants an array, and the rows then weigh nothing.
TEST(BonminProblem, TheHessianWithoutMultipliersIsTheObjectives) {
    // (x0 - 1.3)^2 + (x1 - 2.7)^2 + x0 exp(x1), without constraints.
    const std::string unconstrained =
        "<ksil><instanceData><variables numberOfVariables=\"2\"><var lb=\"-INF\"/><var lb=\"-INF\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><sum>" +
        std::string(kstest::kDistanceTree) +
        "<times><variable idx=\"0\"/><exp><variable idx=\"1\"/></exp></times></sum></nl>"
        "</nonlinearExpressions></instanceData></ksil>";
    // The first case has a mixed term, so it also checks an entry off the diagonal. With w = 0.7
    // at (0.4, 1.7) that entry is 0.7 * exp(1.7), about 3.83. In the second case a row with
    // curvature exists but must add nothing, leaving 1.4 for both diagonal entries.
    const struct {
        const char* label;
        std::string ksil;
        int rows;
    } cases[] = {
        {"no constraints", unconstrained, 0},
        {"a nonlinear row, weighing nothing", kstest::distanceProblem(true, true), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KsiLReader reader;
        BonminProblem problem(reader.readKsiL(c.ksil), nullptr);
        const Sizes s = sizesOf(problem);
        ASSERT_EQ(s.m, c.rows);
        ASSERT_GT(s.hessian, 0);
        std::vector<int> rows(static_cast<std::size_t>(s.hessian)), columns(rows.size());
        ASSERT_TRUE(problem.eval_h(s.n, nullptr, true, 1.0, s.m, nullptr, true, s.hessian, rows.data(),
                                   columns.data(), nullptr));
        const std::vector<double> x = {0.4, 1.7};
        const double w = 0.7;
        // Starting from NaN keeps an entry that the call never writes from passing for a correct
        // zero.
        std::vector<double> values(rows.size(), std::numeric_limits<double>::quiet_NaN());
        ASSERT_TRUE(problem.eval_h(s.n, x.data(), true, w, s.m, nullptr, true, s.hessian, nullptr, nullptr,
                                   values.data()))
            << problem.m_sCallbackError;
        std::vector<kstest::MatrixEntry> entries;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            entries.push_back({static_cast<std::size_t>(rows[k]), static_cast<std::size_t>(columns[k]), values[k]});
        }
        // Zero multipliers turn the reference function into w f, which is what missing multipliers
        // have to mean. With no rows the vector is empty.
        const std::vector<double> noWeights(static_cast<std::size_t>(s.m), 0.0);
        const auto function = [&](const std::vector<double>& at) { return lagrangian(problem, s, w, noWeights, at); };
        EXPECT_TRUE(kstest::allNear(kstest::denseFromEntries(2, 2, entries, true), kstest::centralHessian(function, x),
                                    1e-5));
    }
}

// No variable occurs nonlinearly: no Hessian entries and no pattern to take them from.
TEST(BonminProblem, ALinearProblemHasNoHessian) {
    KsiLReader reader;
    BonminProblem problem(reader.readKsiL(kstest::kKnapsack), nullptr);
    // get_nlp_info prints its notice during the call, so the capture has to start before sizesOf.
    testing::internal::CaptureStdout();
    const Sizes s = sizesOf(problem);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "This is a linear program\n");
    EXPECT_EQ(s.hessian, 0);
    const std::vector<double> x(4, 0.5), lambda(1, 1.0);
    // Both phases are called with zero entries and must succeed without having anything to write.
    // The address of value in the second call only serves to make the values argument non-null,
    // which marks it as the request for values.
    EXPECT_TRUE(problem.eval_h(s.n, nullptr, true, 1.0, s.m, nullptr, true, 0, nullptr, nullptr, nullptr));
    double value = 0;
    EXPECT_TRUE(problem.eval_h(s.n, x.data(), true, 1.0, s.m, lambda.data(), true, 0, nullptr, nullptr, &value));
}

TEST(BonminProblem, ScalingParametersAreWrittenNeutral) {
    KsiLReader reader;
    BonminProblem problem(reader.readKsiL(kstest::distanceProblem(false, true)), nullptr);
    // Every output starts with something other than the neutral answer, so a callback that
    // returned true without writing the scaling or the flags would fail. The factor arrays are not
    // compared, because false flags tell the library not to use them.
    double objectiveScaling = std::numeric_limits<double>::quiet_NaN();
    bool xScaling = true, gScaling = true;
    std::vector<double> xFactors(2, -7), gFactors(1, -7);
    ASSERT_TRUE(problem.get_scaling_parameters(objectiveScaling, xScaling, 2, xFactors.data(), gScaling, 1,
                                               gFactors.data()));
    EXPECT_EQ(objectiveScaling, 1.0);
    EXPECT_FALSE(xScaling);
    EXPECT_FALSE(gScaling);
}

// An unsupported type letter must not leave the callback as an exception, which would travel
// through the library's own code. The callback answers false instead, and the message stays in
// m_sCallbackError for whoever started the run.
TEST(BonminProblem, ACallbackKeepsTheErrorAndAnswersFalse) {
    KsiLReader reader;
    BonminProblem problem(reader.readKsiL(kstest::oneVariableProblem("S")), nullptr);
    int type = -1;
    EXPECT_FALSE(problem.get_variables_types(1, &type));
    EXPECT_EQ(problem.m_sCallbackError, "variable type not yet implemented");
}

// One variable for each way the default start can meet its bounds: [3, 5] lies above it, [-4, 0]
// below it, the third is free, and the last has its lower bound above its upper one.
const char* const kStartBounds =
    "<ksil><instanceData><variables numberOfVariables=\"4\"><var lb=\"3\" ub=\"5\"/><var lb=\"-4\" ub=\"0\"/>"
    "<var lb=\"-INF\"/><var lb=\"2\" ub=\"1\"/></variables></instanceData></ksil>";

// Without a given value a variable starts at 1.7171, moved into its bounds: 3 for the first, 0 for
// the second, unchanged for the free one, and the lower bound 2 where the bounds cross. Given
// values are placed by their index, not by their order in the list. The first bad entry prints the
// error and ends the reading, but the callback still answers true and the remaining variables keep
// their defaults.
TEST(BonminProblem, StartingValuesComeFromTheOptionsOrLieInTheBounds) {
    const double start = 1.7171;
    const char* const errorLine = "Error in BonminProblem::get_starting_point (KsBonminSolver)\n\n\n";
    const struct {
        const char* label;
        std::vector<int> idx;
        std::vector<double> value;
        std::vector<double> x;
        bool printsError;
    } cases[] = {
        {"no values", {}, {}, {3, 0, start, 2}, false},
        {"given values", {2, 0}, {-9, 4.5}, {4.5, 0, -9, 2}, false},
        // The second of three is outside its bounds: the first stays, the third is not taken.
        {"out of bounds", {0, 1, 2}, {4, 5, 0.5}, {4, 0, start, 2}, true},
        {"index past the last variable", {2, 4}, {8, 1}, {3, 0, 8, 2}, true},
        // Within no bounds, not even those of a free variable: Bonmin would start from it and fail.
        {"a value that is not a number", {0, 2}, {4, std::numeric_limits<double>::quiet_NaN()}, {4, 0, start, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KsiLReader reader;
        KsOption option;
        // The number of variables has to be set first, since the setter for initial values checks
        // its indexes against it.
        ASSERT_TRUE(option.setNumberOfVariables(4));
        if (!c.idx.empty()) {
            // Indexes are set after the setter, which would refuse the one past the end.
            std::vector<int> zeros(c.idx.size(), 0);
            ASSERT_TRUE(option.setInitialVariableValues(static_cast<int>(c.idx.size()), zeros.data(), c.value.data()));
            for (std::size_t k = 0; k < c.idx.size(); ++k) {
                option.optimization->variables->initialVariableValues->entries[k]->idx = c.idx[k];
            }
        }
        BonminProblem problem(reader.readKsiL(kStartBounds), &option);
        // No expected value is -100, so a variable that get_starting_point left unwritten is
        // noticed.
        std::vector<double> x(4, -100);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(problem.get_starting_point(4, x.data()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printsError ? errorLine : "");
        EXPECT_EQ(x, c.x);
    }
}

}  // namespace
