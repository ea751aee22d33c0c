/*
 * Builds option trees through the setters of KsOption and reads the nested records back through
 * their pointers. A KsOption starts with null parts and the setters make those they write to, so a
 * test can go from a call straight to a deep field. Refusals show in three ways: a false return, a
 * false return with a line on stdout, or an error whose text kstest::errorMessageOf gives back.
 * Some setters need the optimization part to exist first, and a refused call may leave an empty
 * record behind, so the order of calls matters.
 */
#include "ErrorClass.h"
#include "KsOption.h"
#include "KsOptionKeywords.h"
#include "KsResultKeywords.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(Option, NewRecordsHoldTheirDefaults) {
    const KsOption option;
    EXPECT_EQ(option.optionHeader, nullptr);
    EXPECT_EQ(option.general, nullptr);
    EXPECT_EQ(option.system, nullptr);
    EXPECT_EQ(option.service, nullptr);
    EXPECT_EQ(option.job, nullptr);
    // A null part means that nothing was given for it; readers have to test the pointer before
    // they go deeper.
    EXPECT_EQ(option.optimization, nullptr);

    EXPECT_EQ(ServiceOption().type, "solver");
    EXPECT_EQ(InstanceLocation().locationType, "local");
    EXPECT_EQ(Contact().transportType, "ksp");
    const OptimizationOption optimization;
    // A count of -1 means that it was not set, which keeps 0 free as a real count.
    EXPECT_EQ(optimization.numberOfVariables, -1);
    EXPECT_EQ(optimization.numberOfObjectives, -1);
    EXPECT_EQ(optimization.numberOfConstraints, -1);
    EXPECT_EQ(optimization.variables, nullptr);
    EXPECT_EQ(optimization.solverOptions, nullptr);
    const OtherComponentOption other;
    EXPECT_EQ(other.type, "string");
    EXPECT_EQ(other.var, nullptr);
    EXPECT_EQ(other.enumeration, nullptr);
    const GeneralOption general;
    EXPECT_EQ(general.instanceLocation, nullptr);
    EXPECT_EQ(general.contact, nullptr);
    EXPECT_EQ(general.otherOptions, nullptr);
}

// Setters whose word must come from a keyword list create nothing when it does not.
TEST(Option, TypedSettersRefuseWordsOutsideTheirLists) {
    struct Case {
        const char* what;
        std::function<bool(KsOption&)> set;
        bool accepted;
        // Looks at the option after the call. It has to agree with accepted, so a setter that
        // returns false but has already made its record fails the row.
        std::function<bool(const KsOption&)> created;
    };
    const auto generalMade = [](const KsOption& o) { return o.general != nullptr; };
    const auto systemMade = [](const KsOption& o) { return o.system != nullptr; };
    // Tests job first, since a refused call may leave it null. Only maxTime decides the result: a
    // job part without it still counts as nothing created.
    const auto jobMade = [](const KsOption& o) { return o.job != nullptr && o.job->maxTime != nullptr; };
    const std::vector<Case> cases = {
        {"location HTTP", [](KsOption& o) { return o.setInstanceLocation("x", "HTTP"); }, false, generalMade},
        {"location http", [](KsOption& o) { return o.setInstanceLocation("x", "http"); }, true, generalMade},
        {"transport other", [](KsOption& o) { return o.setContact("a@b", "other"); }, true, generalMade},
        {"transport mail", [](KsOption& o) { return o.setContact("a@b", "mail"); }, false, generalMade},
        {"disk kb", [](KsOption& o) { return o.setMinDiskSpace("kb", "", 5); }, false, systemMade},
        {"disk kilobyte", [](KsOption& o) { return o.setMinDiskSpace("kilobyte", "", 5); }, true, systemMade},
        {"memory bytes", [](KsOption& o) { return o.setMinMemorySize("bytes", "", 5); }, false, systemMade},
        {"speed byte", [](KsOption& o) { return o.setMinCPUSpeed("byte", "", 5); }, false, systemMade},
        {"speed gigaflops", [](KsOption& o) { return o.setMinCPUSpeed("gigaflops", "", 5); }, true, systemMade},
        {"time seconds", [](KsOption& o) { return o.setMaxTime(10, "seconds"); }, false, jobMade},
        {"time second", [](KsOption& o) { return o.setMaxTime(10, "second"); }, true, jobMade},
    };
    for (const Case& c : cases) {
        // A new option for each row, because a record made by an accepted row would otherwise make
        // created true for a later refused one, as with "transport other" before "transport mail".
        KsOption option;
        EXPECT_EQ(c.set(option), c.accepted) << c.what;
        EXPECT_EQ(c.created(option), c.accepted) << c.what;
    }

    KsOption option;
    // ASSERT rather than EXPECT, since the next line follows pointers that exist only if the call
    // succeeded.
    ASSERT_TRUE(option.setInstanceLocation("/data/a.ksil", "local"));
    EXPECT_EQ(option.general->instanceLocation->value, "/data/a.ksil");
    ASSERT_TRUE(option.setMinDiskSpace("kilobyte", "scratch", 5));
    EXPECT_EQ(option.system->minDiskSpace->unit, "kilobyte");
    EXPECT_EQ(option.system->minDiskSpace->description, "scratch");
    EXPECT_EQ(option.system->minDiskSpace->value, 5);
}

