#ifndef KS_TEST_BONMINRUN_H
#define KS_TEST_BONMINRUN_H

// Small mixed-integer nonlinear models as KsiL text and the calls that run the
// Bonmin adapter on them, in a working directory of their own.

#include "BonminSolver.h"
#include "ErrorClass.h"
#include "KsResult.h"
#include "AdapterRun.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kstest {

// (x0 - 1.3)^2 + (x1 - 2.7)^2 as a tree.
inline const char* const kDistanceTree =
    "<sum><square><minus><variable idx=\"0\"/><number value=\"1.3\"/></minus></square>"
    "<square><minus><variable idx=\"1\"/><number value=\"2.7\"/></minus></square></sum>";

// min (or max the negation of) (x0 - 1.3)^2 + (x1 - 2.7)^2, x1 integer in [0, 10], with the row
// x0 + x1 <= 3.5 (optimum (1.3, 2), 0.49) or x0^2 + x1 <= 3.5 (optimum (0.7071, 3), 0.441522).
inline std::string distanceProblem(bool squaredRow, bool maximise = false) {
    const std::string objective = maximise ? std::string("<negate>") + kDistanceTree + "</negate>" : kDistanceTree;
    std::string text =
        "<ksil><instanceHeader><name>distance</name></instanceHeader><instanceData>"
        "<variables numberOfVariables=\"2\"><var name=\"x0\"/><var name=\"x1\" type=\"I\" ub=\"10\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"" + std::string(maximise ? "max" : "min") +
        "\" numberOfObjCoef=\"0\"/></objectives>"
        "<constraints numberOfConstraints=\"1\"><con ub=\"3.5\"/></constraints>";
    if (squaredRow) {
        text += "<linearConstraintCoefficients numberOfValues=\"1\">"
                "<start><el>0</el><el>0</el><el>1</el></start><rowIdx><el>0</el></rowIdx><value><el>1</el></value>"
                "</linearConstraintCoefficients>";
    } else {
        text += "<linearConstraintCoefficients numberOfValues=\"2\">"
                "<start><el>0</el><el>1</el><el>2</el></start><rowIdx><el>0</el><el>0</el></rowIdx>"
                "<value><el>1</el><el>1</el></value></linearConstraintCoefficients>";
    }
    const int trees = squaredRow ? 2 : 1;
    text += "<nonlinearExpressions numberOfNonlinearExpressions=\"" + std::to_string(trees) + "\"><nl idx=\"-1\">" +
            objective + "</nl>";
    if (squaredRow) text += "<nl idx=\"0\"><square><variable idx=\"0\"/></square></nl>";
    return text + "</nonlinearExpressions></instanceData></ksil>";
}

// A one-variable instance whose only variable has the given type letter.
inline std::string oneVariableProblem(const std::string& type) {
    return "<ksil><instanceData><variables numberOfVariables=\"1\"><var type=\"" + type + "\" ub=\"3\"/></variables>"
           "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
           "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><square><variable idx=\"0\"/>"
           "</square></nl></nonlinearExpressions></instanceData></ksil>";
}

using BonminRun = AdapterRun<BonminSolver>;

inline std::unique_ptr<BonminRun> runBonmin(const std::string& ksil, const std::string& ksol = "") {
    return runAdapter<BonminSolver>(ksil, ksol);
}

// Runs the tests in a fresh folder, so that no options file of the source tree
// or of an earlier test is around; removed afterwards.
class BonminTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ks_bonmin_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

}  // namespace kstest

#endif
