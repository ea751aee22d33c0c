/*
 * Exercises KsInstance as a container: the state a fresh object starts in, the arguments its
 * setters accept or refuse, the ownership of arrays passed to it, and what its destructor releases
 * and prints. The tests go through the setters but read, and sometimes write, the public
 * structures below instanceData directly, so an expectation names the exact slot concerned. The
 * destruction tests put an instance into a chosen state by hand, ownership flags included, and
 * then hand it to destroyAndCapture. That function compares nothing itself; it returns the
 * destructor's output. A double release would show as a crash or a sanitizer report rather than a
 * failed comparison.
 */
#include "InstanceBuilders.h"
#include "KsInstance.h"
#include "NodeBuilders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using instancetest::newArray;
using instancetest::pairs;
using instancetest::smallInstance;

TEST(KsInstance, NewInstance) {
    KsInstance instance;
    // ASSERT stops the test here, because the lines below dereference the header and a null
    // pointer would crash the whole test program.
    ASSERT_NE(instance.instanceHeader, nullptr);
    for (const std::string* s :
         {&instance.instanceHeader->name, &instance.instanceHeader->source, &instance.instanceHeader->description,
          &instance.instanceHeader->fileCreator, &instance.instanceHeader->licence}) {
        EXPECT_EQ(*s, "");
    }
    const InstanceData* data = instance.instanceData;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->variables->numberOfVariables, 0);
    EXPECT_EQ(data->variables->var, nullptr);
    EXPECT_EQ(data->objectives->numberOfObjectives, 0);
    EXPECT_EQ(data->objectives->obj, nullptr);
    EXPECT_EQ(data->constraints->numberOfConstraints, 0);
    EXPECT_EQ(data->constraints->con, nullptr);
    EXPECT_EQ(data->quadraticCoefficients->numberOfQuadraticTerms, 0);
    EXPECT_EQ(data->quadraticCoefficients->qTerm, nullptr);
    EXPECT_EQ(data->nonlinearExpressions->numberOfNonlinearExpressions, 0);
    EXPECT_EQ(data->nonlinearExpressions->nl, nullptr);
    EXPECT_EQ(data->timeDomain, nullptr);
    const LinearConstraintCoefficients* linear = data->linearConstraintCoefficients;
    EXPECT_EQ(linear->numberOfValues, 0);
    EXPECT_EQ(linear->iNumberOfStartElements, 0);
    for (const IntVector* v : {linear->start, linear->rowIdx, linear->colIdx}) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->numberOfEl, 0);
        EXPECT_EQ(v->el, nullptr);
    }
    ASSERT_NE(linear->value, nullptr);
    EXPECT_EQ(linear->value->el, nullptr);

    // The counters start at -1, a value no real count can take, so 0 remains available as a
    // genuine result for an empty model.
    for (int cached : {instance.m_iVariableNumber, instance.m_iObjectiveNumber, instance.m_iConstraintNumber,
                       instance.m_iLinearConstraintCoefficientNumber, instance.m_iQuadraticTermNumber,
                       instance.m_iNumberOfNonlinearExpressions, instance.m_iHighestForwardOrder,
                       instance.m_iHighestOrderEvaluated}) {
        EXPECT_EQ(cached, -1);
    }
    EXPECT_TRUE(instance.m_bColumnMajor);
    EXPECT_FALSE(instance.m_bUseExpressionTreeValues);
    EXPECT_EQ(instance.m_adFunction, nullptr);
    EXPECT_TRUE(instance.m_mapExpressionTrees.empty());
    EXPECT_TRUE(instance.m_mapExpressionTreesMod.empty());
}

