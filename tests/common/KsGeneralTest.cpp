/*
 * Exercises the data records of KsGeneral.h and transposeSparseMatrix: what a record holds once
 * built, what it refuses, and who frees its arrays. The flag m_bOwnsArrays runs through much of
 * it, as it decides whether the record or the caller frees the arrays. Larger tests walk a table
 * of cases and add the case to the failure message. Refusal takes three forms that callers must
 * tell apart: constructors and unknown status codes throw ErrorClass, the setters return false for
 * bad lists, and the transposition returns null.
 */
#include "ErrorClass.h"
#include "KsGeneral.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the elements out so that they compare by value. A record with a null array and a count of
// 0 gives an empty list.
std::vector<int> elementsOf(const IntVector& v) { return std::vector<int>(v.el, v.el + v.numberOfEl); }

// A default record has null arrays and counts of 0 but already owns what it will be given, so code
// that lends it an array must clear the flag itself. Constructors that take sizes allocate at
// once; the contents of those arrays are not checked here, so nothing should rely on them.
TEST(GeneralRecords, DefaultsAfterConstruction) {
    IntVector iv;
    EXPECT_TRUE(iv.m_bOwnsArrays);
    EXPECT_EQ(iv.numberOfEl, 0);
    EXPECT_EQ(iv.el, nullptr);

    IntVector sized(3);
    EXPECT_TRUE(sized.m_bOwnsArrays);
    EXPECT_EQ(sized.numberOfEl, 3);
    EXPECT_NE(sized.el, nullptr);

    DoubleVector dv;
    EXPECT_TRUE(dv.m_bOwnsArrays);
    EXPECT_EQ(dv.numberOfEl, 0);
    EXPECT_EQ(dv.el, nullptr);

    SparseVector sv(2);
    EXPECT_TRUE(sv.m_bOwnsArrays);
    EXPECT_EQ(sv.number, 2);
    EXPECT_NE(sv.indexes, nullptr);
    EXPECT_NE(sv.values, nullptr);

    SparseMatrix sm;
    EXPECT_TRUE(sm.m_bOwnsArrays);
    EXPECT_TRUE(sm.isColumnMajor);
    EXPECT_EQ(sm.startSize, 0);
    EXPECT_EQ(sm.valueSize, 0);
    EXPECT_EQ(sm.starts, nullptr);
    EXPECT_EQ(sm.indexes, nullptr);
    EXPECT_EQ(sm.values, nullptr);

    // The arguments are the orientation, the length of starts and the length of indexes and
    // values. The length of starts is one more than the number of rows, so 4 stands for 3 rows.
    SparseMatrix byRows(false, 4, 5);
    EXPECT_FALSE(byRows.isColumnMajor);
    EXPECT_EQ(byRows.startSize, 4);
    EXPECT_EQ(byRows.valueSize, 5);
    EXPECT_NE(byRows.starts, nullptr);

    SparseJacobianMatrix jac;
    EXPECT_TRUE(jac.m_bOwnsArrays);
    EXPECT_EQ(jac.startSize, 0);
    EXPECT_EQ(jac.valueSize, 0);
    EXPECT_EQ(jac.starts, nullptr);
    EXPECT_EQ(jac.conVals, nullptr);
    EXPECT_EQ(jac.indexes, nullptr);
    EXPECT_EQ(jac.values, nullptr);

    SparseHessianMatrix hess;
    EXPECT_TRUE(hess.m_bOwnsArrays);
    EXPECT_EQ(hess.hessDimension, 0);
    EXPECT_EQ(hess.hessRowIdx, nullptr);
    EXPECT_EQ(hess.hessColIdx, nullptr);
    EXPECT_EQ(hess.hessValues, nullptr);

    QuadraticTerms quad;
    EXPECT_EQ(quad.rowIndexes, nullptr);
    EXPECT_EQ(quad.varOneIndexes, nullptr);
    EXPECT_EQ(quad.varTwoIndexes, nullptr);
    EXPECT_EQ(quad.coefficients, nullptr);

    // A null list means that nothing was stored for that status, which differs from a list stored
    // with no elements.
    BasisStatus basis;
    for (IntVector* list : {basis.basic, basis.atLower, basis.atUpper, basis.isFree, basis.superbasic, basis.unknown})
        EXPECT_EQ(list, nullptr);

    DocumentHeader header;
    for (const std::string* s : {&header.name, &header.source, &header.description, &header.fileCreator,
                                 &header.licence})
        EXPECT_EQ(*s, "");

    OtherOptionEnumeration enumeration;
    EXPECT_TRUE(enumeration.m_bOwnsArrays);
    EXPECT_EQ(enumeration.numberOfEl, 0);
    EXPECT_EQ(enumeration.value, "");
    EXPECT_EQ(enumeration.description, "");

    // The unit is preset while the value is 0, so a record filled with a value alone still has a
    // unit.
    StorageAmount storage;
    EXPECT_EQ(storage.unit, "byte");
    EXPECT_EQ(storage.description, "");
    EXPECT_EQ(storage.value, 0.0);
    CPUSpeed speed;
    EXPECT_EQ(speed.unit, "hertz");
    EXPECT_EQ(speed.description, "");
    EXPECT_EQ(speed.value, 0.0);
    CPUNumber number;
    EXPECT_EQ(number.description, "");
    EXPECT_EQ(number.value, 0);
    TimeSpan time;
    EXPECT_EQ(time.unit, "second");
    EXPECT_EQ(time.value, 0.0);
}

