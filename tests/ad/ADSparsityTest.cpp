/*
 * Checks which first and second derivatives the recorded functions report as possibly nonzero.
 * Each case is recorded, then ForSparseJac passes a pattern forward, RevSparseHes passes one back
 * using what the forward pass stored for the same q, and HessianSparsityRows gives the Hessian
 * pattern as compressed rows. The two toRows overloads bring both result forms to rows of '0' and
 * '1' characters, so one expected pattern serves for both and a failure prints readably.
 */
#include "ADTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using adtest::ADFunction;
using adtest::record;
using ksad::ADDouble;

using Pattern = std::vector<std::string>;  // one string per row, '1' for an entry

// The bits lie row after row: with 3 columns, bit 4 is row 1, column 1.
Pattern toRows(const std::vector<bool>& bits, std::size_t rows, std::size_t columns) {
    Pattern out(rows, std::string(columns, '0'));
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < columns; ++j) {
            if (bits[i * columns + j]) out[i][j] = '1';
        }
    }
    return out;
}

// Converts a square pattern in compressed rows. The columns of row i lie from starts[i] up to but
// not including starts[i + 1], so starts needs one entry more than there are rows, and an empty
// row has two equal starts.
Pattern toRows(const ksad::SparsityRows& rows) {
    const std::size_t n = rows.rowCount();
    Pattern out(n, std::string(n, '0'));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = rows.starts[i]; k < rows.starts[i + 1]; ++k) {
            out[i][static_cast<std::size_t>(rows.columns[k])] = '1';
        }
    }
    return out;
}

// Used as the pattern passed forward, this gives each variable a column of its own, so the results
// are the full Jacobian and Hessian patterns.
std::vector<bool> identity(std::size_t n) {
    std::vector<bool> r(n * n, false);
    for (std::size_t j = 0; j < n; ++j) r[j * n + j] = true;
    return r;
}

// One function with its expected patterns. The Jacobian has a row per output, selected or not; the
// Hessian is n x n and joins the entries of the selected outputs.
struct SparsityCase {
    const char* name;
    std::size_t n;
    ADFunction F;
    std::vector<bool> selected;  // empty: every range component
    Pattern jacobian;
    Pattern hessian;
};

// A second-order entry stands for a pair of variables that some operation combines nonlinearly.
// For x0 / x1 the second derivative by x0 alone is zero, so the first row is "01", while the
// divisor gets its diagonal entry in "11".
const std::vector<SparsityCase> kCases = {
    {"a product gives the cross entry only", 2,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[1]}; }, {},
     {"11"}, {"01", "10"}},
    {"linear operations give no second-order entry", 2,
     [](const std::vector<ADDouble>& x) {
         // abs counts as linear here: it gives a first-order entry and no second-order one.
         // Operations with a parameter on either side are covered as well.
         return std::vector<ADDouble>{x[0] + x[1], x[0] - x[1], -x[0], ksad::abs(x[1]), 3.0 * x[0],
                                      x[1] / 3.0, 2.0 - x[0], x[0] + 2.0, x[1] - 2.0};
     },
     {}, {"11", "11", "10", "01", "10", "01", "10", "10", "01"}, {"00", "00"}},
    {"a quotient gives the cross entry and the divisor's diagonal", 2,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] / x[1]}; }, {},
     {"11"}, {"01", "11"}},
    {"a power of two variables is nonlinear in both", 2,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{pow(x[0], x[1])}; }, {},
     {"11"}, {"11", "11"}},
    {"functions of one variable are nonlinear in it", 11,
     [](const std::vector<ADDouble>& x) {
         // The eleven terms are only added together, so there are no cross entries and each
         // variable contributes just its diagonal one. The powers and the quotient have one
         // parameter operand, and the remaining variable must still count as nonlinear.
         return std::vector<ADDouble>{log(x[0]) + sqrt(x[1]) + sin(x[2]) + cos(x[3]) + exp(x[4]) + sinh(x[5]) +
                                      cosh(x[6]) + pow(x[7], 2.5) + pow(2.0, x[8]) + 2.0 / x[9] +
                                      tanh(x[10])};
     },
     {}, {"11111111111"},
     {"10000000000", "01000000000", "00100000000", "00010000000", "00001000000", "00000100000", "00000010000",
      "00000001000", "00000000100", "00000000010", "00000000001"}},
    {"zero and unit coefficients leave no trace", 3,
     [](const std::vector<ADDouble>& x) {
         // The third output reduces to x2 * x1, which leaves the only second-order pair. The
         // square of x0 is recorded but then multiplied by zero, so no output depends on it and it
         // must not reach the Hessian.
         return std::vector<ADDouble>{0.0 * x[0] + x[1], x[0] * x[0] * 0.0, (x[2] * 1.0 + 0.0) * x[1] / 1.0,
                                      0.0 / x[0]};
     },
     {}, {"010", "000", "011", "000"}, {"000", "001", "010"}},
    {"unselected outputs contribute nothing", 3,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[1], x[2] * x[2]}; },
     {true, false}, {"110", "001"}, {"010", "100", "000"}},
    {"a nonlinear function of a linear combination", 3,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{sin(x[0] + 2.0 * x[1]) + x[2]}; }, {},
     {"111"}, {"110", "110", "000"}},
    {"a nonlinear function of a product", 2,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{exp(x[0] * x[1])}; }, {},
     {"11"}, {"11", "11"}},
    {"a product with a nonlinear factor", 2,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{sin(x[0]) * x[1]}; }, {},
     {"11"}, {"11", "10"}},
    {"a square and a factor in two products", 3,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[0] + x[0] * x[1] * x[2]}; }, {},
     {"111"}, {"111", "101", "110"}},
    {"a sum used by two nonlinear operations", 3,
     [](const std::vector<ADDouble>& x) {
         // The sum is one shared variable with two uses. The first output pairs x0 and x1 with
         // each other, with themselves and with x2; x2 enters linearly, so its own diagonal entry
         // stays empty.
         const ADDouble t = x[0] + x[1];
         return std::vector<ADDouble>{exp(t) * x[2], t * t};
     },
     {}, {"111", "110"}, {"111", "111", "110"}},
    {"constant and independent outputs", 1,
     [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{5.0, x[0]}; }, {},
     {"0", "1"}, {"0"}},
};