// Unlike the typed setters in the table above, setServiceType makes its record even when it
// refuses the word. The type then keeps what it held: the earlier "modeler", or the default
// "solver" in a new record.
TEST(Option, ServiceTypeOutsideTheListIsPrintedAndLeavesTheType) {
    KsOption option;
    EXPECT_TRUE(option.setServiceType("modeler"));
    EXPECT_EQ(option.service->type, "modeler");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(option.setServiceType("solvers"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "service type not recognized.\n");
    EXPECT_EQ(option.service->type, "modeler");

    KsOption fresh;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fresh.setServiceType(""));
    // The text is dropped, but the call is still needed: it ends the capture, and googletest
    // allows one stdout capture at a time.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(fresh.service, nullptr);
    EXPECT_EQ(fresh.service->type, "solver");
}

// The second call replaces the list instead of adding to it: three paths followed by one leave a
// count of 1 with "d" in front.
TEST(Option, JobListsAreReplacedBySecondCalls) {
    KsOption option;
    const std::string first[] = {"a", "b", "c"};
    const std::string second[] = {"d"};
    ASSERT_TRUE(option.setRequiredFiles(3, first));
    ASSERT_TRUE(option.setRequiredFiles(1, second));
    ASSERT_EQ(option.job->requiredFiles->numberOfPaths, 1);
    EXPECT_EQ(option.job->requiredFiles->path[0], "d");

    const bool copies[] = {true, false, true};
    ASSERT_TRUE(option.setPathPairs(PathPairOutputFilesToMove, first, first, copies, 3));
    // With a count of 1 only the first element of each array is used, which gives the pair "d" to
    // "a" with makeCopy true.
    ASSERT_TRUE(option.setPathPairs(PathPairOutputFilesToMove, second, first, copies, 1));
    const PathPairList* pairs = option.job->outputFilesToMove;
    ASSERT_EQ(pairs->numberOfPathPairs, 1);
    EXPECT_EQ(pairs->pathPair[0]->from, "d");
    EXPECT_EQ(pairs->pathPair[0]->to, "a");
    EXPECT_TRUE(pairs->pathPair[0]->makeCopy);

    EXPECT_FALSE(option.setPathPairs(PathPairInputFilesToMove, first, first, copies, -1));
    // A negative count is refused with false, but a target the setter does not know raises an
    // error, so callers have to handle both.
    EXPECT_EQ(kstest::errorMessageOf([&] { option.setPathPairs(5, first, first, copies, 1); }),
              "target object not implemented in setPathPairs");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(option.setProcessesToKill(-2, first));
    EXPECT_FALSE(option.setOtherJobOption("", "1", "none"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "length of process array cannot be negative.\nthe name of an option cannot be empty.\n");
    // The refused calls still made their records. The count stays 0 and does not take over the -2
    // that was passed.
    EXPECT_EQ(option.job->processesToKill->numberOfProcesses, 0);
    ASSERT_NE(option.job->otherOptions, nullptr);
    EXPECT_EQ(option.job->otherOptions->numberOfEntries, 0);
}

// Works on the lists themselves, without a KsOption. Here a second fill is refused even when its
// content is the same, whereas the KsOption setters for required files and path pairs replace.
TEST(Option, StringListsAreFilledOnce) {
    JobIDList ids;
    const std::string one[] = {"j1"};
    EXPECT_TRUE(ids.setJobIDs(1, one));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ids.setJobIDs(1, one));
    PathList paths;
    // The negative count is turned down before an array is made, so path is still null at the end.
    EXPECT_FALSE(paths.setPaths(-1, one));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "jobID array previously used.\nlength of path array cannot be negative.\n");
    EXPECT_EQ(ids.numberOfJobIDs, 1);
    EXPECT_EQ(paths.path, nullptr);
}

