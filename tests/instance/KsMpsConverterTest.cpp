#include "ErrorMessage.h"
#include "KsInstance.h"
#include "KsMpsConverter.h"

#include <CoinPackedMatrix.hpp>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const double kInf = DBL_MAX;

// A file of the given text in a folder of its own, removed with the object.
class MpsFile {
public:
    explicit MpsFile(const std::string& text) {
        char pattern[] = "/tmp/ks_mps_XXXXXX";
        m_sFolder = mkdtemp(pattern);
        std::ofstream(name(), std::ios::binary) << text;
    }
    ~MpsFile() { std::filesystem::remove_all(m_sFolder); }
    MpsFile(const MpsFile&) = delete;
    MpsFile& operator=(const MpsFile&) = delete;

    std::string name() const { return m_sFolder + "/model.mps"; }

private:
    std::string m_sFolder;
};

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
        {"data/not_mps.mps",
         "the MPS file data/not_mps.mps could not be read: line 1: the card begins with This, which is no section"},
        {"data", "the MPS file data could not be read ("},
        {"stdin", "the MPS file stdin could not be read (Coin6001E"},
        {"-", "the MPS file - could not be read (Coin6001E"},
        // What passes the card check may still be refused by CoinMpsIO itself.
        {"data/bad_number.mps", "the MPS file data/bad_number.mps could not be read (Coin3002W Bad image at line 6 <"},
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

// The start of a small fixed-format model; cases add their cards.
const std::string kHead = "NAME          T\nROWS\n N  COST\n L  LIM\nCOLUMNS\n";
const std::string kBody = kHead + "    X         COST         1.0   LIM          2.0\n";
const std::string kTail = "RHS\n    RHS       LIM          4.0\n";