// A negative size must be refused before it reaches new[]. Each record is built inside a lambda,
// so the constructor throws only when the loop calls it within the try block.
TEST(GeneralRecords, NegativeSizesAreErrors) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { IntVector v(-1); }, "negative array size in IntVector constructor"},
        {[] { DoubleVector v(-2); }, "negative array size in DoubleVector constructor"},
        {[] { SparseVector v(-1); }, "negative array size in SparseVector constructor"},
        {[] { SparseMatrix m(true, -1, 0); }, "negative array size in SparseMatrix constructor"},
        {[] { SparseMatrix m(true, 2, -1); }, "negative array size in SparseMatrix constructor"},
    };
    for (const auto& c : cases) {
        // This start value makes a constructor that fails to throw show up as a wrong message.
        std::string message = "<no error>";
        try {
            c.first();
        } catch (const ErrorClass& e) {
            message = e.m_sErrorMessage;
        }
        EXPECT_EQ(message, c.second);
    }
}

// Each case points a record at the caller's arrays, clears the flag and deletes
// the record; the arrays must come through intact (and be freed once, by us).
TEST(GeneralRecords, NonOwningRecordLeavesArraysIntact) {
    // The integers run from 1 to 12 and the reals from 0.5 to 7.5 in row order, so the check after
    // each case can count along and needs no second copy. The arrays live on the stack, and a
    // record that deleted one would be in error at once.
    int ints[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    double reals[2][4] = {{0.5, 1.5, 2.5, 3.5}, {4.5, 5.5, 6.5, 7.5}};
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"IntVector",
         [&] {
             auto* r = new IntVector();
             // The flag has to be cleared before the delete, since the destructor goes by it.
             r->m_bOwnsArrays = false;
             r->numberOfEl = 4;
             r->el = ints[0];
             delete r;
         }},
        {"OtherOptionEnumeration",
         [&] {
             // The flag concerns the array alone; the strings of the record free themselves in
             // either case.
             auto* r = new OtherOptionEnumeration();
             r->m_bOwnsArrays = false;
             r->numberOfEl = 4;
             r->el = ints[0];
             r->value = "up";
             delete r;
         }},
        {"DoubleVector",
         [&] {
             auto* r = new DoubleVector();
             r->m_bOwnsArrays = false;
             r->numberOfEl = 4;
             r->el = reals[0];
             delete r;
         }},
        {"SparseVector",
         [&] {
             auto* r = new SparseVector(0);
             // This constructor takes a size and owns its arrays. They are freed by hand before
             // the pointers are overwritten, because with the flag cleared nobody would free them
             // later.
             delete[] r->indexes;
             delete[] r->values;
             r->m_bOwnsArrays = false;
             r->number = 4;
             r->indexes = ints[0];
             r->values = reals[0];
             delete r;
         }},
        {"SparseMatrix",
         [&] {
             auto* r = new SparseMatrix();
             r->m_bOwnsArrays = false;
             r->starts = ints[0];
             r->indexes = ints[1];
             r->values = reals[0];
             delete r;
         }},
        {"SparseJacobianMatrix",
         [&] {
             auto* r = new SparseJacobianMatrix();
             r->m_bOwnsArrays = false;
             r->starts = ints[0];
             r->conVals = ints[1];
             r->indexes = ints[2];
             r->values = reals[0];
             delete r;
         }},
        {"SparseHessianMatrix",
         [&] {
             auto* r = new SparseHessianMatrix();
             r->m_bOwnsArrays = false;
             r->hessRowIdx = ints[0];
             r->hessColIdx = ints[1];
             r->hessValues = reals[1];
             delete r;
         }},
    };
    for (const auto& c : cases) {
        c.second();
        // Both counters start again for each case, so damage done by one record is reported under
        // its name.
        int expectedInt = 1;
        for (auto& row : ints)
            for (int v : row) EXPECT_EQ(v, expectedInt++) << c.first;
        double expectedReal = 0.5;
        for (auto& row : reals)
            for (double v : row) {
                // Halves are exact in binary and each step adds 1, so comparing with == is right
                // here.
                EXPECT_EQ(v, expectedReal) << c.first;
                expectedReal += 1;
            }
    }
}