TEST(Option, InitialValueListsAreSetOnce) {
    KsOption option;
    // A count of 0 needs no arrays and still makes the list. That empty list counts as set, which
    // is why the two real values further down are refused.
    EXPECT_TRUE(option.setInitialVariableValues(0, nullptr, nullptr));
    ASSERT_NE(option.optimization->variables->initialVariableValues, nullptr);
    EXPECT_EQ(option.optimization->variables->initialVariableValues->numberOfEntries, 0);
    const int idx[] = {0, 1};
    const double value[] = {1.5, -2};
    EXPECT_FALSE(option.setInitialVariableValues(2, idx, value));

    // A refused list stays attached, so the list cannot be set afterwards either.
    EXPECT_FALSE(option.setInitialDualValues(-1, idx, value, value));
    EXPECT_FALSE(option.setInitialDualValues(2, idx, value, value));

    const int objectives[] = {-1};
    // Lower and upper bounds come from separate arrays; value + 1 makes the upper one start at the
    // second element. Entry 0 therefore gets 1.5 and -2, stored as given.
    ASSERT_TRUE(option.setInitialObjectiveBounds(1, objectives, value, value + 1));
    const IndexBounds* bounds = option.optimization->objectives->initialObjectiveBounds->entries[0];
    EXPECT_EQ(bounds->idx, -1);
    EXPECT_EQ(bounds->lbValue, 1.5);
    EXPECT_EQ(bounds->ubValue, -2);
    // Setting initial values does not touch the counts: the number of variables is still unset.
    EXPECT_EQ(option.optimization->numberOfVariables, -1);
}

// Objectives are numbered downwards from -1, variables and constraints upwards from 0. The same
// index is thus right for one component and refused for another.
TEST(Option, BasisStatusIndexesFollowTheComponentSign) {
    const int zero[] = {0};
    const int minusOne[] = {-1};
    KsOption none;
    // Index 0 is fine for a variable; what is lacking is the optimization part. The setter refuses
    // and does not make that part itself.
    EXPECT_FALSE(none.setInitBasisStatus(ProblemComponentVariables, BasisStatusBasic, zero, 1));
    EXPECT_EQ(none.optimization, nullptr);

    KsOption option;
    // Makes the optimization part. This one count is enough for the objective and constraint calls
    // below, although their own counts stay unset.
    option.setNumberOfVariables(2);
    EXPECT_FALSE(option.setInitBasisStatus(ProblemComponentObjectives, BasisStatusBasic, zero, 1));
    EXPECT_TRUE(option.setInitBasisStatus(ProblemComponentObjectives, BasisStatusBasic, minusOne, 1));
    EXPECT_EQ(option.optimization->objectives->initialBasisStatus->basic->el[0], -1);
    EXPECT_FALSE(option.setInitBasisStatus(ProblemComponentConstraints, BasisStatusAtUpper, minusOne, 1));
    EXPECT_TRUE(option.setInitBasisStatus(ProblemComponentConstraints, BasisStatusAtUpper, zero, 1));
    EXPECT_EQ(kstest::errorMessageOf([&] { option.setInitBasisStatus(4, BasisStatusBasic, zero, 1); }),
              "target object not implemented in setInitBasisStatus");
    // The component is known here but the status 7 is not, so the error comes from the deeper
    // setIntVector and names the status instead of the target.
    EXPECT_EQ(kstest::errorMessageOf([&] { option.setInitBasisStatus(ProblemComponentVariables, 7, zero, 1); }),
              "Unknown basis status encountered in BasisStatus::setIntVector");
}