// Files that CoinMpsIO crashes on, reads as another model or reads past its
// buffers are refused before it sees them, with the line at fault.
TEST(KsMpsConverter, MalformedFilesAreRefusedNamingTheLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string why;  // after "could not be read: "
    };
    const std::string longName(165, 'C');
    const std::vector<Case> cases = {
        {"a column name of 165 characters", kHead + "    " + longName + " COST 1.0\n" + kTail + "ENDATA\n",
         "line 6: a field of 165 characters, longer than the 159 a name or number may have"},
        {"a problem name of 160 characters", "NAME " + std::string(160, 'N') + "\nROWS\n",
         "line 1: a field of 160 characters, longer than the 159 a name or number may have"},
        {"a long row name and no value", kHead + "    X         COSTROWNAME\n" + kTail + "ENDATA\n",
         "line 6: a COLUMNS card gives a column name and one or two pairs of a row name and a value"},
        {"an RHS card ending in a long name in column 15", kBody + "RHS\n    RHS       LIMITROWNAME\nENDATA\n",
         "line 8: an RHS card gives a set name and one or two pairs of a row name and a value"},
        {"a COLUMNS card ending in a long name in column 40",
         kHead + "    X         COST      1.0            LIMITROWNAME\n" + kTail + "ENDATA\n",
         "line 6: a COLUMNS card gives a column name and one or two pairs of a row name and a value"},
        {"a lone sign joining a long name in column 15", kBody + "RHS\n    RHS       -  LIMITROWNAME\nENDATA\n",
         "line 8: an RHS card gives a set name and one or two pairs of a row name and a value"},
        // CoinMpsIO asserts such a card shorter than 81 characters once it has laid out its tabs.
        {"a BOUNDS card of 400 tabs", kBody + kTail + "BOUNDS\n UP" + std::string(400, '\t') + "BND X 3.0\nENDATA\n",
         "line 10: a BOUNDS card gives a bound type (UP, LO, FX, FR, MI, PL, BV, LI, UI or SC), a set name, a column "
         "name and, for most types, a value"},
        // CoinMpsIO then read on past ENDATA, and crashed on the card after it.
        {"a card ending in a lone sign",
         "NAME\nROWS\n L  LEIIIIIII\nCOLUMNS\nRHS\n    RHS       LESS  .0  MORE         2\n    RHPLUS     S      -\n"
         "ENDATA\n    RHA       LESSkkkkk",
         "line 7: the card holds a lone - where a name or number belongs"},
        {"a field that a lone sign makes too long",
         kBody + "RHS\n    RHS       LIM  - " + std::string(158, '9') + "\nENDATA\n",
         "line 8: a field of 160 characters, longer than the 159 a name or number may have"},
        {"RHS before any other section", std::string("RHS\n1  ", 7),
         "line 1: the file begins with RHS where the NAME card belongs"},
        {"an unknown section with control bytes", "RANGESNAME T\nROWS\n NST  1.$0\n\001\004ENDATA\n",
         "line 1: the card begins with RANGESNAME, which is no section of an MPS file"},
        {"a control byte", kBody + "    Y         COST  \001  1.0\n" + kTail + "ENDATA\n",
         "line 7: the byte 0x01 is not text"},
        {"a NUL byte", kBody + std::string("    Y         COST\0 1.0\n", 24) + kTail + "ENDATA\n",
         "line 7: the byte 0x00 is not text"},
        {"a byte that begins no UTF-8 character", kBody + "    Y\xff        COST         1.0\n" + kTail + "ENDATA\n",
         "line 7: the byte 0xFF is not text"},
        {"a carriage return inside a card", "NAME T\rROWS\n", "line 1: the byte 0x0D is not text"},
        {"a card longer than the reader's buffer", kBody + "* " + std::string(900, 'x') + "\n" + kTail + "ENDATA\n",
         "line 7: the card is longer than 877 characters"},
        // Cards in the standard columns, each but for one flaw.
        {"a card in the standard columns padded past the reader's buffer",
         kHead + "    X         COST      1.0" + std::string(900, ' ') + "\n" + kTail + "ENDATA\n",
         "line 6: the card is longer than 877 characters"},
        {"a lone sign in the standard columns", kBody + "RHS\n    RHS       LIM       -     \nENDATA\n",
         "line 8: the card holds a lone - where a name or number belongs"},
        {"a lone sign in a BOUNDS card in the standard columns",
         kBody + kTail + "BOUNDS\n UP BND       X         -  \nENDATA\n",
         "line 10: the card holds a lone - where a name or number belongs"},
        {"a ROWS card in the standard columns with a field too many", "NAME T\nROWS\n N  COST      1\n",
         "line 3: a ROWS card gives a row type (N, E, L or G) and a row name"},
        {"a marker in the standard columns", kHead + "    M         'MARKER'  'INTBEG'  \n" + kTail + "ENDATA\n",
         "line 6: a marker card marks 'INTORG' or 'INTEND'"},
        {"a control byte in the standard columns",
         kHead + "    X         COST      1.0\001     \n" + kTail + "ENDATA\n",
         "line 6: the byte 0x01 is not text"},
        {"COLUMNS before ROWS", "NAME T\nCOLUMNS\n    X  COST  1.0\nROWS\n N  COST\nENDATA\n",
         "line 2: the COLUMNS section comes before the ROWS section"},
        {"ROWS twice", kBody + "ROWS\n", "line 7: the ROWS section comes after the COLUMNS section"},
        {"RHS after BOUNDS", kBody + "BOUNDS\n UP BND       X            3.0\n" + kTail + "ENDATA\n",
         "line 9: the RHS section comes after the BOUNDS section"},
        {"BOUNDS twice", kBody + "BOUNDS\nBOUNDS\nENDATA\n", "line 8: the BOUNDS section is given twice"},
        {"no COLUMNS section", "NAME T\nROWS\n N  COST\nRHS\nENDATA\n",
         "line 4: the RHS section comes before the COLUMNS section"},
        {"no ENDATA card", kBody + kTail, "it ends without an ENDATA card"},
        {"no NAME card", "ROWS\n N  COST\nENDATA\n", "line 1: the file begins with ROWS where the NAME card belongs"},
        {"an empty file", "", "it holds no NAME card"},
        {"only comments", "* a note\n\n", "it holds no NAME card"},
        {"a data card in the NAME section", "NAME T\n    X\nROWS\n",
         "line 2: a data card stands outside the sections ROWS, COLUMNS, RHS, RANGES and BOUNDS"},
        {"a card that begins with a tab", kHead + "\tX\tCOST\t1.0\n" + kTail + "ENDATA\n",
         "line 6: the card begins with a tab; a data card begins with a blank, a section card with its name"},
        {"an unknown row type", "NAME T\nROWS\n NST  1.$0\n",
         "line 3: a ROWS card gives a row type (N, E, L or G) and a row name"},
        {"a ROWS card without a name", "NAME T\nROWS\n N\n",
         "line 3: a ROWS card gives a row type (N, E, L or G) and a row name"},
        {"a COLUMNS card with a pair and a half",
         kHead + "    X         COST      1.0            LIM\n" + kTail + "ENDATA\n",
         "line 6: a COLUMNS card gives a column name and one or two pairs of a row name and a value"},
        {"an RHS card without a value", kBody + "RHS\n    RHS       LIM\nENDATA\n",
         "line 8: an RHS card gives a set name and one or two pairs of a row name and a value"},
        {"a RANGES card of six fields", kBody + kTail + "RANGES\n    R  LIM  1  LIM  2  LIM\nENDATA\n",
         "line 10: a RANGES card gives a set name and one or two pairs of a row name and a value"},
        {"an unknown bound type", kBody + kTail + "BOUNDS\n XX BND       X            3.0\nENDATA\n",
         "line 10: a BOUNDS card gives a bound type (UP, LO, FX, FR, MI, PL, BV, LI, UI or SC), a set name, a column "
         "name and, for most types, a value"},
        {"a BOUNDS card of two fields", kBody + kTail + "BOUNDS\n UP X\nENDATA\n",
         "line 10: a BOUNDS card gives a bound type (UP, LO, FX, FR, MI, PL, BV, LI, UI or SC), a set name, a column "
         "name and, for most types, a value"},
        {"an unknown marker", kHead + "    M  'MARKER'  'INTBEG'\n" + kTail + "ENDATA\n",
         "line 6: a marker card marks 'INTORG' or 'INTEND'"},
        {"IEEE numbers", "NAME T FREEIEEE\nROWS\n", "line 1: numbers coded as IEEE bytes are not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MpsFile file(c.text);
        KsMpsConverter converter(file.name());
        const std::string message = kstest::errorMessageOf([&] { converter.createKsInstance(); });
        EXPECT_EQ(message, "the MPS file " + file.name() + " could not be read: " + c.why);
        EXPECT_EQ(converter.m_instance, nullptr);
    }
}