TEST(GeneralRecords, SetIntVectorCopiesAndTakesOwnership) {
    // One call of setIntVector on a record that already holds {9, 9}. startOwning tells whether
    // those two elements are its own copy or a borrowed array, and expected is what it must hold
    // afterwards, which for a refused call is still {9, 9}.
    struct Case {
        const char* what;
        bool startOwning;
        std::vector<int> input;
        bool nullInput;
        int ni;
        bool expectedResult;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"owning, replaced", true, {4, 5, 6}, false, 3, true, {4, 5, 6}},
        {"owning, prefix copied", true, {4, 5, 6}, false, 2, true, {4, 5}},
        {"owning, empty list", true, {}, false, 0, true, {}},
        {"null with zero count", true, {}, true, 0, true, {}},
        {"borrowed array is dropped, not freed", false, {7}, false, 1, true, {7}},
        {"negative count refused", true, {1}, false, -1, false, {9, 9}},
        {"null with elements refused", true, {}, true, 2, false, {9, 9}},
    };
    for (const Case& c : cases) {
        // Serves as the first content and as a witness: whatever the call does with the old array,
        // these two elements must stay 9.
        int borrowed[2] = {9, 9};
        IntVector v;
        if (c.startOwning) {
            // The record copies the elements, so it starts out with an array of its own.
            v.setIntVector(borrowed, 2);
        } else {
            // The record now points into the stack. Replacing its list must drop this pointer
            // without freeing it.
            v.m_bOwnsArrays = false;
            v.numberOfEl = 2;
            v.el = borrowed;
        }
        std::vector<int> input = c.input;
        // Null is passed explicitly, because data() of an empty vector may or may not be null.
        EXPECT_EQ(v.setIntVector(c.nullInput ? nullptr : input.data(), c.ni), c.expectedResult) << c.what;
        EXPECT_EQ(elementsOf(v), c.expected) << c.what;
        EXPECT_EQ(v.numberOfEl, static_cast<int>(c.expected.size())) << c.what;
        // After success the record owns a fresh array, even if it was borrowing before and even if
        // the list is empty: el is not null for a count of 0. It must point neither at the old
        // array nor at the input, which the caller remains free to change or release.
        if (c.expectedResult) {
            EXPECT_TRUE(v.m_bOwnsArrays) << c.what;
            EXPECT_NE(v.el, borrowed) << c.what;
            EXPECT_NE(v.el, nullptr) << c.what;
            if (!input.empty()) {
                EXPECT_NE(v.el, input.data()) << c.what;
            }
        }
        EXPECT_EQ(borrowed[0], 9) << c.what;
        EXPECT_EQ(borrowed[1], 9) << c.what;
    }
}

