/*
 * Builds results through their setters and checks which records a call creates, what a refused
 * call leaves behind and what a repeated call replaces. The usual path sets the dimensions, then
 * the number of solutions, then values, statuses and basis lists by solution index; the tests
 * follow it and also break its order. Refusals come back as false, while an unknown time unit,
 * basis status or problem component is thrown as ErrorClass. Many tests run a table of cases
 * through one loop with a fresh result for each case, so no state carries over between cases.
 */
#include "ErrorClass.h"
#include "KsResult.h"
#include "KsNumberText.h"
#include "KsResultKeywords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A result with the dimensions set and n empty solutions, as the adapters prepare it.
void prepare(KsResult& r, int variables, int objectives, int constraints, int solutions) {
    // A failing ASSERT returns only from this helper, not from the test that called it, and it
    // needs the helper to return void.
    ASSERT_TRUE(r.setVariableNumber(variables));
    ASSERT_TRUE(r.setObjectiveNumber(objectives));
    ASSERT_TRUE(r.setConstraintNumber(constraints));
    ASSERT_TRUE(r.setSolutionNumber(solutions));
}

// Flattens a list into pairs so that a whole list can be compared in one expectation. A null list
// and an empty one both give an empty vector, and null entries are left out, so a test that cares
// about the difference has to check the pointer or numberOfEntries itself.
std::vector<std::pair<int, double>> entriesOf(const IndexValueList* list) {
    std::vector<std::pair<int, double>> out;
    if (list == nullptr) return out;
    for (int k = 0; k < list->numberOfEntries; ++k) {
        if (list->entries[k] != nullptr) out.emplace_back(list->entries[k]->idx, list->entries[k]->value);
    }
    return out;
}

using Entries = std::vector<std::pair<int, double>>;

TEST(ResultModel, DefaultsAfterConstruction) {
    // The sections start as null and appear when a setter needs them, so a reader has to test each
    // one before use. The dimensions start at -1, which keeps "not set" apart from a real
    // dimension of 0.
    KsResult r;
    EXPECT_EQ(r.resultHeader, nullptr);
    EXPECT_EQ(r.general, nullptr);
    EXPECT_EQ(r.system, nullptr);
    EXPECT_EQ(r.service, nullptr);
    EXPECT_EQ(r.job, nullptr);
    EXPECT_EQ(r.optimization, nullptr);
    EXPECT_EQ(r.m_iVariableNumber, -1);
    EXPECT_EQ(r.m_iObjectiveNumber, -1);
    EXPECT_EQ(r.m_iConstraintNumber, -1);

    const JobResult job;
    EXPECT_EQ(job.status, "finished");
    for (const std::string* stamp : {&job.submitTime, &job.scheduledStartTime, &job.actualStartTime, &job.endTime})
        EXPECT_EQ(*stamp, "1970-01-01T00:00:00-00:00");
    const TimeMeasurement time;
    EXPECT_EQ(time.type, "elapsedTime");
    EXPECT_EQ(time.category, "total");
    EXPECT_EQ(time.unit, "second");
    EXPECT_EQ(time.value, 0);
    const ServiceResult service;
    EXPECT_EQ(service.currentState, "unknown");
    EXPECT_EQ(service.currentJobCount, -1);
    EXPECT_EQ(service.serviceUtilization, -1);
    const IndexString text;
    EXPECT_EQ(text.idx, -1);
}

TEST(ResultModel, GeneralStatusTakesOnlyListedWords) {
    struct Case {
        std::string word;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"error", true}, {"warning", true}, {"normal", true}, {"Normal", false}, {"", false}, {"optimal", false},
    };
    // The general section exists after the call whether or not the word was accepted; only the
    // status record depends on the word. After "Normal", general is set and generalStatus is still
    // null.
    for (const Case& c : cases) {
        KsResult r;
        EXPECT_EQ(r.setGeneralStatusType(c.word), c.stored) << c.word;
        ASSERT_NE(r.general, nullptr) << c.word;
        if (c.stored) {
            ASSERT_NE(r.general->generalStatus, nullptr);
            EXPECT_EQ(r.general->generalStatus->type, c.word);
        } else {
            EXPECT_EQ(r.general->generalStatus, nullptr) << c.word;
        }
    }
    KsResult r;
    // The four texts share one general section, and no setter replaces what an earlier one stored
    // there.
    EXPECT_TRUE(r.setGeneralMessage("m"));
    EXPECT_TRUE(r.setServiceName("s"));
    EXPECT_TRUE(r.setInstanceName("i"));
    EXPECT_TRUE(r.setSolverInvoked("v"));
    EXPECT_EQ(r.general->message, "m");
    EXPECT_EQ(r.general->serviceName, "s");
    EXPECT_EQ(r.general->instanceName, "i");
    EXPECT_EQ(r.general->solverInvoked, "v");
}

