#ifndef KS_TEST_IPOPTRUN_H
#define KS_TEST_IPOPTRUN_H

// Nonlinear models as KsiL text, and the calls that run the Ipopt adapter on
// them in a working directory of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "ErrorClass.h"
#include "IpoptSolver.h"
#include "KsResult.h"
#include "QuillonRun.h"
#include "AdapterRun.h"
#include "XmlCheck.h"

namespace kstest {

// Hock and Schittkowski's problem 71: min x0 x3 (x0 + x1 + x2) + x2 s.t.
// x0 x1 x2 x3 >= 25, x0^2 + x1^2 + x2^2 + x3^2 = 40, 1 <= x <= 5; the product
// and the objective as trees, the sum of squares as quadratic terms.
// Optimum 17.0140172892 at (1, 4.7429996, 3.8211500, 1.3794082). As a
// maximisation the objective is negated; without objective only the
// constraints remain.
enum class Hs071 { minimise, maximise, noObjective };

inline std::string hs071(Hs071 form) {
    const std::string product =
        "<product><variable idx=\"0\"/><variable idx=\"3\"/>"
        "<sum><variable idx=\"0\"/><variable idx=\"1\"/><variable idx=\"2\"/></sum></product>";
    std::string objective;
    std::string objectiveTree;
    if (form == Hs071::minimise) {
        objective = "<obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"2\">1</coef></obj>";
        objectiveTree = "<nl idx=\"-1\">" + product + "</nl>";
    } else if (form == Hs071::maximise) {
        objective = "<obj maxOrMin=\"max\" numberOfObjCoef=\"1\"><coef idx=\"2\">-1</coef></obj>";
        objectiveTree = "<nl idx=\"-1\"><negate>" + product + "</negate></nl>";
    }
    const std::string trees = std::to_string(objectiveTree.empty() ? 1 : 2);
    return "<ksil><instanceHeader><name>hs071</name></instanceHeader><instanceData>"
           "<variables numberOfVariables=\"4\"><var lb=\"1\" ub=\"5\" mult=\"4\"/></variables>" +
           (objective.empty() ? "" : "<objectives numberOfObjectives=\"1\">" + objective + "</objectives>") +
           "<constraints numberOfConstraints=\"2\"><con lb=\"25\"/><con lb=\"40\" ub=\"40\"/></constraints>"
           "<quadraticCoefficients numberOfQuadraticTerms=\"4\">"
           "<qTerm idx=\"1\" idxOne=\"0\" idxTwo=\"0\" coef=\"1\"/><qTerm idx=\"1\" idxOne=\"1\" idxTwo=\"1\" "
           "coef=\"1\"/>"
           "<qTerm idx=\"1\" idxOne=\"2\" idxTwo=\"2\" coef=\"1\"/><qTerm idx=\"1\" idxOne=\"3\" idxTwo=\"3\" "
           "coef=\"1\"/>"
           "</quadraticCoefficients>"
           "<nonlinearExpressions numberOfNonlinearExpressions=\"" +
           trees + "\">" + objectiveTree +
           "<nl idx=\"0\"><product><variable idx=\"0\"/><variable idx=\"1\"/><variable idx=\"2\"/>"
           "<variable idx=\"3\"/></product></nl>"
           "</nonlinearExpressions></instanceData></ksil>";
}

// max -(x - 2)^2 - (y - 1)^2 + 10 on [-10, 10]^2: 10 at (2, 1).
inline const char* const kConcaveMax =
    "<ksil><instanceData>"
    "<variables numberOfVariables=\"2\"><var lb=\"-10\" ub=\"10\" mult=\"2\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" constant=\"10\" numberOfObjCoef=\"0\"/></objectives>"
    "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><negate><plus>"
    "<square><minus><variable idx=\"0\"/><number value=\"2\"/></minus></square>"
    "<square><minus><variable idx=\"1\"/><number value=\"1\"/></minus></square>"
    "</plus></negate></nl></nonlinearExpressions></instanceData></ksil>";

// A working directory made for the test and removed after it, so that an
// ipopt.opt elsewhere is never read.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() {
        char previous[PATH_MAX];
        if (getcwd(previous, sizeof previous) != nullptr) m_previous = previous;
        char pattern[] = "/tmp/ks_ipopt_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_path = pattern;
        EXPECT_FALSE(m_path.empty());
        EXPECT_EQ(chdir(m_path.c_str()), 0);
    }
    ~TemporaryWorkingDirectory() {
        std::remove((m_path + "/ipopt.opt").c_str());
        if (!m_previous.empty()) {
            EXPECT_EQ(chdir(m_previous.c_str()), 0);
        }
        rmdir(m_path.c_str());
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(m_path + "/" + name) << text;
    }

private:
    std::string m_previous;
    std::string m_path;
};

using IpoptRun = AdapterRun<IpoptSolver>;

inline std::unique_ptr<IpoptRun> runIpopt(const std::string& ksil, const std::string& ksol = "") {
    return runAdapter<IpoptSolver>(ksil, ksol);
}

}  // namespace kstest

#endif