TEST(GeneralRecords, BasisStatusStoresByStatusCode) {
    // Pairs a status code with the list it selects. The pointer to member lets one loop check the
    // chosen list and the five others alike.
    struct Case {
        int status;
        IntVector* BasisStatus::*list;
    };
    const Case cases[] = {
        {1, &BasisStatus::basic},  {2, &BasisStatus::atLower},    {3, &BasisStatus::atUpper},
        {4, &BasisStatus::isFree}, {5, &BasisStatus::superbasic}, {6, &BasisStatus::unknown},
    };
    for (const Case& c : cases) {
        // A new record for each code, so that a list left from the code before cannot hide a wrong
        // choice.
        BasisStatus basis;
        const int first[] = {3, 1, 4};
        const int second[] = {2};
        EXPECT_TRUE(basis.setIntVector(c.status, first, 3));
        // Only the chosen list is created.
        for (const Case& other : cases) EXPECT_EQ(basis.*other.list != nullptr, other.status == c.status);
        EXPECT_EQ(elementsOf(*(basis.*c.list)), (std::vector<int>{3, 1, 4}));
        // Storing again replaces, it does not append.
        EXPECT_TRUE(basis.setIntVector(c.status, second, 1));
        EXPECT_EQ(elementsOf(*(basis.*c.list)), (std::vector<int>{2}));
        // An empty list is present with no elements.
        EXPECT_TRUE(basis.setIntVector(c.status, nullptr, 0));
        // Stops the test here if the list is missing, as the next line dereferences it.
        ASSERT_NE(basis.*c.list, nullptr);
        EXPECT_EQ((basis.*c.list)->numberOfEl, 0);
        // Bad arguments leave the list alone.
        EXPECT_FALSE(basis.setIntVector(c.status, first, -1));
        // The list was empty before the refused call, so a count of 0 shows that neither the three
        // elements nor the negative count was taken over.
        EXPECT_EQ((basis.*c.list)->numberOfEl, 0);
    }
}

TEST(GeneralRecords, BasisStatusRefusesUnknownStatus) {
    // 0 and 7 lie just outside the valid codes 1 to 6. The refusal must come before any list is
    // created, which the loop at the end checks.
    for (int status : {0, 7, -1}) {
        BasisStatus basis;
        const int values[] = {1};
        std::string message = "<no error>";
        try {
            basis.setIntVector(status, values, 1);
        } catch (const ErrorClass& e) {
            message = e.m_sErrorMessage;
        }
        EXPECT_EQ(message, "Unknown basis status encountered in BasisStatus::setIntVector") << status;
        for (IntVector* list : {basis.basic, basis.atLower, basis.atUpper, basis.isFree, basis.superbasic,
                                basis.unknown})
            EXPECT_EQ(list, nullptr) << status;
    }
}