TEST(KsInstance, ElementDefaults) {
    // A const object without an initialiser compiles only if its type supplies defaults for its
    // members, so dropping those defaults breaks the build here before a value is compared.
    const Variable v;
    EXPECT_EQ(v.lb, 0.0);
    EXPECT_EQ(v.ub, DBL_MAX);
    EXPECT_EQ(v.type, 'C');
    EXPECT_EQ(v.name, "");
    const Objective o;
    EXPECT_EQ(o.name, "");
    EXPECT_EQ(o.maxOrMin, "min");
    EXPECT_EQ(o.constant, 0.0);
    // NaN is unequal to itself, so EXPECT_EQ could not recognise this default.
    EXPECT_TRUE(std::isnan(o.weight));
    EXPECT_EQ(o.numberOfObjCoef, 0);
    EXPECT_EQ(o.coef, nullptr);
    const ObjCoef c;
    EXPECT_EQ(c.idx, -1);
    EXPECT_EQ(c.value, 0.0);
    const Constraint con;
    EXPECT_EQ(con.constant, 0.0);
    // A default constraint is open on both sides, whereas a default variable has the lower bound 0
    // and is open only above.
    EXPECT_EQ(con.lb, -DBL_MAX);
    EXPECT_EQ(con.ub, DBL_MAX);
    const QuadraticTerm q;
    EXPECT_EQ(q.idx, 0);
    // Both variable indexes start at -1, which addresses no variable, while idx starts at 0.
    EXPECT_EQ(q.idxOne, -1);
    EXPECT_EQ(q.idxTwo, -1);
    EXPECT_EQ(q.coef, 0.0);
    const Nl nl;
    EXPECT_EQ(nl.idx, 0);
    EXPECT_TRUE(nl.m_bDeleteExpressionTree);
    EXPECT_EQ(nl.expressionTree, nullptr);
    const TimeDomainStage stage;
    EXPECT_EQ(stage.variables, nullptr);
    EXPECT_EQ(stage.constraints, nullptr);
    EXPECT_EQ(stage.objectives, nullptr);
    const TimeDomainStageVariables vars;
    EXPECT_EQ(vars.numberOfVariables, 0);
    EXPECT_EQ(vars.startIdx, -1);
    EXPECT_EQ(vars.var, nullptr);
    const TimeDomainStageObjectives objs;
    EXPECT_EQ(objs.startIdx, -1);
    EXPECT_EQ(TimeDomainStageCon().idx, 0);
    const TimeDomainInterval interval;
    EXPECT_EQ(interval.start, 0.0);
    EXPECT_EQ(interval.horizon, 0.0);
    const TimeDomain domain;
    EXPECT_EQ(domain.stages, nullptr);
    EXPECT_EQ(domain.interval, nullptr);
}

TEST(KsInstance, VariableTypeLetters) {
    // The letters are case-sensitive: 'C' gives 1 but 'c' gives 0. Code 0 means "not a type", and
    // verifyVariableType has to agree with it, so a new letter needs a nonzero code.
    const std::vector<std::pair<char, int>> cases = {{'C', 1}, {'I', 2}, {'B', 3}, {'D', 4}, {'J', 5},
                                                     {'S', 6}, {'X', 0}, {'c', 0}, {'\0', 0}};
    KsInstance instance;
    for (const auto& [letter, code] : cases) {
        EXPECT_EQ(instance.getVariableTypeCode(letter), code) << letter;
        EXPECT_EQ(instance.verifyVariableType(letter), code != 0) << letter;
    }
}

