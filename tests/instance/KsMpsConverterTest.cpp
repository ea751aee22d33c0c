#include "ErrorMessage.h"
#include "KsInstance.h"
#include "KsMpsConverter.h"

#include <CoinPackedMatrix.hpp>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

const double kInf = DBL_MAX;

// The converter's instance after createKsInstance; the converter keeps it.
KsInstance* convert(KsMpsConverter& converter) {
    EXPECT_TRUE(converter.createKsInstance());
    return converter.m_instance;
}

template <class T>
std::vector<T> arrayOf(const T* values, int n) {
    return values == nullptr ? std::vector<T>() : std::vector<T>(values, values + n);
}

TEST(KsMpsConverter, ThreeColumnsTwoRowsFiveNonzeros) {
    KsMpsConverter converter("data/coefficients_3x2.mps");
    KsInstance* instance = convert(converter);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getInstanceName(), "THREEBYTWO");

    ASSERT_EQ(instance->getVariableNumber(), 3);
    const std::vector<std::string> columns = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const Variable* v = instance->instanceData->variables->var[i];
        EXPECT_EQ(v->name, columns[i]);
        EXPECT_EQ(v->lb, 0.0);
        EXPECT_EQ(v->ub, kInf);
        EXPECT_EQ(v->type, 'C');
    }

    ASSERT_EQ(instance->getObjectiveNumber(), 1);
    const Objective* objective = instance->instanceData->objectives->obj[0];
    EXPECT_EQ(objective->name, "COST");
    EXPECT_EQ(objective->maxOrMin, "min");
    EXPECT_EQ(objective->weight, 1.0);
    ASSERT_EQ(objective->numberOfObjCoef, 3);  // Z's zero is kept
    const std::vector<double> costs = {1.0, 3.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(objective->coef[i]->idx, i);
        EXPECT_EQ(objective->coef[i]->value, costs[i]);
    }

    ASSERT_EQ(instance->getConstraintNumber(), 2);
    const Constraint* cap = instance->instanceData->constraints->con[0];
    const Constraint* demand = instance->instanceData->constraints->con[1];
    EXPECT_EQ(cap->name, "CAP");
    EXPECT_EQ(cap->lb, -kInf);
    EXPECT_EQ(cap->ub, 10.0);
    EXPECT_EQ(demand->name, "DEMAND");
    EXPECT_EQ(demand->lb, 2.0);
    EXPECT_EQ(demand->ub, kInf);
    EXPECT_EQ(cap->constant, 0.0);

    ASSERT_EQ(instance->getLinearConstraintCoefficientNumber(), 5);
    ASSERT_TRUE(instance->getLinearConstraintCoefficientMajor());
    const SparseMatrix* byColumn = instance->getLinearConstraintCoefficientsInColumnMajor();
    ASSERT_NE(byColumn, nullptr);
    EXPECT_EQ(arrayOf(byColumn->starts, 4), (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(arrayOf(byColumn->indexes, 5), (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(arrayOf(byColumn->values, 5), (std::vector<double>{2, 1, 1, 1, 4}));
    // The arrays are the converter's matrix, lent rather than copied.
    EXPECT_EQ(instance->instanceData->linearConstraintCoefficients->value->el,
              const_cast<double*>(converter.m_coinPackedMatrix->getElements()));

    const SparseMatrix* byRow = instance->getLinearConstraintCoefficientsInRowMajor();
    ASSERT_NE(byRow, nullptr);
    EXPECT_EQ(arrayOf(byRow->starts, 3), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(arrayOf(byRow->indexes, 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(arrayOf(byRow->values, 5), (std::vector<double>{2, 1, 4, 1, 1}));

    // A second call keeps the instance it built.
    EXPECT_TRUE(converter.createKsInstance());
    EXPECT_EQ(converter.m_instance, instance);
}

// Solvers read the objective row's right-hand side r as the constant -r
// (clp solves objective_constant.mps to 1 - 5 = -4), and honour an OBJSENSE
// section given on the OBJSENSE line or the next.
TEST(KsMpsConverter, ObjectiveSenseAndConstant) {
    struct Case {
        const char* file;
        const char* maxOrMin;
        double constant;
    };
    const std::vector<Case> cases = {
        {"data/coefficients_3x2.mps", "min", 0.0},
        {"data/objective_constant.mps", "min", -5.0},
        {"data/objsense_max_next_line.mps", "max", 0.0},
        {"data/objsense_maximize_same_line.mps", "max", 0.0},
        {"data/objsense_min_same_line.mps", "min", 0.0},
        {"data/objsense_minimize_next_line.mps", "min", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KsMpsConverter converter(c.file);
        KsInstance* instance = convert(converter);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->getObjectiveNumber(), 1);
        EXPECT_EQ(instance->getObjectiveMaxOrMins()[0], c.maxOrMin);
        EXPECT_EQ(instance->getObjectiveConstants()[0], c.constant);
        EXPECT_EQ(std::signbit(instance->getObjectiveConstants()[0]), std::signbit(c.constant));
        // The sections after OBJSENSE are read whole: the objective keeps its coefficients.
        const Objective* objective = instance->instanceData->objectives->obj[0];
        EXPECT_EQ(objective->name, "COST");
        ASSERT_GE(objective->numberOfObjCoef, 2);
        EXPECT_EQ(objective->coef[0]->value, 1.0);
    }
}

TEST(KsMpsConverter, ColumnBoundsAndTypes) {
    struct Case {
        const char* file;
        int column;
        const char* name;
        double lb;
        double ub;
        char type;
    };
    const std::vector<Case> cases = {
        {"data/integer_markers.mps", 0, "X1", 0.0, kInf, 'C'},
        {"data/integer_markers.mps", 1, "B1", 0.0, 1.0, 'I'},  // integer on [0, 1] stays 'I'
        {"data/integer_markers.mps", 2, "I1", 0.0, 7.0, 'I'},
        {"data/integer_markers.mps", 3, "X2", 0.0, kInf, 'C'},
        {"data/bounds.mps", 0, "XUP", 0.0, 4.0, 'C'},
        {"data/bounds.mps", 1, "XLO", -2.0, kInf, 'C'},
        {"data/bounds.mps", 2, "XFX", 3.5, 3.5, 'C'},
        {"data/bounds.mps", 3, "XFR", -kInf, kInf, 'C'},
        {"data/bounds.mps", 4, "XMI", -kInf, kInf, 'C'},
        {"data/bounds.mps", 5, "XPL", 0.0, kInf, 'C'},
        {"data/bounds.mps", 6, "XBV", 0.0, 1.0, 'I'},
        {"data/bounds.mps", 7, "XLI", 2.0, kInf, 'I'},
        {"data/bounds.mps", 8, "XUI", 0.0, 9.0, 'I'},
        {"data/bounds.mps", 9, "XBOTH", -1.0, 1.0, 'C'},
        {"data/bounds.mps", 10, "XNONE", 0.0, kInf, 'C'},
        // Semi-continuous, which the reader also marks as integer.
        {"data/semi_continuous.mps", 0, "S", 0.0, 4.0, 'D'},
        {"data/semi_continuous.mps", 1, "X", 0.0, kInf, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        KsMpsConverter converter(c.file);
        KsInstance* instance = convert(converter);
        ASSERT_NE(instance, nullptr);
        ASSERT_GT(instance->getVariableNumber(), c.column);
        const Variable* v = instance->instanceData->variables->var[c.column];
        EXPECT_EQ(v->name, c.name);
        EXPECT_EQ(v->lb, c.lb);
        EXPECT_EQ(v->ub, c.ub);
        EXPECT_EQ(v->type, c.type);
    }
}

TEST(KsMpsConverter, RangesGiveBothRowBounds) {
    struct Row {
        const char* name;
        double lb;
        double ub;
    };
    const std::vector<Row> rows = {
        {"LESS", 7.0, 10.0}, {"MORE", 2.0, 5.0}, {"EQPLUS", 5.0, 9.0}, {"EQMINUS", 1.0, 5.0}, {"EQUAL", 5.0, 5.0},
    };
    KsMpsConverter converter("data/ranges.mps");
    KsInstance* instance = convert(converter);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getConstraintNumber(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Constraint* c = instance->instanceData->constraints->con[i];
        EXPECT_EQ(c->name, rows[i].name);
        EXPECT_EQ(c->lb, rows[i].lb) << rows[i].name;
        EXPECT_EQ(c->ub, rows[i].ub) << rows[i].name;
    }
}

// Every failure is an ErrorClass naming the file; nothing is built, and
// standard input is never read in place of a file.
TEST(KsMpsConverter, UnreadableFiles) {
    struct Case {
        const char* file;
        const char* messageStart;
    };
    const std::vector<Case> cases = {
        {"data/missing.mps", "the MPS file data/missing.mps could not be read (Coin6001E Unable to open"},
        {"data/not_mps.mps", "the MPS file data/not_mps.mps could not be read (Coin6002E Unknown image"},
        {"data", "the MPS file data could not be read ("},
        {"stdin", "the MPS file stdin could not be read (Coin6001E"},
        {"-", "the MPS file - could not be read (Coin6001E"},
        {"data/objsense_unknown_word.mps",
         "the MPS file data/objsense_unknown_word.mps could not be read: its OBJSENSE section gives LARGEST where "
         "MAX, MAXIMIZE, MIN or MINIMIZE belongs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KsMpsConverter converter(c.file);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string message = kstest::errorMessageOf([&] { converter.createKsInstance(); });
            EXPECT_EQ(message.compare(0, std::string(c.messageStart).size(), c.messageStart), 0) << message;
            EXPECT_EQ(converter.m_instance, nullptr);
        }
    }
}

TEST(KsMpsConverter, SampleModels) {
    struct Case {
        const char* file;
        const char* name;
        int columns;
        int rows;
        int nonzeros;
        int integers;
        double ub;  // of every column; every lower bound is 0
        const char* lastColumn;
        const char* lastRow;
        double lastCost;
    };
    const std::vector<Case> cases = {
        {"afiro", "AFIRO", 32, 27, 83, 0, kInf, "X39", "X51", 10.0},
        {"p0033", "P0033", 33, 16, 98, 33, 1.0, "C189", "ZBESTROW", 318.0},
        {"lseu", "LSEU", 89, 28, 309, 89, 1.0, "C189", "R128", 318.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KsMpsConverter converter(std::string("/usr/share/coin/Data/Sample/") + c.file + ".mps");
        KsInstance* instance = convert(converter);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getInstanceName(), c.name);
        ASSERT_EQ(instance->getVariableNumber(), c.columns);
        ASSERT_EQ(instance->getConstraintNumber(), c.rows);
        EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), c.nonzeros);
        EXPECT_EQ(instance->getNumberOfIntegerVariables(), c.integers);
        EXPECT_EQ(instance->getNumberOfBinaryVariables(), 0);
        for (int i = 0; i < c.columns; ++i) {
            EXPECT_EQ(instance->getVariableLowerBounds()[i], 0.0);
            EXPECT_EQ(instance->getVariableUpperBounds()[i], c.ub);
        }
        EXPECT_EQ(instance->instanceData->variables->var[c.columns - 1]->name, c.lastColumn);
        EXPECT_EQ(instance->instanceData->constraints->con[c.rows - 1]->name, c.lastRow);
        EXPECT_EQ(instance->getDenseObjectiveCoefficients()[0][c.columns - 1], c.lastCost);
        EXPECT_EQ(instance->getObjectiveMaxOrMins()[0], "min");
        EXPECT_EQ(instance->getObjectiveConstants()[0], 0.0);
        const SparseMatrix* byColumn = instance->getLinearConstraintCoefficientsInColumnMajor();
        ASSERT_NE(byColumn, nullptr);
        EXPECT_EQ(byColumn->starts[c.columns], c.nonzeros);
        EXPECT_NE(instance->getLinearConstraintCoefficientsInRowMajor(), nullptr);
    }
}

// The reader adds the extension ".mps" to a name that has none.
TEST(KsMpsConverter, NameWithoutExtension) {
    KsMpsConverter converter("data/coefficients_3x2");
    KsInstance* instance = convert(converter);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getVariableNumber(), 3);
}

}  // namespace