TEST(GeneralRecords, HeaderAndEnumerationSetters) {
    DocumentHeader header;
    EXPECT_TRUE(header.setHeader("n", "s", "d", "f", "l"));
    // The second call overwrites all five fields. An empty string replaces the old text too; it
    // does not mean that the field is to be kept.
    EXPECT_TRUE(header.setHeader("name", "", "a <b>", "", "lic"));
    EXPECT_EQ(header.name, "name");
    EXPECT_EQ(header.source, "");
    EXPECT_EQ(header.description, "a <b>");
    EXPECT_EQ(header.fileCreator, "");
    EXPECT_EQ(header.licence, "lic");

    OtherOptionEnumeration e;
    const int indexes[] = {0, 3};
    EXPECT_TRUE(e.setOtherOptionEnumeration("up", "upper bound", indexes, 2));
    EXPECT_EQ(e.value, "up");
    EXPECT_EQ(e.description, "upper bound");
    EXPECT_EQ(elementsOf(e), (std::vector<int>{0, 3}));
    // Null with a count of 1 is refused as a whole: the value stays "up" and the indexes stay {0,
    // 3}, so a caller never finds the new text beside the old list.
    EXPECT_FALSE(e.setOtherOptionEnumeration("down", "", nullptr, 1));
    EXPECT_EQ(e.value, "up");
    EXPECT_EQ(elementsOf(e), (std::vector<int>{0, 3}));
}

// A sparse matrix held in vectors. Vector k along the major direction (columns if isColumnMajor,
// else rows) has its entries from starts[k] up to but not including starts[k + 1], so starts has
// one element more than there are such vectors and its last element is the number of values.
struct Matrix {
    bool isColumnMajor;
    std::vector<int> starts;
    std::vector<int> indexes;
    std::vector<double> values;
};

// Copies the arrays by the sizes the record states, so a wrong startSize or valueSize shows up as
// a difference in the vectors.
Matrix matrixOf(const SparseMatrix& m) {
    return {m.isColumnMajor, std::vector<int>(m.starts, m.starts + m.startSize),
            std::vector<int>(m.indexes, m.indexes + m.valueSize),
            std::vector<double>(m.values, m.values + m.valueSize)};
}

// An empty matrix still hands over non-null arrays: null means "no matrix".
std::unique_ptr<SparseMatrix> transpose(const Matrix& m, int dimension) {
    // data() of an empty vector may be null, so these stand in for it. With valueSize 0 there is
    // no element to be read from them.
    static const int noIndex = 0;
    static const double noValue = 0;
    // The caller owns the returned matrix, and the unique_ptr deletes it; a refusal gives an empty
    // pointer.
    return std::unique_ptr<SparseMatrix>(transposeSparseMatrix(
        m.isColumnMajor, static_cast<int>(m.starts.size()), static_cast<int>(m.values.size()), m.starts.data(),
        m.indexes.empty() ? &noIndex : m.indexes.data(), m.values.empty() ? &noValue : m.values.data(), dimension));
}

// Compares field by field, so a failure tells which array differs.
void expectSameMatrix(const Matrix& actual, const Matrix& expected, const char* what) {
    EXPECT_EQ(actual.isColumnMajor, expected.isColumnMajor) << what;
    EXPECT_EQ(actual.starts, expected.starts) << what;
    EXPECT_EQ(actual.indexes, expected.indexes) << what;
    EXPECT_EQ(actual.values, expected.values) << what;
}