TEST(ResultModel, CountSettersRefuseNegativeCounts) {
    struct Case {
        const char* name;
        std::function<bool(KsResult&, int)> set;
        std::function<int(const OptimizationResult&)> stored;
    };
    // Each row pairs a setter with the field it has to fill. The member function pointers fit
    // std::function directly, with the result as the first argument.
    const std::vector<Case> cases = {
        {"setVariableNumber", &KsResult::setVariableNumber,
         [](const OptimizationResult& o) { return o.numberOfVariables; }},
        {"setObjectiveNumber", &KsResult::setObjectiveNumber,
         [](const OptimizationResult& o) { return o.numberOfObjectives; }},
        {"setConstraintNumber", &KsResult::setConstraintNumber,
         [](const OptimizationResult& o) { return o.numberOfConstraints; }},
        {"setSolutionNumber", &KsResult::setSolutionNumber,
         [](const OptimizationResult& o) { return o.numberOfSolutions; }},
    };
    // A refused count on a new result must not even create the optimization section, and on a
    // result that already holds 4 the refused -3 must leave the 4 in place.
    for (const Case& c : cases) {
        KsResult refused;
        EXPECT_FALSE(c.set(refused, -1)) << c.name;
        EXPECT_EQ(refused.optimization, nullptr) << c.name;

        KsResult r;
        EXPECT_TRUE(c.set(r, 4)) << c.name;
        ASSERT_NE(r.optimization, nullptr) << c.name;
        EXPECT_EQ(c.stored(*r.optimization), 4) << c.name;
        EXPECT_FALSE(c.set(r, -3)) << c.name;
        EXPECT_EQ(c.stored(*r.optimization), 4) << c.name;
    }
    // Unset dimensions stay -1 beside the one that was set.
    KsResult r;
    // Zero is a valid count and creates the section. The number of solutions differs from the
    // three dimensions in that it starts at 0 and not at -1.
    ASSERT_TRUE(r.setConstraintNumber(0));
    EXPECT_EQ(r.optimization->numberOfVariables, -1);
    EXPECT_EQ(r.optimization->numberOfObjectives, -1);
    EXPECT_EQ(r.optimization->numberOfConstraints, 0);
    EXPECT_EQ(r.optimization->numberOfSolutions, 0);
}

TEST(ResultModel, SolutionNumberMakesCompleteEmptySolutions) {
    // Asking for 0 solutions succeeds but creates nothing, whereas setting a dimension to 0 does
    // create the optimization section.
    KsResult none;
    EXPECT_TRUE(none.setSolutionNumber(0));
    EXPECT_EQ(none.optimization, nullptr);

    KsResult r;
    ASSERT_TRUE(r.setSolutionNumber(2));
    ASSERT_TRUE(r.setSolutionMessage(1, "old"));
    // Setting the number again starts over instead of extending the array: the message "old" in
    // solution 1 is gone and all three solutions are blank. Whatever is stored per solution
    // therefore has to come after the last call of setSolutionNumber.
    ASSERT_TRUE(r.setSolutionNumber(3));
    ASSERT_EQ(r.optimization->numberOfSolutions, 3);
    for (int i = 0; i < 3; ++i) {
        const OptimizationSolution* s = r.optimization->solution[i];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->targetObjectiveIdx, -1);
        EXPECT_FALSE(s->weightedObjectives);
        EXPECT_EQ(s->status, nullptr);
        EXPECT_EQ(s->message, "");
        EXPECT_EQ(s->variables, nullptr);
        EXPECT_EQ(s->objectives, nullptr);
        EXPECT_EQ(s->constraints, nullptr);
        EXPECT_EQ(s->otherSolutionResults, nullptr);
    }
}