TEST(Option, OtherComponentOptionsFillTheRecordsTheirCountMade) {
    KsOption option;
    // Refused because no objective count has been given yet; the same setter succeeds once
    // setNumberOfObjectives has run.
    EXPECT_FALSE(option.setNumberOfOtherObjectiveOptions(1));
    option.setNumberOfObjectives(2);
    ASSERT_TRUE(option.setNumberOfOtherObjectiveOptions(2));
    // Positions run from 0, so 2 is past the end of the two records.
    EXPECT_FALSE(option.setOtherObjectiveOption(2, 1, 0, "n", "v", "s", "c", "t", "d"));
    // Fills record 1 and makes room in it for two objectives and one enumeration. The calls below
    // can only fill these places, not add new ones.
    ASSERT_TRUE(option.setOtherObjectiveOption(1, 2, 1, "n", "v", "s", "c", "t", "d"));
    const OtherComponentOption* other = option.optimization->objectives->other[1];
    ASSERT_EQ(other->numberOfVar, 2);
    // The place has not been filled yet: -1 is what a new record holds, although it is also the
    // index of the first objective.
    EXPECT_EQ(other->var[0]->idx, -1);
    EXPECT_EQ(other->solver, "s");
    EXPECT_EQ(other->type, "t");

    // Refused for the index: 0 is not an objective. The next call has a good index, but its
    // position 2 is past the two places.
    EXPECT_FALSE(option.setOtherObjectiveOptionObj(1, 0, 0, "x", "", ""));
    EXPECT_FALSE(option.setOtherObjectiveOptionObj(1, 2, -1, "x", "", ""));
    EXPECT_TRUE(option.setOtherObjectiveOptionObj(1, 1, -2, "x", "0", "1"));
    EXPECT_EQ(other->var[1]->idx, -2);
    EXPECT_EQ(other->var[1]->ubValue, "1");

    const int good[] = {-1, -2};
    const int bad[] = {-1, 0};
    // One wrong index, the 0 in bad, is enough to refuse the whole enumeration. The two calls
    // after it pass good indexes and fail on position: record 1 has one enumeration, and record 0
    // was never given any.
    EXPECT_FALSE(option.setOtherOptionEnumeration(ProblemComponentObjectives, 1, 0, 2, "v", "d", bad));
    EXPECT_FALSE(option.setOtherOptionEnumeration(ProblemComponentObjectives, 1, 1, 2, "v", "d", good));
    EXPECT_FALSE(option.setOtherOptionEnumeration(ProblemComponentObjectives, 0, 0, 2, "v", "d", good));
    EXPECT_TRUE(option.setOtherOptionEnumeration(ProblemComponentObjectives, 1, 0, 2, "v", "d", good));
    EXPECT_EQ(other->enumeration[0]->el[1], -2);
    EXPECT_EQ(kstest::errorMessageOf([&] { option.setOtherOptionEnumeration(0, 1, 0, 2, "v", "d", good); }),
              "target object not implemented in setOtherOptionEnumeration");

    // A second count replaces the records of the first.
    ASSERT_TRUE(option.setNumberOfOtherObjectiveOptions(1));
    // Read through option again, because the pointer other was taken before the records were
    // replaced.
    EXPECT_EQ(option.optimization->objectives->other[0]->numberOfVar, 0);
}

