#ifndef KS_TEST_QUILLONRUN_H
#define KS_TEST_QUILLONRUN_H

// Small models as KsiL text, option documents as KsoL text, and the calls that
// run the Osi-family adapter on them and read its result.

#include "ErrorClass.h"
#include "KsResult.h"
#include "QuillonSolver.h"
#include "XmlCheck.h"

#include "OsiSolverInterface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kstest {

// min -3 x0 - 2 x1 + x2  s.t.  c0: x0 + x1 + x2 <= 4,  c1: x0 + 3 x1 <= 7,  0 <= x0 <= 3, x1, x2 >= 0.
// Optimum x = (3, 1, 0), objective -11; c0 binds with dual -2, c1 is slack.
inline const char* const kMinLp =
    "<ksil><instanceHeader><name>threeColumns</name></instanceHeader><instanceData>"
    "<variables numberOfVariables=\"3\"><var name=\"x0\" ub=\"3\"/><var name=\"x1\"/><var name=\"x2\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"3\">"
    "<coef idx=\"0\">-3</coef><coef idx=\"1\">-2</coef><coef idx=\"2\">1</coef></obj></objectives>"
    "<constraints numberOfConstraints=\"2\"><con name=\"c0\" ub=\"4\"/><con name=\"c1\" ub=\"7\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"5\">"
    "<start><el>0</el><el>2</el><el>4</el><el>5</el></start>"
    "<rowIdx><el>0</el><el>1</el><el>0</el><el>1</el><el>0</el></rowIdx>"
    "<value><el>1</el><el>1</el><el>1</el><el>3</el><el>1</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// The same rows, stored by rows, with max 3 x0 + 2 x1 - x2 + 5: objective 16 at the same point.
inline const char* const kMaxLpWithConstant =
    "<ksil><instanceData>"
    "<variables numberOfVariables=\"3\"><var ub=\"3\"/><var/><var/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" constant=\"5\" numberOfObjCoef=\"3\">"
    "<coef idx=\"0\">3</coef><coef idx=\"1\">2</coef><coef idx=\"2\">-1</coef></obj></objectives>"
    "<constraints numberOfConstraints=\"2\"><con ub=\"4\"/><con ub=\"7\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"5\">"
    "<start><el>0</el><el>3</el><el>5</el></start>"
    "<colIdx><el>0</el><el>1</el><el>2</el><el>0</el><el>1</el></colIdx>"
    "<value><el>1</el><el>1</el><el>1</el><el>1</el><el>3</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// x0 + x1 >= 5 and x0 + x1 <= 3.
inline const char* const kInfeasibleLp =
    "<ksil><instanceData>"
    "<variables numberOfVariables=\"2\"><var/><var/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef></obj>"
    "</objectives>"
    "<constraints numberOfConstraints=\"2\"><con lb=\"5\"/><con ub=\"3\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"4\">"
    "<start><el>0</el><el>2</el><el>4</el></start>"
    "<rowIdx><el>0</el><el>1</el><el>0</el><el>1</el></rowIdx>"
    "<value><el mult=\"4\">1</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// max x0 + x1 s.t. x0 - x1 <= 1, with the two variables of the given type letter.
inline std::string unboundedProblem(const std::string& type) {
    return "<ksil><instanceData>"
           "<variables numberOfVariables=\"2\"><var type=\"" + type + "\"/><var type=\"" + type + "\"/></variables>"
           "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" numberOfObjCoef=\"2\">"
           "<coef idx=\"0\">1</coef><coef idx=\"1\">1</coef></obj></objectives>"
           "<constraints numberOfConstraints=\"1\"><con ub=\"1\"/></constraints>"
           "<linearConstraintCoefficients numberOfValues=\"2\">"
           "<start><el>0</el><el>1</el><el>2</el></start><rowIdx><el>0</el><el>0</el></rowIdx>"
           "<value><el>1</el><el>-1</el></value>"
           "</linearConstraintCoefficients></instanceData></ksil>";
}