// Reading stops at the first NUL byte: a file that is a device without end is refused, not read forever.
TEST(KsMpsConverter, EndlessZeroBytesAreRefused) {
    MpsFile file("");
    std::filesystem::remove(file.name());
    std::filesystem::create_symlink("/dev/zero", file.name());
    KsMpsConverter converter(file.name());
    EXPECT_EQ(kstest::errorMessageOf([&] { converter.createKsInstance(); }),
              "the MPS file " + file.name() + " could not be read: line 1: the byte 0x00 is not text");
}

// A section or a set the converter does not carry would leave the model
// solved without it: the file is refused, naming the section.
TEST(KsMpsConverter, SectionsNotCarriedAreRefused) {
    const std::string notCarried = " section is not read from MPS files, and the model cannot be solved without it";
    struct Case {
        const char* what;
        std::string text;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"QUADOBJ", kBody + kTail + "QUADOBJ\n    X         X            1.0\nENDATA\n",
         "line 9: the QUADOBJ" + notCarried},
        {"QSECTION", kBody + kTail + "QSECTION      COST\n    X         X            1.0\nENDATA\n",
         "line 9: the QSECTION" + notCarried},
        {"QMATRIX", kBody + kTail + "QMATRIX\nENDATA\n", "line 9: the QMATRIX" + notCarried},
        {"CSECTION", kBody + kTail + "CSECTION      CONE1     0.0          QUAD\n    X\nENDATA\n",
         "line 9: the CSECTION" + notCarried},
        {"SOS", kBody + kTail + "SOS\n S1 SET1\n    X         1\nENDATA\n", "line 9: the SOS" + notCarried},
        {"BASIS", kBody + kTail + "BASIS\nENDATA\n", "line 9: the BASIS" + notCarried},
        {"INDICATORS", kBody + kTail + "INDICATORS\n IF LIM X 1\nENDATA\n", "line 9: the INDICATORS" + notCarried},
        {"OBJNAME", "NAME          T\nOBJNAME\n    COST\nROWS\n", "line 2: the OBJNAME" + notCarried},
        // A quadratic objective may follow the linear model's ENDATA card under a NAME card of its own.
        {"QUADOBJ after ENDATA",
         kBody + kTail + "ENDATA\nNAME          T\nQUADOBJ\n    X         X            1.0\nENDATA\n",
         "line 11: the QUADOBJ" + notCarried},
        {"SOS markers", kHead + " S1 SOS       'MARKER'                 'SOSORG'\n" + kTail + "ENDATA\n",
         "line 6: special ordered sets are not read from MPS files, and the model cannot be solved without them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MpsFile file(c.text);
        KsMpsConverter converter(file.name());
        EXPECT_EQ(kstest::errorMessageOf([&] { converter.createKsInstance(); }),
                  "the MPS file " + file.name() + " could not be read: " + c.why);
    }
    const std::vector<std::pair<const char*, const char*>> samples = {
        {"share2qp", "line 498: the QUADOBJ"}, {"spec_sections", "line 39: the SOS"}, {"conic", "line 32: the SOS"}};
    for (const auto& [sample, why] : samples) {
        SCOPED_TRACE(sample);
        const std::string name = std::string("/usr/share/coin/Data/Sample/") + sample + ".mps";
        KsMpsConverter converter(name);
        EXPECT_EQ(kstest::errorMessageOf([&] { converter.createKsInstance(); }),
                  "the MPS file " + name + " could not be read: " + why + notCarried);
    }
}