// The patterns are structural: the same for any recording point and after
// sweeps at any point.
TEST(ADSparsity, JacobianAndHessianPatterns) {
    for (const SparsityCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<double> ones(c.n, 1.0), other(c.n);
        // For n = 3 this gives 0, -1, 0. A variable whose value happens to be zero must not be
        // folded as a zero parameter would be, and log(0) or sqrt(-1) while recording must not
        // change the pattern either.
        for (std::size_t j = 0; j < c.n; ++j) other[j] = (j % 2 ? -0.5 : 0.0) * static_cast<double>(j + 1);
        for (const std::vector<double>& point : {ones, other}) {
            ksad::ADFun f = record(c.F, point);
            // The number of outputs is known only once the function is recorded, so an empty
            // selection is filled in here.
            const std::vector<bool> selected = c.selected.empty() ? std::vector<bool>(f.Range(), true) : c.selected;
            f.Forward(0, ones);
            // This call has to come before RevSparseHes, which needs a forward pattern with the
            // same q.
            EXPECT_EQ(toRows(f.ForSparseJac(c.n, identity(c.n)), f.Range(), c.n), c.jacobian);
            EXPECT_EQ(toRows(f.RevSparseHes(c.n, selected), c.n, c.n), c.hessian);
            // This form takes no q and no seed pattern, yet must give the same entries as the two
            // passes above.
            EXPECT_EQ(toRows(f.HessianSparsityRows(selected)), c.hessian);
        }
    }
}

// With a pattern r of fewer columns the results are those of J r and r' H.
TEST(ADSparsity, ProjectedPatterns) {
    ksad::ADFun f = record(
        [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[1], exp(x[2]), x[3] + x[1]}; },
        {1.0, 1.0, 1.0, 1.0});
    // Column 0 groups x0 and x2, column 1 is x3.
    const std::vector<bool> r = {true, false, false, false, true, false, false, true};
    // The product reaches column 0 through x0 alone, exp(x2) reaches it through x2, and the last
    // output reaches column 1 through x3.
    EXPECT_EQ(toRows(f.ForSparseJac(2, r), 3, 2), (Pattern{"10", "10", "01"}));
    // The Hessian has entries at (0, 1), (1, 0) and (2, 2). Row 0 of the result joins its rows 0
    // and 2, which gives "0110"; row 1 is the row of x3, which is empty.
    EXPECT_EQ(toRows(f.RevSparseHes(2, {true, true, true}), 2, 4), (Pattern{"0110", "0000"}));
}

// A sum of m variables, each of K sines taking it plus one of them, gives K
// products of m-variable sets: the rows come from the products, or for many
// large ones from the sets passed back slot by slot; the pattern is the same
// either way.
TEST(ADSparsity, HessianRowsFromFewOrManyLargeProducts) {
    const std::size_t m = 600;
    for (const int sines : {1, 40}) {
        SCOPED_TRACE(sines);
        ksad::ADFun f = record(
            [&](const std::vector<ADDouble>& x) {
                ADDouble s = x[0];
                for (std::size_t j = 1; j < m; ++j) s = s + x[j];
                // These two variables stay outside the sines and add a single cross pair next to
                // the dense block.
                ADDouble sum = x[m] * x[m + 1];
                // Every argument contains all m variables, so a single sine already fills the m x
                // m block and further ones add work but no entries.
                for (int k = 0; k < sines; ++k) sum = sum + sin((1.0 + k) * (s + x[static_cast<std::size_t>(k)]));
                return std::vector<ADDouble>{sum};
            },
            std::vector<double>(m + 2, 1.0));
        // The first m rows are full except for the last two columns; the rows of the two extra
        // variables point only at each other.
        Pattern expected(m + 2, std::string(m, '1') + "00");
        expected[m] = std::string(m + 1, '0') + "1";
        expected[m + 1] = std::string(m, '0') + "10";
        EXPECT_EQ(toRows(f.HessianSparsityRows({true})), expected);
    }
}

}  // namespace