TEST(KsInstance, ElementSetters) {
    KsInstance instance;
    // No count has been set yet, so there is no slot for index 0 and the call is refused.
    EXPECT_FALSE(instance.addVariable(0, "x", 0, 1, 'C'));
    EXPECT_FALSE(instance.setVariableNumber(-1));
    EXPECT_TRUE(instance.setVariableNumber(2));
    EXPECT_FALSE(instance.addVariable(-1, "x", 0, 1, 'C'));
    EXPECT_FALSE(instance.addVariable(2, "x", 0, 1, 'C'));
    // An unknown letter does not cause a refusal. The variable is stored with type 'C' instead, as
    // the check on v->type shows.
    EXPECT_TRUE(instance.addVariable(1, "x", -2, 3, 'X'));
    const Variable* v = instance.instanceData->variables->var[1];
    EXPECT_EQ(v->name, "x");
    EXPECT_EQ(v->lb, -2);
    EXPECT_EQ(v->ub, 3);
    EXPECT_EQ(v->type, 'C');
    // Adding at an occupied index replaces what the slot describes. The element is fetched again
    // for the next check because v may no longer point at a live variable.
    EXPECT_TRUE(instance.addVariable(1, "y", 0, 1, 'J'));
    EXPECT_EQ(instance.instanceData->variables->var[1]->type, 'J');
    // Setting the count creates slots, not variables: a slot that was not filled holds null, so
    // code walking the array must allow for that.
    EXPECT_EQ(instance.instanceData->variables->var[0], nullptr);

    EXPECT_FALSE(instance.setConstraintNumber(-1));
    EXPECT_TRUE(instance.setConstraintNumber(1));
    EXPECT_FALSE(instance.addConstraint(1, "c", 0, 1, 0));
    EXPECT_TRUE(instance.addConstraint(0, "c", 0, 1, 2.5));
    const Constraint* c = instance.instanceData->constraints->con[0];
    EXPECT_EQ(c->name, "c");
    EXPECT_EQ(c->constant, 2.5);
    EXPECT_EQ(c->ub, 1);

    EXPECT_FALSE(instance.setObjectiveNumber(-1));
    EXPECT_TRUE(instance.setObjectiveNumber(2));
    // Objective indexes count down from -1, so the slot is -index - 1: -2 lands in obj[1] and -1
    // in obj[0]. The vector made by pairs ends with this statement, so the coefficients read below
    // must be held by the objective itself.
    EXPECT_TRUE(instance.addObjective(-2, "second", "max", 3, 0.5, pairs({{1, 4}, {0, -1}}).get()));
    const Objective* o = instance.instanceData->objectives->obj[1];
    EXPECT_EQ(o->name, "second");
    EXPECT_EQ(o->maxOrMin, "max");
    EXPECT_EQ(o->constant, 3);
    EXPECT_EQ(o->weight, 0.5);
    ASSERT_EQ(o->numberOfObjCoef, 2);
    EXPECT_EQ(o->coef[0]->idx, 1);
    EXPECT_EQ(o->coef[1]->value, -1);
    // An empty coefficient vector is accepted and leaves coef null, unlike a missing vector, which
    // RefusedObjectiveChangesNothing expects to be refused.
    EXPECT_TRUE(instance.addObjective(-1, "", "min", 0, 1, pairs({}).get()));
    EXPECT_EQ(instance.instanceData->objectives->obj[0]->coef, nullptr);
    // A count of 0 drops the objectives and resets the array pointer to null, so o must not be
    // read from here on.
    EXPECT_TRUE(instance.setObjectiveNumber(0));
    EXPECT_EQ(instance.instanceData->objectives->obj, nullptr);

    EXPECT_TRUE(instance.setInstanceDescription("made in a test"));
    EXPECT_EQ(instance.instanceHeader->description, "made in a test");
}