TEST(TransposeSparseMatrix, ConvertsOrientationAndBack) {
    // dimension is the number of rows when the input is stored by columns and the number of
    // columns when it is stored by rows. The arrays cannot tell it, since trailing empty rows or
    // columns leave no trace in them.
    struct Case {
        const char* what;
        Matrix input;
        int dimension;
        Matrix expected;
    };
    // In the first case column 0 holds 1 and 2, and column 2 holds 3 and 0. By rows that is 1 and
    // 3 in columns 0 and 2, then 2 and 0 in the same columns, so starts becomes {0, 2, 4}. In the
    // third case the single 8 in row 1 and column 3 gives five starts for four columns, all 0 but
    // the last.
    const std::vector<Case> cases = {
        // 2 x 3 by columns, middle column empty, an explicit zero kept.
        {"2x3 by columns",
         {true, {0, 2, 2, 4}, {0, 1, 0, 1}, {1, 2, 3, 0}},
         2,
         {false, {0, 2, 4}, {0, 2, 0, 2}, {1, 3, 2, 0}}},
        // Rows given out of order within a column come out in column order.
        {"unsorted minor indexes",
         {true, {0, 2, 3}, {1, 0, 1}, {5, 6, 7}},
         2,
         {false, {0, 1, 3}, {0, 0, 1}, {6, 5, 7}}},
        {"empty rows and columns",
         {false, {0, 0, 1, 1}, {3}, {8}},
         4,
         {true, {0, 0, 0, 0, 1}, {1}, {8}}},
        {"no nonzeros", {true, {0, 0}, {}, {}}, 2, {false, {0, 0, 0}, {}, {}}},
    };
    for (const Case& c : cases) {
        auto once = transpose(c.input, c.dimension);
        // matrixOf dereferences the result, so a null must end the test before that.
        ASSERT_NE(once, nullptr) << c.what;
        EXPECT_TRUE(once->m_bOwnsArrays) << c.what;
        expectSameMatrix(matrixOf(*once), c.expected, c.what);
    }
    // Transposing twice gives a matrix with sorted minor indexes back unchanged.
    const Matrix original = cases[0].input;
    // The dimension changes between the two calls: 2 rows going in, then 3 columns coming back.
    // The round trip needs sorted input, because the transposition puts the indexes of each vector
    // in ascending order and would not restore another order.
    auto once = transpose(original, 2);
    ASSERT_NE(once, nullptr);
    auto twice = transpose(matrixOf(*once), 3);
    ASSERT_NE(twice, nullptr);
    expectSameMatrix(matrixOf(*twice), original, "round trip");
}

TEST(TransposeSparseMatrix, UnusableInputGivesNull) {
    // These three arrays form a valid 2 x 2 matrix with 1 and 2 on the diagonal. The cases spoil
    // the call through a size, a pointer, the dimension or one of the arrays below, so a null
    // result can be traced to that change.
    const int start[] = {0, 1, 2};
    const int index[] = {0, 1};
    const double value[] = {1, 2};
    struct Case {
        const char* what;
        int startSize;
        int valueSize;
        const int* start;
        const int* index;
        const double* value;
        int dimension;
    };
    // This one begins at 1 yet ends at 2 as it should, so only the check of the first start can
    // catch it.
    const int badFirst[] = {1, 1, 2};
    const int decreasing[] = {0, 2, 1};
    // Ends at 1 although valueSize is 2, which would leave the second value outside every column.
    const int shortLast[] = {0, 1, 1};
    // With a dimension of 2 the valid indexes are 0 and 1, so 2 is the first one too large.
    const int outOfRange[] = {0, 2};
    const int negative[] = {-1, 0};
    const Case cases[] = {
        {"no major vectors", 1, 0, start, index, value, 2},
        {"zero starts", 0, 0, start, index, value, 2},
        {"null start", 3, 2, nullptr, index, value, 2},
        {"null index", 3, 2, start, nullptr, value, 2},
        {"null value", 3, 2, start, index, nullptr, 2},
        {"negative dimension", 3, 2, start, index, value, -1},
        {"first start not 0", 3, 2, badFirst, index, value, 2},
        {"starts decrease", 3, 2, decreasing, index, value, 2},
        {"last start short of valueSize", 3, 2, shortLast, index, value, 2},
        {"index beyond dimension", 3, 2, start, outOfRange, value, 2},
        {"negative index", 3, 2, start, negative, value, 2},
    };
    for (const Case& c : cases) {
        // Takes hold of the result at once, so a matrix returned by mistake is freed and the
        // failure does not leak as well.
        std::unique_ptr<SparseMatrix> result(
            transposeSparseMatrix(true, c.startSize, c.valueSize, c.start, c.index, c.value, c.dimension));
        EXPECT_EQ(result, nullptr) << c.what;
    }
}

}  // namespace
