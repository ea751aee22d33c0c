/*
 * Tests what KsInstance answers about its own data: counts, variable, objective and constraint
 * arrays, the linear matrix in both orientations, quadratic terms and the check of nonlinear
 * trees. The tests fill instanceData through setters or by writing to its sections, then ask
 * through getters, which read a section on first use and keep the result. Order therefore matters:
 * a section has to be changed before it is first queried, unless the test is about the kept
 * answer. The last part damages a small valid instance and expects an exact message.
 */
#include "InstanceBuilders.h"
#include "KsInstance.h"
#include "NodeBuilders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using instancetest::pairs;
using instancetest::smallInstance;
using instancetest::smallMatrix;
using nodetest::errorMessageOf;

// Copies an array into a vector so that EXPECT_EQ compares contents, not addresses. A null array
// gives an empty vector, so a missing result fails the comparison instead of being read.
template <class T>
std::vector<T> arrayOf(const T* a, int n) {
    return a == nullptr ? std::vector<T>() : std::vector<T>(a, a + n);
}

// Compares a matrix with the expected compressed form, where starts[k] to starts[k + 1] bounds the
// entries of column or row k: 4 starts for the 3 variables, or 3 for the 2 constraints. The ASSERT
// leaves only this helper; the calling test goes on after it.
void expectMatrix(const SparseMatrix* a, bool byColumns) {
    ASSERT_NE(a, nullptr);
    const instancetest::SmallMatrix expected = smallMatrix(byColumns);
    EXPECT_EQ(a->isColumnMajor, byColumns);
    EXPECT_EQ(a->startSize, static_cast<int>(expected.starts.size()));
    EXPECT_EQ(a->valueSize, 4);
    EXPECT_EQ(arrayOf(a->starts, a->startSize), expected.starts);
    EXPECT_EQ(arrayOf(a->indexes, a->valueSize), expected.indexes);
    EXPECT_EQ(arrayOf(a->values, a->valueSize), expected.values);
}

// The parameter says whether the coefficients are stored by columns (true) or by rows. The answers
// must be the same either way, apart from which matrix is the stored one.
class SmallInstanceQueries : public ::testing::TestWithParam<bool> {};