TEST(Option, SOSWeightsAreAppended) {
    KsOption option;
    const int idx[] = {1, 4};
    const double weight[] = {1.0, 2.5};
    EXPECT_TRUE(option.addSOSVariableBranchingWeights(0, 2, 1.0, idx, weight));
    // Both arrays are passed from their second element on, so this set holds variable 4 with
    // weight 2.5. Its SOS index 3 is stored as data; its place in the list is 1, the order of the
    // calls.
    EXPECT_TRUE(option.addSOSVariableBranchingWeights(3, 1, 0.5, idx + 1, weight + 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(option.addSOSVariableBranchingWeights(-1, 1, 1.0, idx, weight));
    EXPECT_FALSE(option.addSOSVariableBranchingWeights(1, -1, 1.0, idx, weight));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "the index of the SOS cannot be negative.\nthe number of variables in the SOS cannot be negative.\n");
    const SOSWeightsList* list = option.optimization->variables->sosVariableBranchingWeights;
    // The two refused calls added nothing.
    ASSERT_EQ(list->numberOfSOS, 2);
    EXPECT_EQ(list->sos[0]->var[1]->value, 2.5);
    EXPECT_EQ(list->sos[1]->sosIdx, 3);
    EXPECT_EQ(list->sos[1]->var[0]->idx, 4);
    EXPECT_EQ(list->sos[1]->groupWeight, 0.5);
}

TEST(Option, SolverOptionsAreCountedOnceAndFilledByPosition) {
    KsOption option;
    EXPECT_FALSE(option.setNumberOfSolverOptions(3));
    // Even a count of 0 makes the optimization part, and that is what the refused call before it
    // lacked.
    option.setNumberOfConstraints(0);
    ASSERT_TRUE(option.setNumberOfSolverOptions(3));
    // The number of solver options can be set once. This differs from the other objective options,
    // where a second count replaces the records.
    EXPECT_FALSE(option.setNumberOfSolverOptions(3));
    const std::string items[] = {"a", "b"};
    EXPECT_TRUE(option.setSolverOptionContent(0, 0, "max_iter", "100", "ipopt", "", "integer", "", nullptr));
    // The second argument is the length of the item array; options without items pass 0 and a null
    // array.
    EXPECT_TRUE(option.setSolverOptionContent(1, 2, "cuts", "", "cbc", "", "", "", items));
    EXPECT_TRUE(option.setSolverOptionContent(2, 0, "tol", "1e-8", "ipopt", "", "numeric", "", nullptr));
    // Position 3 is past the records 0 to 2. The next call announces one item but passes no array,
    // for a position that is already filled.
    EXPECT_FALSE(option.setSolverOptionContent(3, 0, "x", "", "", "", "", "", nullptr));
    EXPECT_FALSE(option.setSolverOptionContent(0, 1, "x", "", "", "", "", "", nullptr));

    EXPECT_EQ(option.getNumberOfSolverOptions(), 3);
    // Picks the options whose solver name matches exactly, case included, and keeps their order:
    // positions 0 and 2 become entries 0 and 1. A name without a match gives an empty vector, not
    // an error.
    const std::vector<SolverOption*> ipopt = option.getSolverOptions("ipopt");
    ASSERT_EQ(ipopt.size(), 2u);
    EXPECT_EQ(ipopt[0]->name, "max_iter");
    EXPECT_EQ(ipopt[1]->name, "tol");
    EXPECT_TRUE(option.getSolverOptions("Ipopt").empty());
    EXPECT_EQ(option.getSolverOptions("cbc")[0]->item[1], "b");
}

// Getters of a count answer -1 when a part is absent, while getters of the data raise an error
// that names the outermost missing part. The test adds one level at a time to move that error
// inwards.
TEST(Option, GettersOnAbsentParts) {
    KsOption option;
    EXPECT_EQ(option.getNumberOfSolverOptions(), -1);
    EXPECT_EQ(option.getNumberOfInitialVariableValues(), -1);
    EXPECT_EQ(kstest::errorMessageOf([&] { option.getSolverOptions("ipopt"); }),
              "<optimization> object must be defined before getting the data");
    EXPECT_EQ(kstest::errorMessageOf([&] { option.getInitialVariableValues(); }),
              "<optimization> object must be defined before getting the data");
    // Makes the optimization part but neither the variables nor the solver options below it, so
    // both messages move one level down.
    option.setNumberOfVariables(2);
    EXPECT_EQ(kstest::errorMessageOf([&] { option.getSolverOptions("ipopt"); }),
              "<solverOptions> object must be defined before getting the data");
    EXPECT_EQ(kstest::errorMessageOf([&] { option.getInitialVariableValues(); }),
              "<variables> object must be defined before getting the data");
    // A count of 0 is enough to make the variables part, which leaves the initial values as the
    // next missing level.
    option.setNumberOfOtherVariableOptions(0);
    EXPECT_EQ(kstest::errorMessageOf([&] { option.getInitialVariableValues(); }),
              "<initialVariableValues> object must be defined before getting the data");

    const int idx[] = {1};
    const double value[] = {DBL_MAX};
    ASSERT_TRUE(option.setInitialVariableValues(1, idx, value));
    EXPECT_EQ(option.getNumberOfInitialVariableValues(), 1);
    // The largest double comes back exactly, neither clipped nor taken as a mark for a missing
    // value.
    EXPECT_EQ(option.getInitialVariableValues()[0]->value, DBL_MAX);
}

}  // namespace