// min -x0 s.t. x0 - 2 x1 = 0.5 with x0, x1 free integers: no integer point, and
// the continuous relaxation is unbounded.
inline const char* const kNoIntegerPointUnboundedRelaxation =
    "<ksil><instanceData>"
    "<variables numberOfVariables=\"2\"><var type=\"I\" lb=\"-INF\" mult=\"2\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">-1</coef>"
    "</obj></objectives>"
    "<constraints numberOfConstraints=\"1\"><con lb=\"0.5\" ub=\"0.5\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"2\">"
    "<start><el>0</el><el>1</el><el>2</el></start><rowIdx><el mult=\"2\">0</el></rowIdx>"
    "<value><el>1</el><el>-2</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// max 8 x0 + 11 x1 + 6 x2 + 4 x3 s.t. 5 x0 + 7 x1 + 4 x2 + 3 x3 <= 14, binary:
// 21 at (0, 1, 1, 1), while the continuous relaxation reaches 22.
inline const char* const kKnapsack =
    "<ksil><instanceHeader><name>knapsack</name></instanceHeader><instanceData>"
    "<variables numberOfVariables=\"4\"><var type=\"B\" mult=\"4\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" numberOfObjCoef=\"4\">"
    "<coef idx=\"0\">8</coef><coef idx=\"1\">11</coef><coef idx=\"2\">6</coef><coef idx=\"3\">4</coef></obj>"
    "</objectives>"
    "<constraints numberOfConstraints=\"1\"><con ub=\"14\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"4\">"
    "<start><el mult=\"5\" incr=\"1\">0</el></start><rowIdx><el mult=\"4\">0</el></rowIdx>"
    "<value><el>5</el><el>7</el><el>4</el><el>3</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// 2 x0 + 2 x1 = 1 with x0, x1 integer.
inline const char* const kInfeasibleMip =
    "<ksil><instanceData>"
    "<variables numberOfVariables=\"2\"><var type=\"I\" ub=\"5\" mult=\"2\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef></obj>"
    "</objectives>"
    "<constraints numberOfConstraints=\"1\"><con lb=\"1\" ub=\"1\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"2\">"
    "<start><el>0</el><el>1</el><el>2</el></start><rowIdx><el mult=\"2\">0</el></rowIdx>"
    "<value><el mult=\"2\">2</el></value>"
    "</linearConstraintCoefficients></instanceData></ksil>";

// An option document whose optimization section holds the given solver options
// (each a whole <solverOption .../> element) and variables section.
inline std::string optionDocument(const std::vector<std::string>& solverOptions, const std::string& variables = "",
                                  int numberOfVariables = 3) {
    std::string text = "<ksol><optimization numberOfVariables=\"" + std::to_string(numberOfVariables) + "\">";
    if (!variables.empty()) text += "<variables>" + variables + "</variables>";
    if (!solverOptions.empty()) {
        text += "<solverOptions numberOfSolverOptions=\"" + std::to_string(solverOptions.size()) + "\">";
        for (const std::string& option : solverOptions) text += option;
        text += "</solverOptions>";
    }
    return text + "</optimization></ksol>";
}

inline std::string solverOption(const std::string& solver, const std::string& name, const std::string& value,
                                const std::string& type = "") {
    std::string text = "<solverOption name=\"" + name + "\" solver=\"" + solver + "\"";
    if (!value.empty()) text += " value=\"" + value + "\"";
    if (!type.empty()) text += " type=\"" + type + "\"";
    return text + "/>";
}

// One adapter run through the driver's protocol; error is the message of the
// ErrorClass that ended it, empty after a normal end.
struct QuillonRun {
    std::unique_ptr<QuillonSolver> solver = std::make_unique<QuillonSolver>();
    std::string error;
};

enum class RunUpTo { build, options, solve };

inline std::unique_ptr<QuillonRun> runQuillon(const std::string& solverName, const std::string& ksil,
                                              const std::string& ksol = "", RunUpTo last = RunUpTo::solve) {
    auto run = std::make_unique<QuillonRun>();
    QuillonSolver& solver = *run->solver;
    solver.m_sSolverName = solverName;
    solver.m_sKsil = ksil;
    solver.m_sKsol = ksol;
    try {
        solver.buildSolverInstance();
        if (last != RunUpTo::build) solver.setSolverOptions();
        if (last == RunUpTo::solve) solver.solve();
    } catch (const ErrorClass& e) {
        run->error = e.m_sErrorMessage;
    }
    if (!solver.m_sKsrl.empty()) {
        EXPECT_WELL_FORMED_XML(solver.m_sKsrl);
    }
    return run;
}