// Every per-solution setter on a result whose solution slot does not exist.
TEST(ResultModel, PerSolutionSettersNeedAnExistingSlot) {
    const double values[] = {1, 2};
    const int indexes[] = {0, 1};
    const std::string texts[] = {"a", "b"};
    struct Setter {
        const char* name;
        std::function<bool(KsResult&, int)> call;
    };
    // Each setter is wrapped so that only the result and the solution index vary. This lets the
    // loop below combine all 8 setters with all 4 states, which makes 32 runs. The lambdas that
    // use the arrays capture them by reference, so the arrays have to outlive this table.
    const std::vector<Setter> setters = {
        {"setSolutionStatus", [](KsResult& r, int i) { return r.setSolutionStatus(i, "optimal", ""); }},
        {"setSolutionMessage", [](KsResult& r, int i) { return r.setSolutionMessage(i, "m"); }},
        {"setVariableValues", [&](KsResult& r, int i) { return r.setVariableValues(i, values); }},
        {"setObjectiveValues", [&](KsResult& r, int i) { return r.setObjectiveValues(i, values); }},
        {"setDualValues", [&](KsResult& r, int i) { return r.setDualValues(i, values); }},
        {"setBasisStatus", [&](KsResult& r, int i) { return r.setBasisStatus(i, 1, 1, indexes, 2); }},
        {"setNumberOfOtherVariableResults", [](KsResult& r, int i) { return r.setNumberOfOtherVariableResults(i, 1); }},
        {"setOtherVariableResult",
         [&](KsResult& r, int i) { return r.setOtherVariableResult(i, 0, "n", "", "", indexes, texts, 2); }},
    };
    struct State {
        const char* name;
        std::function<void(KsResult&)> build;
        int solIdx;
    };
    // Valid indexes run from 0 to the number of solutions less one, so with two solutions index 2
    // is the first one past the end.
    const std::vector<State> states = {
        {"no optimization section", [](KsResult&) {}, 0},
        {"no solutions", [](KsResult& r) { prepare(r, 2, 2, 2, 0); }, 0},
        {"negative index", [](KsResult& r) { prepare(r, 2, 2, 2, 1); }, -1},
        {"index past the end", [](KsResult& r) { prepare(r, 2, 2, 2, 2); }, 2},
    };
    for (const State& state : states) {
        for (const Setter& setter : setters) {
            KsResult r;
            state.build(r);
            EXPECT_FALSE(setter.call(r, state.solIdx)) << setter.name << " with " << state.name;
            // Without solutions there is nothing to inspect. Otherwise the refused call must not
            // have written to one of the slots that do exist.
            if (r.optimization == nullptr || r.optimization->solution == nullptr) continue;
            for (int i = 0; i < r.optimization->numberOfSolutions; ++i) {
                EXPECT_EQ(r.optimization->solution[i]->status, nullptr) << setter.name << " with " << state.name;
                EXPECT_EQ(r.optimization->solution[i]->variables, nullptr) << setter.name << " with " << state.name;
            }
        }
    }
}

TEST(ResultModel, SolutionStatusKeepsAnEmptyRecordForUnlistedWords) {
    KsResult r;
    prepare(r, 1, 1, 1, 1);
    // The word is not a listed solution status, so the call is refused, but a status record is
    // left behind with both texts empty; the description is dropped along with the word. A status
    // that is not null is therefore no proof that one was set.
    EXPECT_FALSE(r.setSolutionStatus(0, "stoppedByLimit", "time limit"));
    const ResultStatus* status = r.optimization->solution[0]->status;
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->type, "");
    EXPECT_EQ(status->description, "");
    EXPECT_TRUE(r.setSolutionStatus(0, "other", "time limit"));
    // The pointer was taken before the accepted call, so finding the new texts through it shows
    // that the existing record is filled in place.
    EXPECT_EQ(status->type, "other");
    EXPECT_EQ(status->description, "time limit");
}