TEST_P(SmallInstanceQueries, CountsArraysAndBothOrientations) {
    const bool byColumns = GetParam();
    auto instance = smallInstance(byColumns);
    EXPECT_EQ(instance->getInstanceName(), "small");
    EXPECT_EQ(instance->getVariableNumber(), 3);
    EXPECT_EQ(instance->getObjectiveNumber(), 2);
    EXPECT_EQ(instance->getConstraintNumber(), 2);
    EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 4);
    EXPECT_EQ(instance->getNumberOfQuadraticTerms(), 0);
    EXPECT_EQ(instance->getNumberOfNonlinearExpressions(), 0);

    EXPECT_EQ(arrayOf(instance->getVariableTypes(), 3), (std::vector<char>{'C', 'I', 'B'}));
    EXPECT_EQ(arrayOf(instance->getVariableLowerBounds(), 3), (std::vector<double>{0, -1, 0}));
    EXPECT_EQ(arrayOf(instance->getVariableUpperBounds(), 3), (std::vector<double>{10, DBL_MAX, 1}));
    EXPECT_EQ(arrayOf(instance->getVariableNames(), 3), (std::vector<std::string>{"x0", "x1", "x2"}));
    EXPECT_EQ(instance->getNumberOfIntegerVariables(), 1);
    EXPECT_EQ(instance->getNumberOfBinaryVariables(), 1);
    EXPECT_EQ(instance->getNumberOfSemiContinuousVariables(), 0);
    EXPECT_EQ(instance->getNumberOfSemiIntegerVariables(), 0);
    EXPECT_EQ(instance->getNumberOfStringVariables(), 0);

    EXPECT_EQ(arrayOf(instance->getObjectiveMaxOrMins(), 2), (std::vector<std::string>{"min", "max"}));
    EXPECT_EQ(arrayOf(instance->getObjectiveConstants(), 2), (std::vector<double>{5, 0}));
    // The weights are read from the member itself, so an objective getter has to run first to fill
    // it. The second weight is NaN, which is unequal even to itself, hence isnan.
    EXPECT_EQ(instance->m_mdObjectiveWeights[0], 1.0);
    EXPECT_TRUE(std::isnan(instance->m_mdObjectiveWeights[1]));
    SparseVector** sparse = instance->getObjectiveCoefficients();
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(arrayOf(sparse[0]->indexes, sparse[0]->number), (std::vector<int>{0, 2}));
    EXPECT_EQ(arrayOf(sparse[1]->values, sparse[1]->number), (std::vector<double>{2}));
    double** dense = instance->getDenseObjectiveCoefficients();
    ASSERT_NE(dense, nullptr);
    // The dense row has a slot for each variable: the sparse indexes 0 and 2 become 1, 0, -1, with
    // 0 for the variable the objective does not use.
    EXPECT_EQ(arrayOf(dense[0], 3), (std::vector<double>{1, 0, -1}));
    EXPECT_EQ(arrayOf(dense[1], 3), (std::vector<double>{0, 2, 0}));
    // The same address again shows that the rows are built once and kept by the instance, so a
    // caller must not free them.
    EXPECT_EQ(instance->getDenseObjectiveCoefficients(), dense);

    EXPECT_EQ(arrayOf(instance->getConstraintLowerBounds(), 2), (std::vector<double>{1, -DBL_MAX}));
    EXPECT_EQ(arrayOf(instance->getConstraintUpperBounds(), 2), (std::vector<double>{1, 8}));
    // Constants and type letters also come straight from members, after the bound getters have
    // processed the section. Bounds 1 and 1 give E, and -DBL_MAX to 8 gives L.
    EXPECT_EQ(arrayOf(instance->m_mdConstraintConstants, 2), (std::vector<double>{0, 0.5}));
    EXPECT_EQ(arrayOf(instance->m_mcConstraintTypes, 2), (std::vector<char>{'E', 'L'}));
    EXPECT_EQ(arrayOf(instance->getConstraintNames(), 2), (std::vector<std::string>{"c0", "c1"}));

    EXPECT_EQ(instance->getLinearConstraintCoefficientMajor(), byColumns);
    SparseMatrix* columns = instance->getLinearConstraintCoefficientsInColumnMajor();
    SparseMatrix* rows = instance->getLinearConstraintCoefficientsInRowMajor();
    expectMatrix(columns, true);
    expectMatrix(rows, false);
    // The stored orientation is wrapped in place; the other is transposed once and kept.
    const LinearConstraintCoefficients* section = instance->instanceData->linearConstraintCoefficients;
    // The matrix in the stored orientation shares the section's arrays, which the equal pointers
    // below prove, so it must not own them. The transposed one has arrays of its own.
    SparseMatrix* stored = byColumns ? columns : rows;
    EXPECT_FALSE(stored->m_bOwnsArrays);
    EXPECT_EQ(stored->starts, section->start->el);
    EXPECT_EQ(stored->values, section->value->el);
    EXPECT_TRUE((byColumns ? rows : columns)->m_bOwnsArrays);
    EXPECT_EQ(instance->getLinearConstraintCoefficientsInColumnMajor(), columns);
    EXPECT_EQ(instance->getLinearConstraintCoefficientsInRowMajor(), rows);

    EXPECT_EQ(instance->getQuadraticTerms(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByColumnsAndByRows, SmallInstanceQueries, ::testing::Bool());

TEST(KsInstanceQueries, EmptyInstance) {
    // A default instance has its sections but nothing in them. The process methods count this as
    // success and the array getters return null, so a caller must look at the count before reading
    // an array. Without coefficients the major is reported as column.
    KsInstance instance;
    EXPECT_EQ(instance.getVariableNumber(), 0);
    EXPECT_TRUE(instance.processVariables());
    EXPECT_EQ(instance.getVariableTypes(), nullptr);
    EXPECT_EQ(instance.getVariableLowerBounds(), nullptr);
    EXPECT_EQ(instance.getNumberOfIntegerVariables(), 0);
    EXPECT_EQ(instance.getNumberOfBinaryVariables(), 0);
    EXPECT_EQ(instance.getNumberOfSemiContinuousVariables(), 0);
    EXPECT_EQ(instance.getNumberOfSemiIntegerVariables(), 0);
    EXPECT_EQ(instance.getNumberOfStringVariables(), 0);
    EXPECT_TRUE(instance.processObjectives());
    EXPECT_EQ(instance.getObjectiveMaxOrMins(), nullptr);
    EXPECT_EQ(instance.getDenseObjectiveCoefficients(), nullptr);
    EXPECT_TRUE(instance.processConstraints());
    EXPECT_EQ(instance.getConstraintLowerBounds(), nullptr);
    EXPECT_TRUE(instance.processLinearConstraintCoefficients());
    EXPECT_TRUE(instance.getLinearConstraintCoefficientMajor());
    EXPECT_EQ(instance.getLinearConstraintCoefficientsInColumnMajor(), nullptr);
    EXPECT_EQ(instance.getLinearConstraintCoefficientsInRowMajor(), nullptr);
    EXPECT_EQ(instance.getQuadraticTerms(), nullptr);
    EXPECT_TRUE(instance.checkNonlinearExpressions());
}

TEST(KsInstanceQueries, CountsAreCachedAndNeedTheirSection) {
    struct Case {
        const char* message;
        std::function<void(InstanceData&)> removeSection;
        std::function<int(KsInstance&)> count;
    };
    // Each case frees one section, clears its pointer and asks for the count kept there. Clearing
    // matters: the count can only notice a missing section by its null pointer, and a stale one
    // would be read after the delete.
    const std::vector<Case> cases = {
        {"data object undefined in method getVariableNumber()",
         [](InstanceData& d) {
             delete d.variables;
             d.variables = nullptr;
         },
         [](KsInstance& i) { return i.getVariableNumber(); }},
        {"data object undefined in method getObjectiveNumber()",
         [](InstanceData& d) {
             delete d.objectives;
             d.objectives = nullptr;
         },
         [](KsInstance& i) { return i.getObjectiveNumber(); }},
        {"data object undefined in method getConstraintNumber()",
         [](InstanceData& d) {
             delete d.constraints;
             d.constraints = nullptr;
         },
         [](KsInstance& i) { return i.getConstraintNumber(); }},
        {"data object undefined in method getLinearConstraintCoefficientNumber()",
         [](InstanceData& d) {
             delete d.linearConstraintCoefficients;
             d.linearConstraintCoefficients = nullptr;
         },
         [](KsInstance& i) { return i.getLinearConstraintCoefficientNumber(); }},
        {"data object undefined in method getNumberOfQuadraticTerms()",
         [](InstanceData& d) {
             delete d.quadraticCoefficients;
             d.quadraticCoefficients = nullptr;
         },
         [](KsInstance& i) { return i.getNumberOfQuadraticTerms(); }},
        {"data object undefined in method getNumberOfNonlinearExpressions()",
         [](InstanceData& d) {
             delete d.nonlinearExpressions;
             d.nonlinearExpressions = nullptr;
         },
         [](KsInstance& i) { return i.getNumberOfNonlinearExpressions(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The count is asked for only after the section is gone. On a shared instance, a count
        // already cached could be returned without a look at the section.
        auto instance = smallInstance(true);
        c.removeSection(*instance->instanceData);
        EXPECT_EQ(errorMessageOf([&] { c.count(*instance); }), c.message);
    }

    // Once read, a count is not read again.
    auto instance = smallInstance(true);
    EXPECT_EQ(instance->getNumberOfQuadraticTerms(), 0);
    // The section now claims 5 terms that it does not hold, but the caller still gets the cached
    // 0.
    instance->instanceData->quadraticCoefficients->numberOfQuadraticTerms = 5;
    EXPECT_EQ(instance->getNumberOfQuadraticTerms(), 0);

    KsInstance empty;
    delete empty.instanceHeader;
    empty.instanceHeader = nullptr;
    EXPECT_EQ(errorMessageOf([&] { empty.getInstanceName(); }),
              "instanceHeader object undefined in method getInstanceName()");
}

TEST(KsInstanceQueries, InstanceNameIsCachedOnceNotEmpty) {
    KsInstance instance;
    // An empty name is not kept, which is why the name set next is seen. From then on "first" is
    // cached: the later setter reaches the header, but the getter still gives the old name.
    EXPECT_EQ(instance.getInstanceName(), "");
    instance.setInstanceName("first");
    EXPECT_EQ(instance.getInstanceName(), "first");
    instance.setInstanceName("second");
    EXPECT_EQ(instance.instanceHeader->name, "second");
    EXPECT_EQ(instance.getInstanceName(), "first");
}

TEST(KsInstanceQueries, LinearCoefficientsNeedVariablesAndConstraints) {
    auto instance = std::make_unique<KsInstance>();
    // Only the variable count is set, so there are no constraints. The two numbers after each
    // array are its first and last index, inclusive: 0 and 1 for two values, 0 and 2 for three
    // starts.
    instance->setVariableNumber(2);
    instance->setLinearConstraintCoefficients(2, true, instancetest::newArray<double>({1, 2}), 0, 1,
                                              instancetest::newArray<int>({0, 0}), 0, 1,
                                              instancetest::newArray<int>({0, 1, 2}), 0, 2);
    EXPECT_EQ(instance->instanceData->linearConstraintCoefficients->numberOfValues, 2);
    // The section holds 2 values, yet without constraints the count is 0 and both matrices are
    // null. The cached member stays at -1, so this 0 was not stored as the count.
    EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 0);
    EXPECT_EQ(instance->m_iLinearConstraintCoefficientNumber, -1);
    EXPECT_EQ(instance->getLinearConstraintCoefficientsInColumnMajor(), nullptr);
    EXPECT_EQ(instance->getLinearConstraintCoefficientsInRowMajor(), nullptr);
}

TEST(KsInstanceQueries, ConstraintTypeLetters) {
    struct Case {
        double lb, ub;
        char letter;
    };
    // Equal bounds give E, two different finite ones R, a lower bound alone G, an upper one alone
    // L, and none U. DBL_MAX and a true infinity both count as no bound, as the last case shows.
    const std::vector<Case> cases = {
        {1, 1, 'E'}, {-DBL_MAX, DBL_MAX, 'U'},   {0, DBL_MAX, 'G'}, {-DBL_MAX, 5, 'L'},
        {0, 5, 'R'}, {-INFINITY, INFINITY, 'U'},
    };
    KsInstance instance;
    instance.setConstraintNumber(static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        instance.addConstraint(static_cast<int>(i), "", cases[i].lb, cases[i].ub, 0);
    }
    // The letters are read from the member below, which no getter fills on the way, so the section
    // has to be processed first.
    instance.processConstraints();
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(instance.m_mcConstraintTypes[i], cases[i].letter) << i;
}

TEST(KsInstanceQueries, VariableTypesAreCounted) {
    const std::string letters = "CIBDJSIB";
    KsInstance instance;
    instance.setVariableNumber(static_cast<int>(letters.size()));
    for (std::size_t i = 0; i < letters.size(); ++i) instance.addVariable(static_cast<int>(i), "", 0, 1, letters[i]);
    EXPECT_EQ(instance.getNumberOfIntegerVariables(), 2);
    EXPECT_EQ(instance.getNumberOfBinaryVariables(), 2);
    EXPECT_EQ(instance.getNumberOfSemiContinuousVariables(), 1);
    EXPECT_EQ(instance.getNumberOfSemiIntegerVariables(), 1);
    EXPECT_EQ(instance.getNumberOfStringVariables(), 1);
    EXPECT_EQ(std::string(instance.getVariableTypes(), letters.size()), letters);
}

TEST(KsInstanceQueries, DenseCoefficientsOfAnObjectiveWithoutCoefficientsAreZero) {
    KsInstance instance;
    instance.setVariableNumber(2);
    instance.addVariable(0, "", 0, 1, 'C');
    instance.addVariable(1, "", 0, 1, 'C');
    instance.setObjectiveNumber(1);
    // An objective without any pairs still gets a dense row, filled with zeros, and a sparse
    // vector whose number is 0, so neither is null.
    instance.addObjective(-1, "", "max", 0, 1, pairs({}).get());
    double** dense = instance.getDenseObjectiveCoefficients();
    ASSERT_NE(dense, nullptr);
    EXPECT_EQ(arrayOf(dense[0], 2), (std::vector<double>{0, 0}));
    EXPECT_EQ(instance.getObjectiveCoefficients()[0]->number, 0);
}

// The sparse pairs and the dense row give the same linear part, so that an
// objective's value and its gradient agree: a repeated index keeps its last value.
TEST(KsInstanceQueries, RepeatedObjectiveIndexKeepsTheLastValue) {
    KsInstance instance;
    instance.setVariableNumber(3);
    for (int j = 0; j < 3; ++j) instance.addVariable(j, "", 0, 1, 'C');
    instance.setObjectiveNumber(1);
    // Variable 1 is given three times, with 1, 2 and then 5, and 5 must win. The temporary made by
    // pairs dies at the end of this statement while the getters below still find the data, so the
    // objective has to hold its own copy.
    instance.addObjective(-1, "", "min", 0, 1, pairs({{1, 1.0}, {0, 4.0}, {1, 2.0}, {1, 5.0}, {2, 3.0}}).get());
    const double* dense = instance.getDenseObjectiveCoefficients()[0];
    EXPECT_EQ(arrayOf(dense, 3), (std::vector<double>{4, 5, 3}));

    const SparseVector* sparse = instance.getObjectiveCoefficients()[0];
    EXPECT_EQ(arrayOf(sparse->indexes, sparse->number), (std::vector<int>{1, 0, 1, 1, 2}));
    const double x[] = {0.5, 2.0, -1.0};
    double sum = 0.0;
    for (int j = 0; j < sparse->number; ++j) sum += sparse->values[j] * x[sparse->indexes[j]];
    // The sparse form keeps all five positions, so the earlier entries of variable 1 must not add
    // to the total. Summed as given they would make 8 for it and 2 + 16 - 3 = 15 in all; with 5
    // alone it is 2 + 10 - 3 = 9. These numbers are exact in binary, so plain equality will do.
    EXPECT_EQ(sum, 4 * 0.5 + 5 * 2.0 + 3 * -1.0);
    // The section keeps what was given.
    EXPECT_EQ(instance.instanceData->objectives->obj[0]->coef[0]->value, 1.0);
}

TEST(KsInstanceQueries, QuadraticTermsInDocumentOrder) {
    auto instance = smallInstance(false);
    // The terms are written straight into the section, and before the first query, since the
    // result is kept from then on.
    QuadraticCoefficients* q = instance->instanceData->quadraticCoefficients;
    q->numberOfQuadraticTerms = 2;
    q->qTerm = new QuadraticTerm*[2];
    q->qTerm[0] = new QuadraticTerm();
    q->qTerm[0]->idx = -2;
    q->qTerm[0]->idxOne = 0;
    q->qTerm[0]->idxTwo = 2;
    q->qTerm[0]->coef = 2.5;
    // coef is not set for this term, so the expected 0 below is its default.
    q->qTerm[1] = new QuadraticTerm();
    q->qTerm[1]->idx = 1;
    q->qTerm[1]->idxOne = 1;
    q->qTerm[1]->idxTwo = 1;
    QuadraticTerms* terms = instance->getQuadraticTerms();
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(arrayOf(terms->rowIndexes, 2), (std::vector<int>{-2, 1}));
    EXPECT_EQ(arrayOf(terms->varOneIndexes, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(arrayOf(terms->varTwoIndexes, 2), (std::vector<int>{2, 1}));
    EXPECT_EQ(arrayOf(terms->coefficients, 2), (std::vector<double>{2.5, 0}));
    EXPECT_EQ(instance->getQuadraticTerms(), terms);
}

// ---- failures ----

QuadraticTerm* qTerm(int idx, int idxOne, int idxTwo) {
    auto* q = new QuadraticTerm();
    q->idx = idx;
    q->idxOne = idxOne;
    q->idxTwo = idxTwo;
    q->coef = 1;
    return q;
}

// Puts the given pointers into the section in their order. The terms themselves are not copied,
// and a null entry stands for a term that was never defined. Use it on an instance without terms:
// an array already there would be replaced, not freed.
void setQuadraticTerms(KsInstance& instance, std::vector<QuadraticTerm*> terms) {
    QuadraticCoefficients* q = instance.instanceData->quadraticCoefficients;
    q->numberOfQuadraticTerms = static_cast<int>(terms.size());
    q->qTerm = new QuadraticTerm*[terms.size()];
    std::copy(terms.begin(), terms.end(), q->qTerm);
}

// Makes the tree the only nl element of the instance, in the given row. A null root is allowed and
// gives an element whose tree object exists but holds no nodes. As with the quadratic terms, the
// section should be empty before.
void setNonlinearExpression(KsInstance& instance, int row, KsnLNode* root) {
    NonlinearExpressions* s = instance.instanceData->nonlinearExpressions;
    s->numberOfNonlinearExpressions = 1;
    s->nl = new Nl*[1];
    s->nl[0] = new Nl();
    s->nl[0]->idx = row;
    s->nl[0]->expressionTree = new KsExpressionTree();
    s->nl[0]->expressionTree->m_rootNode = root;
}

// One kind of damage: spoil alters a valid instance, query is the call that must notice it, and
// message is the complete text expected.
struct FailureCase {
    const char* name;
    std::function<void(KsInstance&)> spoil;
    std::function<void(KsInstance&)> query;
    std::string message;
};

// A query over bad data fails with a message naming what is wrong, and fails
// the same way when asked again: no build is marked done before it succeeds.
TEST(KsInstanceQueries, BadDataFailsEveryTime) {
    using nodetest::node;
    using nodetest::variable;
    // Some of these reach the same checks by different ways: objectives and dense both meet a bad
    // coefficient, and columns and rows both check the stored arrays, whether or not a transpose
    // would follow.
    const auto variables = [](KsInstance& i) { i.processVariables(); };
    const auto objectives = [](KsInstance& i) { i.processObjectives(); };
    const auto dense = [](KsInstance& i) { i.getDenseObjectiveCoefficients(); };
    const auto constraints = [](KsInstance& i) { i.processConstraints(); };
    const auto columns = [](KsInstance& i) { i.getLinearConstraintCoefficientsInColumnMajor(); };
    const auto rows = [](KsInstance& i) { i.getLinearConstraintCoefficientsInRowMajor(); };
    const auto quadratic = [](KsInstance& i) { i.getQuadraticTerms(); };
    const auto nonlinear = [](KsInstance& i) { i.checkNonlinearExpressions(); };
    // The explicit return type matters: plain deduction would drop the reference, and a spoil step
    // would then change a copy.
    const auto linear = [](KsInstance& i) -> LinearConstraintCoefficients& {
        return *i.instanceData->linearConstraintCoefficients;
    };
    // The instance has 3 variables, 2 objectives, 2 constraints and 4 matrix values stored by
    // columns. So variables run from 0 to 2, rows from -2 to 1, and the 4 starts from 0 to 4. Most
    // bad indexes are the nearest ones outside, such as variable 3 or row -3. The spoil functions
    // that capture by reference use linear, which has to live as long as this table is used.
    const std::vector<FailureCase> cases = {
        {"missing variable",
         [](KsInstance& i) {
             delete i.instanceData->variables->var[2];
             i.instanceData->variables->var[2] = nullptr;
         },
         variables, "processVariables(): var element was never defined"},
        {"unknown variable type", [](KsInstance& i) { i.instanceData->variables->var[1]->type = 'X'; }, variables,
         "unknown variable type"},
        {"variable count changed after it was read",
         [](KsInstance& i) {
             // This first read caches 3, so the 5 set next no longer agrees with it. Without the
             // read there would be no earlier count to differ from.
             i.getVariableNumber();
             i.setVariableNumber(5);
         },
         variables, "processVariables(): the number of variables changed after it was first read"},
        {"missing objective",
         [](KsInstance& i) {
             delete i.instanceData->objectives->obj[1];
             i.instanceData->objectives->obj[1] = nullptr;
         },
         objectives, "processObjectives(): obj element was never defined"},
        {"maxOrMin is case-sensitive", [](KsInstance& i) { i.instanceData->objectives->obj[1]->maxOrMin = "Max"; },
         dense, "wrong objective maxOrMin"},
        {"coefficient count without coefficients",
         [](KsInstance& i) {
             // The count stays at 1 while the array goes. The entry is freed before the array,
             // which holds the only pointer to it.
             Objective* o = i.instanceData->objectives->obj[1];
             delete o->coef[0];
             delete[] o->coef;
             o->coef = nullptr;
         },
         objectives, "objective coefficient number inconsistent with objective coefficient array"},
        {"objective coefficient of no variable",
         [](KsInstance& i) { i.instanceData->objectives->obj[0]->coef[1]->idx = 3; }, dense,
         "processObjectives(): objective 0 has a coefficient for variable index 3, which is not a variable"},
        {"objective coefficient left at its default index",
         [](KsInstance& i) { i.instanceData->objectives->obj[1]->coef[0]->idx = -1; }, objectives,
         "processObjectives(): objective 1 has a coefficient for variable index -1, which is not a variable"},
        {"negative coefficient count",
         [](KsInstance& i) {
             // The entries are freed while numberOfObjCoef still tells how many there are; once it
             // is -1, a loop over the count would reach none of them.
             Objective* o = i.instanceData->objectives->obj[0];
             for (int j = 0; j < o->numberOfObjCoef; ++j) {
                 delete o->coef[j];
                 o->coef[j] = nullptr;
             }
             o->numberOfObjCoef = -1;
         },
         objectives, "processObjectives(): objective 0 has a negative number of coefficients"},
        {"infeasible constraint", [](KsInstance& i) { i.addConstraint(1, "", 5, 0, 0); }, constraints,
         "Constraint  1 is infeasible"},
        {"lower bound at infinity", [](KsInstance& i) { i.addConstraint(0, "", DBL_MAX, DBL_MAX, 0); }, constraints,
         "Constraint  0 is infeasible"},
        {"missing constraint",
         [](KsInstance& i) {
             delete i.instanceData->constraints->con[0];
             i.instanceData->constraints->con[0] = nullptr;
         },
         constraints, "processConstraints(): con element was never defined"},
        {"row and column indexes both present",
         [&](KsInstance& i) { linear(i).colIdx->setIntVector(linear(i).rowIdx->el, 4); }, rows,
         "ambiguous linear constraint coefficient major"},
        {"row index of no constraint", [&](KsInstance& i) { linear(i).rowIdx->el[3] = 2; }, rows,
         "processLinearConstraintCoefficients(): index 2 of value 3 is not a constraint"},
        {"negative row index", [&](KsInstance& i) { linear(i).rowIdx->el[0] = -1; }, columns,
         "processLinearConstraintCoefficients(): index -1 of value 0 is not a constraint"},
        {"start array one short", [&](KsInstance& i) { linear(i).start->numberOfEl = 3; }, columns,
         "processLinearConstraintCoefficients(): the start array must have 4 entries, one more than the variables"},
        {"start array not from 0", [&](KsInstance& i) { linear(i).start->el[0] = 1; }, columns,
         "processLinearConstraintCoefficients(): the start array must run from 0 to the number of values"},
        {"last start beyond the values", [&](KsInstance& i) { linear(i).start->el[3] = 5; }, columns,
         "processLinearConstraintCoefficients(): the start array must run from 0 to the number of values"},
        {"starts going down", [&](KsInstance& i) { linear(i).start->el[1] = 3; }, rows,
         "processLinearConstraintCoefficients(): start entry 2 is less than the one before it"},
        {"fewer values than declared", [&](KsInstance& i) { linear(i).value->numberOfEl = 3; }, columns,
         "processLinearConstraintCoefficients(): the index and value arrays must have 4 entries, the number of values"},
        {"values without indexes",
         [&](KsInstance& i) {
             // The replacement is an empty IntVector, not a null pointer: the 4 values are still
             // there, but nothing tells their rows.
             delete linear(i).rowIdx;
             linear(i).rowIdx = new IntVector();
         },
         columns, "processLinearConstraintCoefficients(): the values have no row or column indexes"},
        {"quadratic term count without terms",
         [](KsInstance& i) { i.instanceData->quadraticCoefficients->numberOfQuadraticTerms = 2; }, quadratic,
         "quadratic term number inconsistent with quadratic term array"},
        {"quadratic term in a row beyond the constraints",
         [](KsInstance& i) {
             // The first term is valid and the second is not, so the message must name position 1:
             // the check has to go on past a good term.
             setQuadraticTerms(i, {qTerm(0, 0, 1), qTerm(2, 0, 1)});
         },
         quadratic, "getQuadraticTerms(): qTerm 1 has row index 2, which is neither an objective nor a constraint"},
        {"quadratic term in a row before the objectives",
         [](KsInstance& i) { setQuadraticTerms(i, {qTerm(-3, 0, 1)}); }, quadratic,
         "getQuadraticTerms(): qTerm 0 has row index -3, which is neither an objective nor a constraint"},
        {"quadratic term of no variable", [](KsInstance& i) { setQuadraticTerms(i, {qTerm(-2, 0, 3)}); }, quadratic,
         "getQuadraticTerms(): qTerm 0 has idxTwo variable index 3, which is not a variable"},
        {"quadratic term with idxOne left at its default",
         [](KsInstance& i) { setQuadraticTerms(i, {qTerm(0, -1, 0)}); }, quadratic,
         "getQuadraticTerms(): qTerm 0 has idxOne variable index -1, which is not a variable"},
        {"missing quadratic term",
         [](KsInstance& i) {
             setQuadraticTerms(i, {qTerm(0, 0, 0), nullptr});
         },
         quadratic, "getQuadraticTerms(): qTerm 1 was never defined"},
        {"nl row beyond the constraints", [](KsInstance& i) { setNonlinearExpression(i, 2, variable(0)); }, nonlinear,
         "checkNonlinearExpressions(): nl element 0 has row index 2, which is neither an objective nor a constraint"},
        {"nl variable of no variable",
         [](KsInstance& i) {
             // Row -1 is valid, and so is the first child. The bad index sits in the second, so
             // the check has to walk the whole tree, not just look at its root.
             setNonlinearExpression(i, -1, node<KsnLNodeTimes>({variable(0), variable(3)}));
         },
         nonlinear, "checkNonlinearExpressions(): nl element 0 uses variable index 3, which is not a variable"},
        {"nl variable without idx",
         [](KsInstance& i) { setNonlinearExpression(i, 0, node<KsnLNodeExp>({new KsnLNodeVariable()})); }, nonlinear,
         "checkNonlinearExpressions(): nl element 0 uses variable index -1, which is not a variable"},
        {"nl max without children", [](KsInstance& i) { setNonlinearExpression(i, 0, node<KsnLNodeMax>()); }, nonlinear,
         "checkNonlinearExpressions(): nl element 0 has a max node with the wrong number of children"},
        {"nl operator missing a child",
         [](KsInstance& i) { setNonlinearExpression(i, 1, node<KsnLNodeMinus>({variable(0)})); }, nonlinear,
         "checkNonlinearExpressions(): nl element 0 has a missing node"},
        {"nl without a tree", [](KsInstance& i) { setNonlinearExpression(i, 0, nullptr); }, nonlinear,
         "checkNonlinearExpressions(): nl element 0 has no expression tree"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh instance for each case keeps the damage and the cached results of one from
        // hiding the message of the next.
        auto instance = smallInstance(true);
        c.spoil(*instance);
        EXPECT_EQ(errorMessageOf([&] { c.query(*instance); }), c.message);
        // The same call on the same instance. Had the failed build left a flag or a half-filled
        // result behind, this one could return quietly or fail in another way.
        EXPECT_EQ(errorMessageOf([&] { c.query(*instance); }), c.message);
    }
}

// A tree that passes the check evaluates within the instance's variables.
TEST(KsInstanceQueries, WellFormedNonlinearExpressionsPass) {
    using nodetest::node;
    using nodetest::variable;
    auto instance = smallInstance(true);
    // Row -2 is the last objective and variable 2 the last variable, so both are at the edge of
    // what is valid. The variable with a child of its own must pass too, as the child is a
    // well-formed number, and the if has the three children it needs.
    setNonlinearExpression(*instance, -2,
                           node<KsnLNodeSum>({variable(2), nodetest::withChildren(variable(0), {nodetest::number(1)}),
                                              node<KsnLNodeIf>({variable(1), new KsnLNodePI(), new KsnLNodeE()})}));
    EXPECT_TRUE(instance->checkNonlinearExpressions());
}

}  // namespace