// A refused objective leaves the objective already at that index as it was.
TEST(KsInstance, RefusedObjectiveChangesNothing) {
    struct Case {
        const char* name;
        int index;
        std::string maxOrMin;
        bool withVector;
    };
    // With slot = -index - 1, index 0 gives -1 and index -3 gives 2, which lies past the last
    // objective. INT_MIN has no positive counterpart in int, so it must be rejected without being
    // negated first.
    const std::vector<Case> cases = {
        {"maxOrMin in capitals", -1, "MAX", true},  {"empty maxOrMin", -1, "", true},
        {"a constraint index", 0, "min", true},     {"beyond the objectives", -3, "min", true},
        {"the smallest int", INT_MIN, "min", true}, {"no coefficient vector", -1, "max", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto instance = smallInstance(true);
        Objective* before = instance->instanceData->objectives->obj[0];
        auto vector = pairs({{2, 9}});
        EXPECT_FALSE(
            instance->addObjective(c.index, "replacement", c.maxOrMin, 1, 1, c.withVector ? vector.get() : nullptr));
        // Comparing the pointer as well as the contents shows that the old objective was not
        // deleted and rebuilt. The arguments therefore have to be checked before the slot is
        // touched.
        EXPECT_EQ(instance->instanceData->objectives->obj[0], before);
        EXPECT_EQ(before->name, "cost");
        EXPECT_EQ(before->numberOfObjCoef, 2);
        // The dense row is built from the stored coefficients, so it would reveal a partial
        // change, such as the refused value 9 for variable 2.
        EXPECT_EQ(instance->getDenseObjectiveCoefficients()[0][0], 1.0);
    }
}

// A second count sizes the array to it, keeping the elements set below both counts.
TEST(KsInstance, SecondCountResizesTheElements) {
    KsInstance instance;
    instance.setVariableNumber(2);
    instance.addVariable(0, "a", 0, 1, 'C');
    instance.addVariable(1, "b", 0, 1, 'C');
    // Growing from 2 to 4 keeps slots 0 and 1 and adds 2 and 3 as null. Slot 3 is filled next,
    // which leaves slot 2 empty.
    ASSERT_TRUE(instance.setVariableNumber(4));
    EXPECT_TRUE(instance.addVariable(3, "d", 0, 1, 'I'));
    // This pointer is used across the later resize to 1, so a new count may replace the var array
    // but must keep the Variables object.
    Variables* vars = instance.instanceData->variables;
    EXPECT_EQ(vars->numberOfVariables, 4);
    EXPECT_EQ(vars->var[0]->name, "a");
    EXPECT_EQ(vars->var[1]->name, "b");
    EXPECT_EQ(vars->var[2], nullptr);
    EXPECT_EQ(vars->var[3]->name, "d");
    // Shrinking to 1 discards "b" and "d", and index 1 is out of range again.
    ASSERT_TRUE(instance.setVariableNumber(1));
    EXPECT_EQ(vars->var[0]->name, "a");
    EXPECT_FALSE(instance.addVariable(1, "b", 0, 1, 'C'));

    instance.setConstraintNumber(1);
    instance.addConstraint(0, "first", 0, 1, 0);
    ASSERT_TRUE(instance.setConstraintNumber(3));
    EXPECT_TRUE(instance.addConstraint(2, "third", 0, 1, 0));
    EXPECT_EQ(instance.instanceData->constraints->con[0]->name, "first");
    ASSERT_TRUE(instance.setConstraintNumber(0));
    EXPECT_EQ(instance.instanceData->constraints->con, nullptr);
}

TEST(KsInstance, LinearCoefficientsRefusals) {
    // These arrays live on the stack. A refusal has to come before their pointers are stored,
    // because the instance would otherwise call delete[] on them when it is destroyed.
    int starts[] = {0, 1, 2};
    int indexes[] = {0, 1};
    double values[] = {1, 2};
    // Begin and end are both inclusive, so a range holds end - begin + 1 elements: 0 to 1 is two
    // values.
    struct Case {
        const char* name;
        int numberOfValues;
        double* values;
        int valuesBegin, valuesEnd;
        int* indexes;
        int indexesBegin, indexesEnd;
        int* starts;
        int startsBegin, startsEnd;
        bool accepted;
    };
    // A range has to pass several tests at once. Values -1 to 0 have the right length of 2, so
    // only the sign of begin gives them away. Values 0 to 2 are three where two were announced.
    // For 1 to INT_MAX, end - begin + 1 still fits in an int, but forming end + 1 first would
    // overflow. With zero values, null arrays are fine.
    const std::vector<Case> cases = {
        {"negative count", -1, values, 0, 1, indexes, 0, 1, starts, 0, 2, false},
        {"no values, no arrays", 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, true},
        {"missing values", 2, nullptr, 0, 1, indexes, 0, 1, starts, 0, 2, false},
        {"value range of another length", 2, values, 0, 2, indexes, 0, 1, starts, 0, 2, false},
        {"negative value begin", 2, values, -1, 0, indexes, 0, 1, starts, 0, 2, false},
        {"index range of another length", 2, values, 0, 1, indexes, 0, 0, starts, 0, 2, false},
        {"a single start", 2, values, 0, 1, indexes, 0, 1, starts, 1, 1, false},
        {"value range overflowing", 2, values, 1, INT_MAX, indexes, 0, 1, starts, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KsInstance instance;
        // Removing the default object makes the setter start from null, so it has to create the
        // coefficients itself instead of relying on the constructor.
        delete instance.instanceData->linearConstraintCoefficients;
        instance.instanceData->linearConstraintCoefficients = nullptr;
        EXPECT_EQ(instance.setLinearConstraintCoefficients(c.numberOfValues, true, c.values, c.valuesBegin, c.valuesEnd,
                                                           c.indexes, c.indexesBegin, c.indexesEnd, c.starts,
                                                           c.startsBegin, c.startsEnd),
                  c.accepted);
        const LinearConstraintCoefficients* linear = instance.instanceData->linearConstraintCoefficients;
        // With a count of 0 or more the object must exist afterwards, even if the call was
        // refused. For a negative count it may still be null.
        if (c.numberOfValues >= 0) {
            ASSERT_NE(linear, nullptr);
        }
        if (linear != nullptr) {
            EXPECT_EQ(linear->numberOfValues, 0);
            EXPECT_EQ(linear->value->el, nullptr);
        }
    }
}

TEST(KsInstance, LinearCoefficientsTakenOverOrCopied) {
    KsInstance instance;
    // The arrays come from the heap because ranges that begin at 0 are taken over and later freed
    // by the instance. In column-major order the starts 0, 2, 3 give column 0 the entries 0 and 1
    // (rows 0 and 1, values 1 and 3) and column 1 the entry 2 (row 1, value 2).
    double* values = newArray<double>({1, 3, 2});
    int* rows = newArray<int>({0, 1, 1});
    int* starts = newArray<int>({0, 2, 3});
    ASSERT_TRUE(instance.setLinearConstraintCoefficients(3, true, values, 0, 2, rows, 0, 2, starts, 0, 2));
    const LinearConstraintCoefficients* linear = instance.instanceData->linearConstraintCoefficients;
    EXPECT_EQ(linear->numberOfValues, 3);
    EXPECT_EQ(linear->value->el, values);
    EXPECT_EQ(linear->rowIdx->el, rows);
    EXPECT_EQ(linear->start->el, starts);
    // Column-major data fills rowIdx and leaves colIdx null; the row-major call further down fills
    // colIdx.
    EXPECT_EQ(linear->colIdx->el, nullptr);
    EXPECT_EQ(linear->start->numberOfEl, 3);
    EXPECT_TRUE(linear->value->m_bOwnsArrays);

    // Ranges from element 2 are copied; the arrays taken over before are released.
    double longValues[] = {9, 9, 5, 6};
    int longIndexes[] = {9, 9, 2, 0};
    int longStarts[] = {9, 9, 0, 1, 2};
    // The values 2 to 3 are 5 and 6, and the starts 2 to 4 are 0, 1, 2. The setter must refill the
    // existing object, since linear was fetched before this call and is read after it; values,
    // rows and starts are not usable any more.
    ASSERT_TRUE(
        instance.setLinearConstraintCoefficients(2, false, longValues, 2, 3, longIndexes, 2, 3, longStarts, 2, 4));
    EXPECT_EQ(std::vector<double>(linear->value->el, linear->value->el + 2), (std::vector<double>{5, 6}));
    EXPECT_EQ(std::vector<int>(linear->colIdx->el, linear->colIdx->el + 2), (std::vector<int>{2, 0}));
    EXPECT_EQ(std::vector<int>(linear->start->el, linear->start->el + 3), (std::vector<int>{0, 1, 2}));
    // An address inside longValues could not be passed to delete[], so a range that starts later
    // in an array has to be copied.
    EXPECT_NE(linear->value->el, longValues + 2);
}

// ---- destruction ----

KsExpressionTree* treeOf(KsnLNode* root) {
    // The returned tree has no owner until the caller stores it in an nl element or in one of the
    // instance's maps.
    auto* tree = new KsExpressionTree();
    tree->m_rootNode = root;
    return tree;
}

// Takes the instance by value, so the caller has to move it in and cannot touch it afterwards.
// Output printed while the instance was being set up is not part of the result, because capturing
// begins here.
std::string destroyAndCapture(std::unique_ptr<KsInstance> instance) {
    ::testing::internal::CaptureStdout();
    // The explicit reset makes the destructor run while output is still captured; left to the end
    // of the parameter's life, it would print after the text had been collected.
    instance.reset();
    return ::testing::internal::GetCapturedStdout();
}

TEST(KsInstance, DestroyingMappedTreesPrintsTheirRows) {
    using nodetest::variable;
    auto instance = smallInstance(true);
    // The rows go in as 3, -2, -1 and are reported as -2, -1, 3, in key order rather than in the
    // order of insertion.
    for (int row : {3, -2, -1}) instance->m_mapExpressionTrees[row] = treeOf(variable(0));
    // The trees were placed in the map by hand, so the flag that marks them as built has to be set
    // by hand too.
    instance->m_bExpressionTreesBuilt = true;
    EXPECT_EQ(destroyAndCapture(std::move(instance)),
              "Deleting an expression tree from the map for row  -2\n"
              "Deleting an expression tree from the map for row  -1\n"
              "Deleting an expression tree from the map for row  3\n");
}

TEST(KsInstance, DestroyingTheModifiedMapDeletesEachTreeOnce) {
    using nodetest::variable;
    auto instance = smallInstance(true);
    // One tree sits in both maps under row 0, while row -1 exists in the modified map alone.
    // Deleting through both maps would free the shared tree twice.
    KsExpressionTree* shared = treeOf(variable(1));
    instance->m_mapExpressionTrees[0] = shared;
    instance->m_mapExpressionTreesMod[0] = shared;
    instance->m_mapExpressionTreesMod[-1] = treeOf(variable(2));
    instance->m_bExpressionTreesBuilt = true;
    // With this flag set, the modified map is the one that owns the trees. The plain map is then
    // not walked for deletion, which is why no line per row is expected.
    instance->m_bModifiedTreesCopied = true;
    instance->m_bNonlinearExpressionTreeModIndexesProcessed = true;
    // The array has to come from newArray because the destructor frees it, and the two expected
    // lines are printed around that release.
    instance->m_miNonlinearExpressionTreeModIndexes = newArray<int>({-1, 0});
    instance->m_iNumberOfNonlinearExpressionTreeModIndexes = 2;
    EXPECT_EQ(destroyAndCapture(std::move(instance)),
              "Deleting  m_miNonlinearExpressionTreeModIndexes\n"
              "Done Deleting  m_miNonlinearExpressionTreeModIndexes\n");
}

// Whatever was built before the instance goes, everything is released once
// and nothing is printed.
TEST(KsInstance, DestructionAfterPartialUse) {
    using nodetest::variable;
    // Each entry brings a fresh instance into one state through a lambda. A new owning member of
    // KsInstance belongs in one of these entries, so that its release is exercised here.
    const std::vector<std::pair<const char*, std::function<void(KsInstance&)>>> uses = {
        {"nothing", [](KsInstance&) {}},
        {"every query",
         [](KsInstance& i) {
             // The results are ignored: the calls are made for the arrays the instance builds and
             // keeps, which its destructor then has to release.
             i.getDenseObjectiveCoefficients();
             i.getVariableTypes();
             i.getConstraintLowerBounds();
             i.getLinearConstraintCoefficientsInRowMajor();
             i.getLinearConstraintCoefficientsInColumnMajor();
             i.getQuadraticTerms();
         }},
        {"failed builds",
         [](KsInstance& i) {
             // Four inputs are spoiled: an unknown type, a lower bound 2 above the upper bound 1,
             // a direction that is neither min nor max, and a row index the matrix cannot have.
             // The type is written directly because addVariable would turn the unknown letter into
             // 'C'.
             i.instanceData->variables->var[2]->type = '?';
             i.addConstraint(1, "", 2, 1, 0);
             i.instanceData->objectives->obj[1]->maxOrMin = "either";
             i.instanceData->linearConstraintCoefficients->rowIdx->el[0] = 7;
             // Each query throws while building its result. Whatever it had allocated by then must
             // be neither lost nor released again by the destructor.
             for (const auto& query : std::vector<std::function<void()>>{
                      [&] { i.getVariableTypes(); }, [&] { i.getConstraintLowerBounds(); },
                      [&] { i.getDenseObjectiveCoefficients(); },
                      [&] { i.getLinearConstraintCoefficientsInRowMajor(); }}) {
                 EXPECT_THROW(query(), ErrorClass);
             }
         }},
        {"nl trees still owned by their elements",
         [](KsInstance& i) {
             NonlinearExpressions* s = i.instanceData->nonlinearExpressions;
             s->numberOfNonlinearExpressions = 2;
             // The parentheses set both slots to null. Slot 0 stays that way, so the destructor
             // must cope with a missing element below the count.
             s->nl = new Nl*[2]();
             s->nl[1] = new Nl();
             s->nl[1]->expressionTree = treeOf(variable(0));
             // Collecting the indexes gives the tree an index map of its own, which has to go
             // together with the tree.
             s->nl[1]->expressionTree->collectVariableIndexes();
         }},
        {"nl trees handed to the plain map",
         [](KsInstance& i) {
             NonlinearExpressions* s = i.instanceData->nonlinearExpressions;
             s->numberOfNonlinearExpressions = 1;
             // Without parentheses the slot is uninitialised, so it has to be filled before the
             // destructor can read it.
             s->nl = new Nl*[1];
             s->nl[0] = new Nl();
             s->nl[0]->expressionTree = treeOf(variable(0));
             // Clearing the flag moves ownership away from the element. The tree is put into the
             // modified map next, and with the flag still set it would be deleted from both
             // places.
             s->nl[0]->m_bDeleteExpressionTree = false;
             i.m_mapExpressionTreesMod[0] = s->nl[0]->expressionTree;
             i.m_bModifiedTreesCopied = true;
         }},
        {"derivative arrays",
         [](KsInstance& i) {
             i.getDenseObjectiveCoefficients();
             i.m_miNonlinearVariableIndexes = newArray<int>({0, 2});
             // Two rows of three values, one row per objective. Rows and outer array are separate
             // allocations, so both levels need releasing.
             i.m_mmdObjectiveGradients = new double*[2];
             for (int k = 0; k < 2; ++k) i.m_mmdObjectiveGradients[k] = newArray<double>({0, 0, 0});
             i.m_mdConstraintFunctionValues = newArray<double>({0, 0});
             i.m_mdObjectiveFunctionValues = newArray<double>({0, 0});
             i.m_miJacobianStarts = newArray<int>({0, 1, 2});
             i.m_miJacobianIndexes = newArray<int>({0, 1});
             i.m_mdJacobianValues = newArray<double>({1, 1});
             i.m_miJacobianConstantCounts = newArray<int>({1, 1});
             i.m_jacobianPattern = new SparseJacobianMatrix();
             // The pattern borrows the starts array that m_miJacobianStarts also points to.
             // Without this flag both would free it.
             i.m_jacobianPattern->m_bOwnsArrays = false;
             i.m_jacobianPattern->starts = i.m_miJacobianStarts;
             i.m_lagrangianHessianPattern = new SparseHessianMatrix();
             i.m_lagrangianHessianPattern->hessValues = newArray<double>({1});
             i.m_adFunction = new ksad::ADFun();
         }},
        {"time domain",
         [](KsInstance& i) {
             auto* domain = new TimeDomain();
             domain->interval = new TimeDomainInterval();
             domain->stages = new TimeDomainStages();
             domain->stages->numberOfStages = 1;
             // The counts describe the arrays exactly, since the destructor has nothing else to
             // tell it how many entries to visit.
             domain->stages->stage = new TimeDomainStage*[1];
             TimeDomainStage* stage = domain->stages->stage[0] = new TimeDomainStage();
             stage->variables = new TimeDomainStageVariables();
             stage->variables->numberOfVariables = 1;
             stage->variables->var = new TimeDomainStageVar*[1];
             stage->variables->var[0] = new TimeDomainStageVar();
             // The constraints part keeps its defaults, so the destructor also meets a part that
             // exists but holds no elements.
             stage->constraints = new TimeDomainStageConstraints();
             stage->objectives = new TimeDomainStageObjectives();
             stage->objectives->numberOfObjectives = 2;
             // Slot 0 remains null while slot 1 is filled, which covers a gap in front of a real
             // element.
             stage->objectives->obj = new TimeDomainStageObj*[2]();
             stage->objectives->obj[1] = new TimeDomainStageObj();
             i.instanceData->timeDomain = domain;
         }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        auto instance = smallInstance(true);
        use(*instance);
        // None of these states fills the plain map as its owner or sets up the row index array,
        // the two things whose release is announced, so silence is expected throughout.
        EXPECT_EQ(destroyAndCapture(std::move(instance)), "");
    }
}

}  // namespace
