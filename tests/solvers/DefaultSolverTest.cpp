// What every adapter refuses before its library sees it.
#include "BonminRun.h"
#include "IpoptRun.h"
#include "QuillonRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// min c0 x0 + c1 x1 + k s.t. a0 x0 + a1 x1 <= r, x in [l0, 3] x [0, 4]; each
// number as text, so that any of them can be "NaN".
struct Numbers {
    std::string l0 = "0", c0 = "1", k = "0", a1 = "1", r = "5";
};

std::string model(const Numbers& v) {
    return "<ksil><instanceData><variables numberOfVariables=\"2\"><var lb=\"" + v.l0 +
           "\" ub=\"3\"/><var ub=\"4\"/></variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" "
           "constant=\"" + v.k + "\" numberOfObjCoef=\"2\"><coef idx=\"0\">" + v.c0 +
           "</coef><coef idx=\"1\">1</coef></obj></objectives><constraints numberOfConstraints=\"1\"><con ub=\"" +
           v.r + "\"/></constraints><linearConstraintCoefficients numberOfValues=\"2\"><start><el>0</el><el>1</el>"
           "<el>2</el></start><rowIdx><el>0</el><el>0</el></rowIdx><value><el>1</el><el>" + v.a1 +
           "</el></value></linearConstraintCoefficients></instanceData></ksil>";
}

std::string generalMessage(const KsResult* result) {
    return result != nullptr && result->general != nullptr ? result->general->message : "<no result>";
}

// A NaN in the model's numbers is refused with a message that names it; the
// libraries took it for a missing bound, answered NaN as locally optimal, or
// stopped the program.
class NotANumber : public kstest::BonminTest {};

TEST_F(NotANumber, EveryAdapterRefusesItByName) {
    struct Case {
        Numbers numbers;
        std::string message;
    };
    std::vector<Case> cases(5);
    cases[0].numbers.l0 = "NaN";
    cases[0].message = "the lower bound of variable 0 is not a number";
    cases[1].numbers.r = "NaN";
    cases[1].message = "the upper bound of constraint 0 is not a number";
    cases[2].numbers.c0 = "NaN";
    cases[2].message = "the objective coefficient of variable 0 is not a number";
    cases[3].numbers.k = "NaN";
    cases[3].message = "the objective constant is not a number";
    cases[4].numbers.a1 = "NaN";
    cases[4].message = "a constraint coefficient of variable 1 is not a number";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string ksil = model(c.numbers);
        for (const char* backEnd : {"clp", "dylp", "vol"}) {
            SCOPED_TRACE(backEnd);
            const auto run = kstest::runQuillon(backEnd, ksil);
            EXPECT_EQ(kstest::errorResultMessage(*run), c.message);
        }
        const auto ipopt = kstest::runIpopt(ksil);
        EXPECT_EQ(ipopt->error, ipopt->solver->m_sKsrl);
        EXPECT_EQ(generalMessage(ipopt->solver->m_result), c.message);
        const auto bonmin = kstest::runBonmin(ksil);
        EXPECT_EQ(bonmin->error, bonmin->solver->m_sKsrl);
        EXPECT_EQ(generalMessage(bonmin->solver->m_result), c.message);
    }
    // The same model with numbers throughout is solved.
    const auto run = kstest::runQuillon("dylp", model(Numbers()));
    EXPECT_EQ(run->error, "");
}

}  // namespace