std::string withCrLf(const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// The text with blanks before each line end, where many writers pad their cards.
std::string withBlanksAtLineEnds(const std::string& text, const std::string& blanks) {
    std::string padded;
    for (char c : text) {
        if (c == '\n') padded += blanks;
        padded += c;
    }
    return padded;
}

// What the card check lets through reads as CoinMpsIO reads it: fixed-format
// names holding blanks, omitted set names, CRLF line ends, UTF-8 names, "#"
// comments (which CoinMpsIO crashes on after the first section) and whatever follows ENDATA.
TEST(KsMpsConverter, ValidVariantsStillRead) {
    struct Case {
        const char* what;
        std::string text;
        const char* column;
        double ub;
        double rowUb;
    };
    const std::vector<Case> cases = {
        {"names holding blanks",
         "NAME          T\nROWS\n N  COST\n L  MY ROW\nCOLUMNS\n    X 1       COST      1.0            MY ROW    2.0\n"
         "RHS\n    RHS       MY ROW    4.0\nBOUNDS\n UP BND       X 1       3.0\nENDATA\n",
         "X1", 3.0, 4.0},
        {"set names left blank",
         kBody + "RHS\n              LIM          4.0\nBOUNDS\n UP           X            3.0\nENDATA\n", "X", 3.0,
         4.0},
        {"CRLF line ends", withCrLf(kBody + kTail + "BOUNDS\n UP BND       X            3.0\nENDATA\n"), "X", 3.0, 4.0},
        // Cards in their columns padded with blanks go as they stand, the others written anew.
        {"cards in the standard columns, padded",
         kHead + "    X         COST      1.0            LIM       2.0       \nRHS\n    RHS       LIM       4.0   \n"
                 "RANGES\n    RNG       LIM       1.0\nBOUNDS\n UP BND       X         3.0   \nENDATA\n",
         "X", 3.0, 4.0},
        {"blanks after the last field",
         withBlanksAtLineEnds(kBody + kTail + "BOUNDS\n UP BND       X            3.0\nENDATA\n", "    "), "X", 3.0,
         4.0},
        {"blanks after the last field and CRLF",
         withCrLf(withBlanksAtLineEnds(kBody + kTail + "BOUNDS\n UP\tBND\tX\t3.0\nENDATA\n", "  ")), "X", 3.0, 4.0},
        {"a last line without its line end", kBody + kTail + "BOUNDS\n UP BND       X            3.0   \nENDATA", "X",
         3.0, 4.0},
        // CoinMpsIO reads past the end of these BOUNDS cards, which end in a
        // long name in column 15 while every name before had 8 characters at most.
        {"a long name in column 15 at a card's end",
         kHead + "     XLONGNAME1  COST  1.0  LIM  2.0\n" + kTail + "BOUNDS\n FR BND       XLONGNAME1\nENDATA\n",
         "XLONGNAME1", kInf, 4.0},
        {"a tab that moves a long name to column 15",
         kHead + "     XLONGNAME1  COST  1.0  LIM  2.0\n" + kTail + "BOUNDS\n FR BND X \tXLONGNAME1\nENDATA\n",
         "XLONGNAME1", kInf, 4.0},
        {"tabs in a BOUNDS card", kBody + kTail + "BOUNDS\n UP\tBND\tX\t3.0\nENDATA\n", "X", 3.0, 4.0},
        {"a lone sign before a value", kBody + "RHS\n    RHS       LIM       - 4.0\nENDATA\n", "X", kInf, -4.0},
        {"a UTF-8 name",
         "NAME T FREE\nROWS\n N COST\n L LIM\nCOLUMNS\n X\xc3\xa9 COST 1.0 LIM 2.0\nRHS\n RHS LIM 4.0\nENDATA\n",
         "X\xc3\xa9", kInf, 4.0},
        {"hash comments",
         "# made by hand\n" + kHead + "# the column\n    X         COST         1.0   LIM          2.0\n" + kTail +
             "ENDATA\n",
         "X", kInf, 4.0},
        {"cards after ENDATA", kBody + kTail + "ENDATA\nWritten by hand, not read\n", "X", kInf, 4.0},
        {"bytes and long lines after ENDATA", kBody + kTail + "ENDATA\n\x01\xff\n" + std::string(1000, 'x') + "\n", "X",
         kInf, 4.0},
        // Right-hand sides all 0, the RHS section left out before each section that may follow.
        {"no RHS section before ENDATA", kBody + "ENDATA\n", "X", kInf, 0.0},
        {"no RHS section before RANGES", kBody + "RANGES\n    RNG       LIM          1.0\nENDATA\n", "X", kInf, 0.0},
        {"no RHS section before BOUNDS", kBody + "BOUNDS\n UP BND       X            3.0\nENDATA\n", "X", 3.0, 0.0},
        {"long names in free format",
         "NAME T FREE\nROWS\n N COST\n L LIMITROWNAME\nCOLUMNS\n XLONGNAME1 COST 1.0 LIMITROWNAME 2.0\n"
         "RHS\n RHS LIMITROWNAME 4.0\nBOUNDS\n FR BND       XLONGNAME1\nENDATA\n",
         "XLONGNAME1", kInf, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MpsFile file(c.text);
        KsMpsConverter converter(file.name());
        ASSERT_EQ(kstest::errorMessageOf([&] { converter.createKsInstance(); }), "<no error>");
        KsInstance* instance = converter.m_instance;
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->getVariableNumber(), 1);
        ASSERT_EQ(instance->getConstraintNumber(), 1);
        EXPECT_EQ(instance->instanceData->variables->var[0]->name, c.column);
        EXPECT_EQ(instance->getVariableUpperBounds()[0], c.ub);
        EXPECT_EQ(instance->getConstraintUpperBounds()[0], c.rowUb);
        EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 1);
    }
}

}  // namespace
