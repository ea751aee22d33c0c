/*
 * Checks how a solver name leads to a solver and what a caller gets back from running it.
 * chooseSolver maps a name to an adapter or a refusal, defaultSolverName picks a name from the
 * kind of problem, and buildSolver does the whole run on an instance and either returns a result
 * document or throws. The failures come in two forms, a plain sentence or a complete error
 * document, and the tests keep them apart.
 */
#include "KsBuildSolver.h"
#include "KsiLReader.h"
#include "ResultText.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


TEST(KsBuildSolver, TheFirstTextTheNameContainsDecides) {
    // The name is searched for known texts, and one that contains none of them, even an empty one,
    // falls back to cbc. Of two texts the earlier in the table wins, wherever they stand in the
    // name: clp comes before symphony, glpk before bonmin and vol before couenne.
    const struct {
        std::string name;
        std::string adapter;
        std::string backEnd;
        // Empty when the solver can be used. The couenne row has an adapter and a refusal at once,
        // so a caller can't tell from the adapter alone that the choice is usable.
        std::string refusal;
    } cases[] = {
        {"ipopt", "IpoptSolver", "", ""},
        {"ipopt-3", "IpoptSolver", "", ""},
        {"myipopt", "IpoptSolver", "", ""},
        {"lindo", "", "", "the Lindo solver requested is not present"},
        {"clp", "QuillonSolver", "clp", ""},
        {"cplex", "", "", "the Cplex solver requested is not present"},
        {"glpk", "", "", "the GLPK solver requested is not present"},
        {"dylp", "QuillonSolver", "dylp", ""},
        {"symphony", "QuillonSolver", "symphony", ""},
        {"knitro", "", "", "the Knitro solver requested is not present"},
        {"vol", "QuillonSolver", "vol", ""},
        {"bonmin", "BonminSolver", "", ""},
        {"couenne", "CouenneSolver", "", "the Couenne solver requested is not present"},
        {"cbc", "QuillonSolver", "cbc", ""},
        {"xyz", "QuillonSolver", "cbc", ""},
        {"", "QuillonSolver", "cbc", ""},
        // The table's order decides between two texts of one name.
        {"clp-ipopt", "IpoptSolver", "", ""},
        {"symphony-clp", "QuillonSolver", "clp", ""},
        {"bonmin-glpk", "", "", "the GLPK solver requested is not present"},
        {"couenne-vol", "QuillonSolver", "vol", ""},
        // Callers lower-case the name first; the table itself is case-sensitive.
        {"CLP", "QuillonSolver", "cbc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SolverChoice choice = chooseSolver(c.name);
        EXPECT_EQ(choice.adapter, c.adapter);
        EXPECT_EQ(choice.backEndName, c.backEnd);
        EXPECT_EQ(choice.refusal, c.refusal);
    }
}

// The default depends on two properties, integer variables and nonlinear terms. A quadratic term
// alone is enough to leave the linear solvers.
TEST(KsBuildSolver, TheDefaultSolverFollowsTheClassOfTheInstance) {
    const struct {
        const char* fixture;
        const char* name;
    } cases[] = {
        {"data/lp_two_variables.ksil", "clp"},
        {"data/mip_two_integer_variables.ksil", "cbc"},
        {"data/nlp_one_quadratic_term.ksil", "ipopt"},
        {"data/nlp_one_nonlinear_expression.ksil", "ipopt"},
        {"data/minlp_integer_and_quadratic.ksil", "bonmin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The reader stays alive while the instance it returned is in use, and the test does not
        // delete the instance.
        KsiLReader reader;
        EXPECT_EQ(defaultSolverName(reader.readKsiL(kstest::readTextFile(c.fixture))), c.name);
    }
}

TEST(KsBuildSolver, SolvesWithTheChosenAdapterOrFailsWithItsMessage) {
    // A row expects one of three outcomes: success if solverInvoked is set, an error document if
    // errorDocument is true, and otherwise a plain message. Without an instance the outcome
    // depends on the name. With an empty name buildSolver has nothing to choose a default from and
    // fails itself in plain text, while with "clp" the adapter runs and answers with a document.
    const struct {
        std::string name;
        // A null pointer stands for calling buildSolver without an instance.
        const char* fixture;
        // The solver the result names, or the message of the failure.
        std::string solverInvoked;
        // For an error document this is the text of its message element, not the whole exception
        // text.
        std::string message;
        // An adapter's failure carries a whole error result document.
        bool errorDocument;
    } cases[] = {
        {"", "data/lp_two_variables.ksil", "Quillon clp", "", false},
        {"", "data/mip_two_integer_variables.ksil", "Quillon cbc", "", false},
        {"cbc", "data/mip_two_integer_variables.ksil", "Quillon cbc", "", false},
        {"xyz", "data/mip_two_integer_variables.ksil", "Quillon cbc", "", false},
        {"symphony", "data/mip_two_integer_variables.ksil", "Quillon symphony", "", false},
        {"", "data/nlp_one_quadratic_term.ksil", "Quillon Ipopt", "", false},
        {"ipopt", "data/nlp_one_nonlinear_expression.ksil", "Quillon Ipopt", "", false},
        {"ipopt", "data/mip_two_integer_variables.ksil", "",
         "Ipopt FAILED TO SOLVE THE PROBLEM: Ipopt does not solve integer programs -- please try Bonmin or Couenne",
         true},
        {"", "data/minlp_integer_and_quadratic.ksil", "Quillon Bonmin", "", false},
        {"glpk", "data/lp_two_variables.ksil", "", "the GLPK solver requested is not present", false},
        {"", nullptr, "", "there was a NULL instance sent to buildSolver", false},
        {"clp", nullptr, "", "there is no instance", true},
        {"dylp", "data/lp_two_variables.ksil", "Quillon dylp", "", false},
        {"dylp", "data/mip_two_integer_variables.ksil", "", "DyLP cannot do integer programming", true},
    };
    for (const auto& c : cases) {
        // The null check is needed because adding a null character pointer to a std::string is
        // undefined.
        SCOPED_TRACE(c.name + " on " + (c.fixture != nullptr ? c.fixture : "no instance"));
        KsiLReader reader;
        KsInstance* instance = c.fixture != nullptr ? reader.readKsiL(kstest::readTextFile(c.fixture)) : nullptr;
        std::string result;
        // If buildSolver throws, result stays empty and only the message is examined.
        const std::string message = kstest::errorMessageOf([&] { result = buildSolver(c.name, "", instance); });
        if (!c.solverInvoked.empty()) {
            EXPECT_EQ(message, "<no error>");
            EXPECT_WELL_FORMED_XML(result);
            EXPECT_EQ(apptest::elementText(result, "solverInvoked"), c.solverInvoked);
            // Ipopt and Bonmin vouch for a local optimum only.
            EXPECT_EQ(apptest::attributeOf(result, "status", "type"),
                      c.solverInvoked == "Quillon Ipopt" || c.solverInvoked == "Quillon Bonmin" ? "locallyOptimal"
                                                                                                : "optimal");
        } else if (c.errorDocument) {
            EXPECT_WELL_FORMED_XML(message);
            // A document that merely contains the expected text is not enough; its general status
            // must say error too.
            EXPECT_EQ(apptest::attributeOf(message, "generalStatus", "type"), "error");
            EXPECT_EQ(apptest::elementText(message, "message"), c.message);
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

// The options text is broken on purpose. An adapter that never received it would solve the
// instance, and the message would not be an error document.
TEST(KsBuildSolver, HandsTheKsoLTextToTheAdapter) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(kstest::readTextFile("data/lp_two_variables.ksil"));
    const std::string message = kstest::errorMessageOf([&] { buildSolver("clp", "<ksol><general>", instance); });
    EXPECT_WELL_FORMED_XML(message);
    const std::string reason = apptest::elementText(message, "message");
    // The prefix is 47 characters long, including the space after the colon. What follows it is
    // left open and is printed if the check fails.
    EXPECT_EQ(reason.substr(0, 47), "KsoL input is either not valid or well formed: ") << reason;
}

}  // namespace