TEST(ResultModel, ValueSettersUseTheDimensionOfTheirFirstCall) {
    const double x[] = {1, 2, 3, 4, 5};
    KsResult r;
    prepare(r, 3, 2, 2, 2);
    // The first stored values fix m_iVariableNumber at 3, and that number decides how much later
    // calls read. Setting 5 afterwards changes only numberOfVariables, so solution 1 also gets
    // three values and not five. The dimension has to be final before the first values are stored,
    // and since the setter takes no length, the array must hold at least that many numbers.
    ASSERT_TRUE(r.setVariableValues(0, x));
    ASSERT_TRUE(r.setVariableNumber(5));
    ASSERT_TRUE(r.setVariableValues(1, x));
    EXPECT_EQ(r.m_iVariableNumber, 3);
    EXPECT_EQ(r.optimization->numberOfVariables, 5);
    const Entries three = {{0, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(entriesOf(r.optimization->solution[0]->variables->values), three);
    EXPECT_EQ(entriesOf(r.optimization->solution[1]->variables->values), three);
    EXPECT_EQ(r.optimization->solution[1]->variables->values->numberOfEntries, 3);

    ASSERT_TRUE(r.setObjectiveValues(0, x));
    // Objectives are numbered downwards from -1, so the value at position k gets index -(k + 1):
    // here 1 goes to -1 and 2 to -2. Variables and constraints count up from 0.
    EXPECT_EQ(entriesOf(r.optimization->solution[0]->objectives->values), (Entries{{-1, 1}, {-2, 2}}));
    // With two constraints exactly two numbers are read, so starting at x + 3 takes the 4 and the
    // 5 that end the array.
    ASSERT_TRUE(r.setDualValues(0, x + 3));
    EXPECT_EQ(entriesOf(r.optimization->solution[0]->constraints->dualValues), (Entries{{0, 4}, {1, 5}}));

    // A second call for the same solution overwrites the values in place.
    const double y[] = {9, 8, 7};
    ASSERT_TRUE(r.setVariableValues(0, y));
    EXPECT_EQ(entriesOf(r.optimization->solution[0]->variables->values), (Entries{{0, 9}, {1, 8}, {2, 7}}));
}

TEST(ResultModel, ValueSettersWithUnsetZeroOrMissingData) {
    const double x[] = {1, 2};
    // The return value and the effect on the solution are kept as separate columns, because a call
    // can succeed without creating any record.
    struct Case {
        const char* name;
        int dimension;  // -1: left unset
        std::function<bool(KsResult&, const double*)> set;
        bool withData;
        bool expected;
        bool solutionTouched;
    };
    const auto variables = [](KsResult& r, const double* v) { return r.setVariableValues(0, v); };
    const auto objectives = [](KsResult& r, const double* v) { return r.setObjectiveValues(0, v); };
    const auto duals = [](KsResult& r, const double* v) { return r.setDualValues(0, v); };
    // The three setters agree on an unset dimension, which they refuse, but not on the rest. With
    // dimension 0 all of them succeed, yet only the one for variables creates a record. Without an
    // array the ones for variables and objectives refuse, while the one for duals succeeds and
    // creates a constraints record that holds no values.
    const std::vector<Case> cases = {
        {"variables, dimension unset", -1, variables, true, false, false},
        {"objectives, dimension unset", -1, objectives, true, false, false},
        {"duals, dimension unset", -1, duals, true, false, false},
        {"variables, dimension 0", 0, variables, false, true, true},
        {"objectives, dimension 0", 0, objectives, true, true, false},
        {"duals, dimension 0", 0, duals, true, true, false},
        {"variables, no array", 2, variables, false, false, false},
        {"objectives, no array", 2, objectives, false, false, false},
        {"duals, no array", 2, duals, false, true, true},
    };
    for (const Case& c : cases) {
        KsResult r;
        ASSERT_TRUE(r.setSolutionNumber(1));
        // All three dimensions get the same number, so one column serves whichever setter the row
        // tests. For -1 the calls are skipped and only the solution exists.
        if (c.dimension >= 0) {
            r.setVariableNumber(c.dimension);
            r.setObjectiveNumber(c.dimension);
            r.setConstraintNumber(c.dimension);
        }
        EXPECT_EQ(c.set(r, c.withData ? x : nullptr), c.expected) << c.name;
        const OptimizationSolution* s = r.optimization->solution[0];
        const bool touched = s->variables != nullptr || s->objectives != nullptr || s->constraints != nullptr;
        EXPECT_EQ(touched, c.solutionTouched) << c.name;
    }

    // With dimension 0 the variables get an empty list.
    KsResult empty;
    prepare(empty, 0, 0, 0, 1);
    ASSERT_TRUE(empty.setVariableValues(0, nullptr));
    ASSERT_NE(empty.optimization->solution[0]->variables->values, nullptr);
    EXPECT_EQ(empty.optimization->solution[0]->variables->values->numberOfEntries, 0);

    // Dual values set before are dropped by a call without values.
    KsResult dropped;
    prepare(dropped, 2, 2, 2, 1);
    ASSERT_TRUE(dropped.setDualValues(0, x));
    ASSERT_TRUE(dropped.setDualValues(0, nullptr));
    // Only the list of values goes; the constraints record around it stays, so a reader has to
    // test both pointers.
    ASSERT_NE(dropped.optimization->solution[0]->constraints, nullptr);
    EXPECT_EQ(dropped.optimization->solution[0]->constraints->dualValues, nullptr);

    // A dimension set after a refused call is still picked up.
    KsResult late;
    ASSERT_TRUE(late.setSolutionNumber(1));
    // The refused call must not settle the remembered dimension, or the number set on the next
    // line would come too late.
    EXPECT_FALSE(late.setVariableValues(0, x));
    ASSERT_TRUE(late.setVariableNumber(2));
    EXPECT_TRUE(late.setVariableValues(0, x));
    EXPECT_EQ(entriesOf(late.optimization->solution[0]->variables->values), (Entries{{0, 1}, {1, 2}}));
}

TEST(ResultModel, BasisStatusChecksIndexSigns) {
    struct Case {
        int component;
        int status;
        std::vector<int> idx;
        bool expected;
    };
    // Variables and constraints take indexes from 0 up, objectives only negative ones. One index
    // with the wrong sign refuses the whole call, so {1, -1} does not store the 1 either. An empty
    // index list is accepted and gives a list without elements, not a null one.
    const std::vector<Case> cases = {
        {ProblemComponentVariables, BasisStatusBasic, {0, 2}, true},
        {ProblemComponentVariables, BasisStatusAtLower, {1, -1}, false},
        {ProblemComponentObjectives, BasisStatusBasic, {-1, -2}, true},
        {ProblemComponentObjectives, BasisStatusBasic, {-1, 0}, false},
        {ProblemComponentConstraints, BasisStatusUnknown, {3}, true},
        {ProblemComponentConstraints, BasisStatusIsFree, {-1}, false},
        {ProblemComponentVariables, BasisStatusSuperbasic, {}, true},
    };
    // The path to the record is followed without null checks, so this may be used only after a
    // call that created the record. A call refused for an index sign does create it; one refused
    // for a negative length does not.
    const auto basisOf = [](const OptimizationSolution& s, int component) -> const BasisStatus* {
        switch (component) {
            case ProblemComponentVariables: return s.variables->basisStatus;
            case ProblemComponentObjectives: return s.objectives->basisStatus;
            default: return s.constraints->basisStatus;
        }
    };
    for (const Case& c : cases) {
        const std::string what = "component " + std::to_string(c.component) + " " + testing::PrintToString(c.idx);
        KsResult r;
        prepare(r, 3, 2, 4, 1);
        // For the empty case data() may be a null pointer, so a length of 0 has to be accepted
        // whatever the pointer is.
        const int n = static_cast<int>(c.idx.size());
        EXPECT_EQ(r.setBasisStatus(0, c.component, c.status, c.idx.data(), n), c.expected) << what;
        // The record on the way is created either way; a list only when accepted.
        const BasisStatus* basis = basisOf(*r.optimization->solution[0], c.component);
        ASSERT_NE(basis, nullptr) << what;
        // The order has to follow the status codes from 1 to 6, because the loop looks up the list
        // of a status at position status - 1.
        const IntVector* lists[] = {basis->basic,   basis->atLower,    basis->atUpper,
                                    basis->isFree,  basis->superbasic, basis->unknown};
        // All six lists are checked, so indexes that land under the wrong status are noticed. For
        // {0, 2} set as basic, the first list holds 0 and 2 and the other five are null.
        for (int status = 1; status <= 6; ++status) {
            const IntVector* list = lists[status - 1];
            if (c.expected && status == c.status) {
                ASSERT_NE(list, nullptr) << what;
                EXPECT_EQ(std::vector<int>(list->el, list->el + list->numberOfEl), c.idx) << what;
            } else {
                EXPECT_EQ(list, nullptr) << what << " status " << status;
            }
        }
    }

    KsResult r;
    prepare(r, 3, 1, 1, 1);
    const int idx[] = {0};
    // A negative length is refused before anything is created, so even the variables record is
    // missing afterwards.
    EXPECT_FALSE(r.setBasisStatus(0, ProblemComponentVariables, BasisStatusBasic, idx, -1));
    EXPECT_EQ(r.optimization->solution[0]->variables, nullptr);
    // An unknown component or status is thrown and not returned as false, so a caller has to be
    // ready for both. ADD_FAILURE is reached only if nothing was thrown; without it the test would
    // pass in that case.
    try {
        r.setBasisStatus(0, 4, BasisStatusBasic, idx, 1);
        ADD_FAILURE() << "component 4 accepted";
    } catch (const ErrorClass& e) {
        EXPECT_EQ(e.m_sErrorMessage, "target object not implemented in setBasisStatus");
    }
    try {
        r.setBasisStatus(0, ProblemComponentVariables, 7, idx, 1);
        ADD_FAILURE() << "status 7 accepted";
    } catch (const ErrorClass& e) {
        EXPECT_EQ(e.m_sErrorMessage, "Unknown basis status encountered in BasisStatus::setIntVector");
    }
}

TEST(ResultModel, OtherVariableResults) {
    KsResult r;
    prepare(r, 3, 1, 1, 2);
    const int idx[] = {0, 1, 2};
    const std::string s[] = {"a", "b", "c"};

    // Nothing is created by the content setter.
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", idx, s, 1));
    EXPECT_EQ(r.optimization->solution[0]->variables, nullptr);

    EXPECT_FALSE(r.setNumberOfOtherVariableResults(0, -1));
    EXPECT_EQ(r.optimization->solution[0]->variables, nullptr);
    // This call makes the slots that setOtherVariableResult fills later, so it has to come first.
    // It works once per solution: the 5 asked for next is refused and the two slots stay.
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(0, 2));
    EXPECT_FALSE(r.setNumberOfOtherVariableResults(0, 5));
    const VariableSolution* variables = r.optimization->solution[0]->variables;
    ASSERT_EQ(variables->numberOfOtherVariableResults, 2);
    ASSERT_NE(variables->other[1], nullptr);

    struct Call {
        int otherIdx;
        int n;
        bool expected;
    };
    // With two slots the valid positions are 0 and 1, so 2 and -1 are refused. The last row names
    // a valid slot and is refused for its negative length alone.
    const std::vector<Call> refused = {{2, 1, false}, {-1, 1, false}, {0, -1, false}};
    for (const Call& c : refused)
        EXPECT_EQ(r.setOtherVariableResult(0, c.otherIdx, "n", "", "", idx, s, c.n), c.expected) << c.otherIdx;
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", nullptr, s, 1));

    // The entry follows the length of each call, growing and shrinking.
    const OtherComponentResult* entry = variables->other[1];
    // Going from 3 to 2 has to drop the third text, and going from 0 to 3 shows that an emptied
    // entry can be filled again.
    for (int n : {1, 3, 2, 0, 3}) {
        ASSERT_TRUE(r.setOtherVariableResult(0, 1, "reducedCost", "v" + std::to_string(n), "d", idx, s, n)) << n;
        EXPECT_EQ(entry->name, "reducedCost");
        EXPECT_EQ(entry->value, "v" + std::to_string(n));
        EXPECT_EQ(entry->description, "d");
        ASSERT_EQ(entry->numberOfVar, n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(entry->var[k]->idx, idx[k]);
            EXPECT_EQ(entry->var[k]->value, s[k]);
        }
    }

    // Another solution has its own, untouched variables.
    EXPECT_FALSE(r.setOtherVariableResult(1, 0, "n", "", "", idx, s, 1));
    // Zero slots are accepted and create the variables record, but no array for the slots.
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(1, 0));
    EXPECT_EQ(r.optimization->solution[1]->variables->other, nullptr);
}

