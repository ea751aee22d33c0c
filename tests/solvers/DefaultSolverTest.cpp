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

// A NaN or misplaced infinity in the model's numbers is refused with a
// message that names it; the libraries took a NaN bound for none, answered
// NaN or a point outside the bounds, or stopped the program.
class ModelNumbers : public kstest::BonminTest {};

TEST_F(ModelNumbers, EveryAdapterRefusesOneThatIsNotANumberOrInfiniteByName) {
    struct Case {
        std::string Numbers::*field;
        const char* text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {&Numbers::l0, "NaN", "the lower bound of variable 0 is not a number"},
        {&Numbers::l0, "INF", "the lower bound of variable 0 is INF"},
        {&Numbers::r, "NaN", "the upper bound of constraint 0 is not a number"},
        {&Numbers::c0, "NaN", "the objective coefficient of variable 0 is not a number"},
        {&Numbers::c0, "INF", "the objective coefficient of variable 0 is infinite"},
        {&Numbers::k, "NaN", "the objective constant is not a number"},
        {&Numbers::k, "-INF", "the objective constant is infinite"},
        {&Numbers::a1, "NaN", "a constraint coefficient of variable 1 is not a number"},
        {&Numbers::a1, "INF", "a constraint coefficient of variable 1 is infinite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Numbers numbers;
        numbers.*c.field = c.text;
        const std::string ksil = model(numbers);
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

// Crossed bounds of a variable leave no point to choose: Bonmin answered one
// outside them as locally optimal, Ipopt ended in an exception without a word.
TEST_F(ModelNumbers, TheNonlinearAdaptersRefuseCrossedVariableBounds) {
    // min (x0 - 3.3)^2 over x0 in [2, 1].
    const std::string ksil =
        "<ksil><instanceData><variables numberOfVariables=\"1\"><var lb=\"2\" ub=\"1\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><square><minus><variable idx=\"0\"/>"
        "<number value=\"3.3\"/></minus></square></nl></nonlinearExpressions></instanceData></ksil>";
    const char* const message = "the lower bound of variable 0 is above its upper bound";
    const auto ipopt = kstest::runIpopt(ksil);
    EXPECT_EQ(ipopt->error, ipopt->solver->m_sKsrl);
    EXPECT_EQ(generalMessage(ipopt->solver->m_result), message);
    const auto bonmin = kstest::runBonmin(ksil);
    EXPECT_EQ(bonmin->error, bonmin->solver->m_sKsrl);
    EXPECT_EQ(generalMessage(bonmin->solver->m_result), message);
}

}  // namespace