// The general message of an error result, after checking that the thrown text
// is the document the adapter kept and that its status is "error".
inline std::string errorResultMessage(const QuillonRun& run) {
    const QuillonSolver& solver = *run.solver;
    EXPECT_EQ(run.error, solver.m_sKsrl);
    if (solver.m_result == nullptr || solver.m_result->general == nullptr) return "<no result>";
    const GeneralResult& general = *solver.m_result->general;
    EXPECT_NE(general.generalStatus, nullptr);
    if (general.generalStatus != nullptr) {
        EXPECT_EQ(general.generalStatus->type, "error");
    }
    return general.message;
}

inline const OptimizationSolution* firstSolution(const KsResult* result) {
    if (result == nullptr || result->optimization == nullptr || result->optimization->numberOfSolutions < 1) {
        return nullptr;
    }
    return result->optimization->solution[0];
}

inline std::vector<double> valuesOf(const IndexValueList* list) {
    std::vector<double> values;
    if (list == nullptr) return values;
    for (int k = 0; k < list->numberOfEntries; ++k) values.push_back(list->entries[k]->value);
    return values;
}

inline std::vector<int> indexesOf(const IntVector* list) {
    if (list == nullptr) return {};
    return std::vector<int>(list->el, list->el + list->numberOfEl);
}

// Index lists of one component's basis: basic, atLower, atUpper, isFree.
struct BasisLists {
    std::vector<int> basic, atLower, atUpper, isFree;
    bool operator==(const BasisLists& other) const {
        return basic == other.basic && atLower == other.atLower && atUpper == other.atUpper &&
               isFree == other.isFree;
    }
};

inline BasisLists basisListsOf(const BasisStatus* status) {
    if (status == nullptr) return {};
    return {indexesOf(status->basic), indexesOf(status->atLower), indexesOf(status->atUpper),
            indexesOf(status->isFree)};
}

inline void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                       double tolerance = 1e-7) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << "entry " << k;
}

inline double objectiveOf(const OptimizationSolution& solution) {
    const std::vector<double> values = solution.objectives != nullptr ? valuesOf(solution.objectives->values)
                                                                      : std::vector<double>();
    EXPECT_EQ(values.size(), 1u);
    return values.empty() ? NAN : values[0];
}

// The first solution of a result, after checking its status; null when a part is missing.
inline const OptimizationSolution* solutionWithStatus(const KsResult* result, const std::string& type,
                                                      const std::string& description) {
    const OptimizationSolution* solution = firstSolution(result);
    EXPECT_NE(solution, nullptr);
    if (solution == nullptr) return nullptr;
    EXPECT_NE(solution->status, nullptr);
    if (solution->status == nullptr) return nullptr;
    EXPECT_EQ(solution->status->type, type);
    EXPECT_EQ(solution->status->description, description);
    return solution;
}

// The objective value, unless the case gives NaN for "not compared".
inline void expectObjective(const OptimizationSolution& solution, double objective, double tolerance) {
    if (!std::isnan(objective)) {
        EXPECT_NEAR(objectiveOf(solution), objective, tolerance);
    }
}

inline std::vector<std::string> reducedCostsOf(const OptimizationSolution& solution) {
    std::vector<std::string> texts;
    if (solution.variables == nullptr || solution.variables->numberOfOtherVariableResults != 1) return texts;
    const OtherComponentResult& other = *solution.variables->other[0];
    EXPECT_EQ(other.name, "reduced costs");
    EXPECT_EQ(other.value, "");
    EXPECT_EQ(other.description, "the variable reduced costs");
    for (int k = 0; k < other.numberOfVar; ++k) {
        EXPECT_EQ(other.var[k]->idx, k);
        texts.push_back(other.var[k]->value);
    }
    return texts;
}

}  // namespace kstest

#endif