// The numbers' form keeps the checks of the texts' form and stores the texts
// that doubleToString gives, replacing earlier entries as that form does.
TEST(ResultModel, OtherVariableResultFromNumbers) {
    KsResult r;
    prepare(r, 6, 1, 1, 1);
    const int idx[] = {0, 1, 2, 3, 4, 5};
    // These values easily lose something when turned into text: the sign of zero, the largest
    // finite numbers of both signs, a decimal with 17 significant digits, a very small number and
    // one that is not a number.
    const double v[] = {-0.0, DBL_MAX, -DBL_MAX, 1.1400000000000001, 1e-300, std::nan("")};
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", idx, v, 1));
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(0, 1));
    EXPECT_FALSE(r.setOtherVariableResult(0, 1, "n", "", "", idx, v, 1));
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", idx, v, -1));
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", nullptr, v, 1));
    // The cast picks the form for numbers; a bare nullptr would fit the texts' form just as well,
    // and the call would be ambiguous.
    EXPECT_FALSE(r.setOtherVariableResult(0, 0, "n", "", "", idx, static_cast<const double*>(nullptr), 1));

    const std::string texts[] = {"a", "b"};
    // The slot is filled with two texts first, so that the call with numbers has earlier entries,
    // a name and a description to replace.
    ASSERT_TRUE(r.setOtherVariableResult(0, 0, "first", "", "", idx, texts, 2));
    ASSERT_TRUE(r.setOtherVariableResult(0, 0, "reduced costs", "", "the variable reduced costs", idx, v, 6));
    const OtherComponentResult* entry = r.optimization->solution[0]->variables->other[0];
    EXPECT_EQ(entry->name, "reduced costs");
    EXPECT_EQ(entry->description, "the variable reduced costs");
    ASSERT_EQ(entry->numberOfVar, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(entry->var[k]->idx, idx[k]);
        // Comparing texts also covers the last value, since a NaN is not equal to itself as a
        // number.
        EXPECT_EQ(entry->var[k]->value, doubleToString(v[k])) << k;
    }
    // The loop above only shows agreement with doubleToString; these two lines fix the form
    // itself. Negative zero keeps its sign, and DBL_MAX is written as INF.
    EXPECT_EQ(entry->var[0]->value, "-0");
    EXPECT_EQ(entry->var[1]->value, "INF");
}

TEST(ResultModel, TimingMeasurementsAppendInCallOrder) {
    KsResult r;
    try {
        // The listed word is "second", so the plural is thrown out. The unit is rejected without
        // leaving a trace: the job section is still null afterwards.
        r.addTimingInformation("elapsedTime", "total", "seconds", "", 1);
        ADD_FAILURE() << "unit seconds accepted";
    } catch (const ErrorClass& e) {
        EXPECT_EQ(e.m_sErrorMessage, "Invalid unit of time in addTimingInformation()");
    }
    EXPECT_EQ(r.job, nullptr);

    // setElapsedTime appends a measurement with type elapsedTime, category total, unit second and
    // no description. A second call adds another one and does not replace the first, so 1.5 stays
    // at position 0, the cpuTime entry is at 1 and 0.5 comes at 2.
    ASSERT_TRUE(r.setElapsedTime(1.5));
    ASSERT_TRUE(r.addTimingInformation("cpuTime", "input", "millisecond", "reading", 20));
    ASSERT_TRUE(r.setElapsedTime(0.5));
    ASSERT_NE(r.job, nullptr);
    // The job section was created by the first measurement and carries its default status,
    // although no status was ever set here.
    EXPECT_EQ(r.job->status, "finished");
    const TimingInformation* timing = r.job->timingInformation;
    ASSERT_NE(timing, nullptr);
    ASSERT_EQ(timing->numberOfTimes, 3);
    const TimeMeasurement* first = timing->times[0];
    EXPECT_EQ(first->type, "elapsedTime");
    EXPECT_EQ(first->category, "total");
    EXPECT_EQ(first->unit, "second");
    EXPECT_EQ(first->description, "");
    EXPECT_EQ(first->value, 1.5);
    const TimeMeasurement* second = timing->times[1];
    EXPECT_EQ(second->type, "cpuTime");
    EXPECT_EQ(second->category, "input");
    EXPECT_EQ(second->unit, "millisecond");
    EXPECT_EQ(second->description, "reading");
    EXPECT_EQ(second->value, 20);
    EXPECT_EQ(timing->times[2]->value, 0.5);
}

}  // namespace
