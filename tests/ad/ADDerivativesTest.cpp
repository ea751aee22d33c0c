#include "ADTestSupport.h"
#include "CentralDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using adtest::record;
using adtest::unit;
using ksad::ADDouble;
using std::abs;
using std::cos;
using std::cosh;
using std::exp;
using std::log;
using std::pow;
using std::sin;
using std::sinh;
using std::tanh;
using std::sqrt;

// Each model is written once and evaluated with doubles (for the reference
// values) and with AD values (for the tape).

template <class T>
std::vector<T> arithmetic(const std::vector<T>& x) {
    return {x[0] * x[1] - x[2] / x[0] + 3.0 * x[1] - x[2] / 4.0 + 2.0 / x[1] - (-x[0]) +
                (1.0 - x[2]) * (x[0] + 2.0) - (x[1] - 5.0),
            x[0] * x[0] * x[1] / (x[2] * x[1] + 1.0)};
}

template <class T>
std::vector<T> transcendental(const std::vector<T>& x) {
    return {log(x[0]) * sqrt(x[1]) + sin(x[0] * x[1]) - cos(x[2]),
            exp(x[0] - x[1]) * sinh(x[2]) / cosh(x[0]),
            sqrt(x[0] * x[0] + x[2] * x[2])};
}

template <class T>
std::vector<T> powers(const std::vector<T>& x) {
    return {pow(x[0], x[1]), pow(x[1], 2.5) * pow(3.0, x[2]), pow(x[0] + x[2], -1.5) * x[1]};
}

template <class T>
std::vector<T> absolute(const std::vector<T>& x) {
    return {abs(x[0] - x[1]) * x[2] + abs(x[2]) * abs(x[2])};
}

// The closed-form error-function approximation of the expression nodes.
template <class T>
std::vector<T> erfApproximation(const std::vector<T>& x) {
    const T t = x[0] * x[1];
    const T u = (1.128409090909091 + (0.10113636363636364 * t) * t) * t;
    return {tanh(u)};
}

template <class T>
std::vector<T> compoundAssignment(const std::vector<T>& x) {
    T s = 0.0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        s += x[i] * x[i + 1];
        s -= x[i] / 3.0;
        s *= 1.5;
        s /= x[i + 1] + 4.0;
    }
    T p = 1.0;
    for (const T& v : x) p *= v;
    return {s, p, x[1]};
}

// Many levels with few operations each, and most operation codes along the way.
template <class T>
std::vector<T> deepChain(const std::vector<T>& x) {
    T s = x[0];
    for (int i = 0; i < 500; ++i) {
        s = sin(s + x[1]) * x[0];
        s = exp(0.1 * s) - 1.0;
        s = log(2.0 + s) / 1.5;
        s = sqrt(1.0 + s * s) - cosh(0.2 * s) + x[1] / 3.0;
        s = sinh(s) * 0.5 - cos(s) / (2.0 - s) + -s / 4.0;
    }
    return {s, s * x[1]};
}

struct SmoothCase {
    const char* name;
    std::vector<ADDouble> (*ad)(const std::vector<ADDouble>&);
    std::vector<double> (*plain)(const std::vector<double>&);
    std::vector<std::vector<double>> points;  // the first is the recording point
    std::vector<double> weights;
};

const std::vector<SmoothCase> kSmoothCases = {
    {"arithmetic", arithmetic<ADDouble>, arithmetic<double>,
     {{1.5, 2.0, -0.8}, {-2.0, 0.7, 3.0}, {0.3, -1.2, 0.4}}, {1.0, -2.0}},
    {"transcendental", transcendental<ADDouble>, transcendental<double>,
     {{1.2, 0.8, 0.4}, {0.5, 2.5, -1.0}, {3.0, 0.1, 2.0}}, {0.5, 2.0, -1.0}},
    {"powers", powers<ADDouble>, powers<double>,
     {{1.7, 2.2, 0.6}, {0.4, 0.9, 1.3}, {2.5, 1.5, -0.2}}, {1.0, 1.0, 3.0}},
    {"absolute", absolute<ADDouble>, absolute<double>,
     {{2.0, 0.5, -1.5}, {-1.0, 1.0, 0.7}, {0.2, -3.0, 2.0}}, {2.0}},
    {"erfApproximation", erfApproximation<ADDouble>, erfApproximation<double>,
     {{0.3, 0.8}, {-1.1, 0.9}, {2.0, 0.6}}, {1.0}},
    {"compoundAssignment", compoundAssignment<ADDouble>, compoundAssignment<double>,
     {{1.0, 2.0, 3.0, -0.5}, {0.4, -1.3, 2.2, 1.1}}, {1.0, 0.5, -3.0}},
    {"deepChain", deepChain<ADDouble>, deepChain<double>, {{0.6, 0.3}, {-0.4, 0.8}}, {1.0, -2.0}},
};

double weighted(const SmoothCase& c, const std::vector<double>& x) {
    const std::vector<double> y = c.plain(x);
    double sum = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) sum += c.weights[i] * y[i];
    return sum;
}

// One recording serves every point: values, the Jacobian by forward and by
// reverse sweeps, and the Lagrangian Hessian by forward 1 + reverse 2 per
// column, all against the model evaluated with doubles.
TEST(ADDerivatives, MatchTheModelAndCentralDifferences) {
    for (const SmoothCase& c : kSmoothCases) {
        SCOPED_TRACE(c.name);
        ksad::ADFun f = record(c.ad, c.points.front());
        const std::size_t n = f.Domain();
        const std::size_t m = f.Range();
        for (const std::vector<double>& x : c.points) {
            SCOPED_TRACE(::testing::PrintToString(x));
            EXPECT_TRUE(kstest::allNear(f.Forward(0, x), c.plain(x), 1e-14));

            std::vector<double> forwardJac(m * n), reverseJac(m * n);
            for (std::size_t j = 0; j < n; ++j) {
                const std::vector<double> column = f.Forward(1, unit(n, j));
                for (std::size_t i = 0; i < m; ++i) forwardJac[i * n + j] = column[i];
            }
            for (std::size_t i = 0; i < m; ++i) {
                const std::vector<double> row = f.Reverse(1, unit(m, i));
                for (std::size_t j = 0; j < n; ++j) reverseJac[i * n + j] = row[j];
            }
            EXPECT_TRUE(kstest::allNear(forwardJac, kstest::centralJacobian(c.plain, x), 1e-6));
            EXPECT_TRUE(kstest::allNear(reverseJac, forwardJac, 1e-13));

            const auto lagrangian = [&](const std::vector<double>& p) { return weighted(c, p); };
            const std::vector<double> gradient = kstest::centralGradient(lagrangian, x);
            const std::vector<double> hessian = kstest::centralHessian(lagrangian, x);
            std::vector<double> firstOrder(n), hessianColumns(n * n);
            for (std::size_t p = 0; p < n; ++p) {
                f.Forward(1, unit(n, p));
                const std::vector<double> r = f.Reverse(2, c.weights);
                ASSERT_EQ(r.size(), 2 * n);
                for (std::size_t j = 0; j < n; ++j) {
                    firstOrder[j] = r[2 * j];
                    hessianColumns[j * n + p] = r[2 * j + 1];
                }
                EXPECT_TRUE(kstest::allNear(firstOrder, gradient, 1e-6));
            }
            EXPECT_TRUE(kstest::allNear(hessianColumns, hessian, 1e-5));

            // A direction that sums several unit vectors yields the sum of their columns.
            std::vector<double> direction(n, 0.0);
            for (std::size_t p = 0; p < n; p += 2) direction[p] = 1.0;
            f.Forward(1, direction);
            const std::vector<double> r = f.Reverse(2, c.weights);
            std::vector<double> summed(n), expected(n, 0.0);
            for (std::size_t j = 0; j < n; ++j) {
                summed[j] = r[2 * j + 1];
                for (std::size_t p = 0; p < n; p += 2) expected[j] += hessianColumns[j * n + p];
            }
            EXPECT_TRUE(kstest::allNear(summed, expected, 1e-12));
        }
    }
}

ADDouble square(const ADDouble& v) { return v * v; }

struct AnalyticCase {
    const char* name;
    ADDouble (*f)(const std::vector<ADDouble>&);
    std::vector<double> x;
    double value;
    std::vector<double> gradient;
    std::vector<double> hessian;  // n x n, row-major
};

const double kLn2 = std::log(2.0);

const std::vector<AnalyticCase> kAnalyticCases = {
    {"x0 x1 + 2 x0 + 5", [](const std::vector<ADDouble>& x) { return x[0] * x[1] + 2.0 * x[0] + 5.0; },
     {1.0, 3.0}, 10.0, {5.0, 1.0}, {0.0, 1.0, 1.0, 0.0}},
    {"x0 ^ x1", [](const std::vector<ADDouble>& x) { return pow(x[0], x[1]); },
     {2.0, 3.0}, 8.0, {12.0, 8.0 * kLn2}, {12.0, 4.0 * (1.0 + 3.0 * kLn2), 4.0 * (1.0 + 3.0 * kLn2), 8.0 * kLn2 * kLn2}},
    {"x0 ^ x1 at base 0", [](const std::vector<ADDouble>& x) { return pow(x[0], x[1]); },
     {0.0, 3.0}, 0.0, {0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}},
    {"x ^ 3 at a negative base", [](const std::vector<ADDouble>& x) { return pow(x[0], 3.0); },
     {-2.0}, -8.0, {12.0}, {-12.0}},
    {"x ^ 2.5 at 0", [](const std::vector<ADDouble>& x) { return pow(x[0], 2.5); },
     {0.0}, 0.0, {0.0}, {0.0}},
    {"x ^ 1 at 0", [](const std::vector<ADDouble>& x) { return pow(x[0], 1.0); },
     {0.0}, 0.0, {1.0}, {0.0}},
    {"x ^ 0 at 0", [](const std::vector<ADDouble>& x) { return pow(x[0], 0.0); },
     {0.0}, 1.0, {0.0}, {0.0}},
    {"0 ^ x", [](const std::vector<ADDouble>& x) { return pow(0.0, x[0]); },
     {2.0}, 0.0, {0.0}, {0.0}},
    {"2 ^ x", [](const std::vector<ADDouble>& x) { return pow(2.0, x[0]); },
     {3.0}, 8.0, {8.0 * kLn2}, {8.0 * kLn2 * kLn2}},
    {"sqrt", [](const std::vector<ADDouble>& x) { return sqrt(x[0]); },
     {4.0}, 2.0, {0.25}, {-1.0 / 32.0}},
    {"3 / x", [](const std::vector<ADDouble>& x) { return 3.0 / x[0]; },
     {2.0}, 1.5, {-0.75}, {0.75}},
    {"abs at a negative point", [](const std::vector<ADDouble>& x) { return abs(x[0]) * 3.0; },
     {-2.0}, 6.0, {-3.0}, {0.0}},
    {"abs at its kink", [](const std::vector<ADDouble>& x) { return abs(x[0]) + abs(x[1] - x[0]); },
     {0.0, 0.0}, 0.0, {0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}},
    {"square of a sum", [](const std::vector<ADDouble>& x) { return square(x[0] + x[1]); },
     {1.0, -1.0}, 0.0, {0.0, 0.0}, {2.0, 2.0, 2.0, 2.0}},
};

// Closed forms, including the awkward points: powers at base 0 and with a
// negative base, and abs at its kink, where forward and reverse must agree.
TEST(ADDerivatives, MatchClosedForms) {
    for (const AnalyticCase& c : kAnalyticCases) {
        SCOPED_TRACE(c.name);
        ksad::ADFun f = record([&](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{c.f(x)}; }, c.x);
        const std::size_t n = c.x.size();
        EXPECT_TRUE(kstest::allNear(f.Forward(0, c.x), {c.value}, 1e-14));
        EXPECT_TRUE(kstest::allNear(f.Reverse(1, {1.0}), c.gradient, 1e-14));
        std::vector<double> forwardGradient(n), hessian(n * n);
        for (std::size_t p = 0; p < n; ++p) {
            forwardGradient[p] = f.Forward(1, unit(n, p))[0];
            const std::vector<double> r = f.Reverse(2, {1.0});
            for (std::size_t j = 0; j < n; ++j) hessian[j * n + p] = r[2 * j + 1];
        }
        EXPECT_TRUE(kstest::allNear(forwardGradient, c.gradient, 1e-14));
        EXPECT_TRUE(kstest::allNear(hessian, c.hessian, 1e-14));
    }
}

// Reverse sweeps repeat with any weights after one Forward(0), and
// Forward(1) repeats with any direction; the weights and directions are linear.
TEST(ADDerivatives, SweepsRepeatAtOnePoint) {
    ksad::ADFun f = record(transcendental<ADDouble>, {1.0, 1.0, 1.0});
    const std::vector<double> x = {0.7, 1.9, -0.3};
    f.Forward(0, x);
    const std::vector<double> g0 = f.Reverse(1, {1.0, 0.0, 0.0});
    const std::vector<double> g1 = f.Reverse(1, {0.0, 1.0, 0.0});
    const std::vector<double> mixed = f.Reverse(1, {2.0, -3.0, 0.0});
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(mixed[j], 2.0 * g0[j] - 3.0 * g1[j], 1e-13);
    const std::vector<double> d0 = f.Forward(1, {1.0, 0.0, 0.0});
    const std::vector<double> d1 = f.Forward(1, {0.0, 0.0, 1.0});
    const std::vector<double> both = f.Forward(1, {1.0, 0.0, 1.0});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(both[i], d0[i] + d1[i], 1e-13);
    EXPECT_EQ(f.Reverse(1, {1.0, 0.0, 0.0}), g0);
    // Nothing of one sweep stays behind for the next, not even from a NaN weight.
    const std::vector<double> second = f.Reverse(2, {1.0, 0.5, 0.0});
    f.Reverse(1, {std::nan(""), 1.0, 0.0});
    f.Reverse(2, {0.0, std::nan(""), 1.0});
    EXPECT_EQ(f.Reverse(1, {1.0, 0.0, 0.0}), g0);
    EXPECT_EQ(f.Reverse(2, {1.0, 0.5, 0.0}), second);
}

// Duplicate, independent and constant range components.
TEST(ADDerivatives, RangeComponentsThatAreNotOperations) {
    ksad::ADFun f = record(
        [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0], x[0], 7.0, x[1] * 2.0}; }, {1.0, 2.0});
    EXPECT_EQ(f.Forward(0, {3.0, 4.0}), (std::vector<double>{3.0, 3.0, 7.0, 8.0}));
    EXPECT_EQ(f.Forward(1, {1.0, 1.0}), (std::vector<double>{1.0, 1.0, 0.0, 2.0}));
    EXPECT_EQ(f.Reverse(1, {1.0, 2.0, 5.0, 1.0}), (std::vector<double>{3.0, 2.0}));
    EXPECT_EQ(f.Reverse(2, {1.0, 2.0, 5.0, 1.0}), (std::vector<double>{3.0, 0.0, 2.0, 0.0}));
    EXPECT_EQ(f.Reverse(1, {0.0, 1.0, 0.0, 0.0}), (std::vector<double>{1.0, 0.0}));
}

// A subexpression that both parts use, operations of each part alone and one
// that no component uses.
std::vector<ADDouble> twoParts(const std::vector<ADDouble>& x) {
    const ADDouble t = sin(x[0] * x[1]);
    const ADDouble unused = x[0] * x[2];
    static_cast<void>(unused);
    return {t * x[2], exp(t), t + log(x[2]), x[0] * x[0], x[1]};
}

bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// At x, the directions swept together by f against Forward(1) and
// Reverse(2) with w along each direction alone by single (f itself, or the
// same recording made again so that its tables of partials are its own):
// the same values bit for bit, up to the sign of a zero.
void expectDirectionsSweptAlike(ksad::ADFun& f, const std::vector<double>& x,
                                const std::vector<std::vector<double>>& directions, const std::vector<double>& w,
                                ksad::ADFun* single = nullptr) {
    ksad::ADFun& alone = single != nullptr ? *single : f;
    const std::size_t n = f.Domain();
    const std::size_t m = f.Range();
    const std::size_t q = directions.size();
    f.Forward(0, x);
    std::vector<double> dx(n * q);
    for (std::size_t g = 0; g < q; ++g) {
        for (std::size_t j = 0; j < n; ++j) dx[j * q + g] = directions[g][j];
    }
    const std::vector<double> tangents = f.ForwardDirections(q, dx);
    ASSERT_EQ(tangents.size(), m * q);
    const double* held = f.ReverseTwoDirectionsHeld(w);
    const std::vector<double> products(held, held + n * q);
    if (single != nullptr) alone.Forward(0, x);
    for (std::size_t g = 0; g < q; ++g) {
        const std::vector<double> t = alone.Forward(1, directions[g]);
        for (std::size_t i = 0; i < m; ++i) EXPECT_PRED2(sameValue, tangents[i * q + g], t[i]) << g << " " << i;
        const std::vector<double> r = alone.Reverse(2, w);
        for (std::size_t j = 0; j < n; ++j) EXPECT_PRED2(sameValue, products[j * q + g], r[2 * j + 1]) << g << " " << j;
    }
}

// One direction (a single group), each unit vector (a group per column),
// sums and multiples of unit vectors with a zero direction among them, and
// nine directions (more than the passes unroll), on every operation code.
TEST(ADDerivatives, DirectionsSweptTogetherGiveEachDirectionsSweeps) {
    for (const SmoothCase& c : kSmoothCases) {
        SCOPED_TRACE(c.name);
        ksad::ADFun f = record(c.ad, c.points.front());
        const std::size_t n = f.Domain();
        std::vector<std::vector<double>> units;
        for (std::size_t j = 0; j < n; ++j) units.push_back(unit(n, j));
        std::vector<double> evens(n, 0.0);
        for (std::size_t j = 0; j < n; j += 2) evens[j] = 1.0;
        std::vector<double> scaled(n, 0.0);
        scaled[0] = 0.5;
        scaled[n - 1] -= 2.0;
        std::vector<std::vector<double>> nine;
        while (nine.size() < 9) nine.push_back(units[nine.size() % n]);
        const std::vector<std::vector<std::vector<double>>> sets = {
            {std::vector<double>(n, 1.0)}, units, {evens, units[1], scaled, std::vector<double>(n, 0.0)}, nine};
        for (const std::vector<double>& x : c.points) {
            for (const auto& directions : sets) expectDirectionsSweptAlike(f, x, directions, c.weights);
        }
    }
    // 40 copies of each model side by side, so that every code comes in long
    // runs and the directions' pass makes both tables of partials run by run.
    for (const SmoothCase& c : kSmoothCases) {
        SCOPED_TRACE(std::string("copies of ") + c.name);
        const std::size_t n = c.points.front().size();
        const std::size_t copies = 40;
        const auto copied = [&](const std::vector<ADDouble>& x) {
            std::vector<ADDouble> y;
            for (std::size_t k = 0; k < copies; ++k) {
                const std::vector<ADDouble> part = c.ad(std::vector<ADDouble>(x.begin() + k * n, x.begin() + (k + 1) * n));
                y.insert(y.end(), part.begin(), part.end());
            }
            return y;
        };
        std::vector<double> x, w;
        for (std::size_t k = 0; k < copies; ++k) {
            for (std::size_t j = 0; j < n; ++j) x.push_back(c.points[k % c.points.size()][j] * (1.0 + 0.001 * k));
            w.insert(w.end(), c.weights.begin(), c.weights.end());
        }
        ksad::ADFun together = record(copied, x);
        ksad::ADFun single = record(copied, x);
        std::vector<std::vector<double>> directions(n, std::vector<double>(n * copies, 0.0));
        for (std::size_t j = 0; j < n * copies; ++j) directions[j % n][j] = 1.0;
        expectDirectionsSweptAlike(together, x, directions, w, &single);
    }
    // Parts: the directions sweep every part; the operation no component uses is left out.
    ksad::ADFun parts = record(twoParts, {0.5, 1.5, 2.0});
    parts.SplitRange(2);
    expectDirectionsSweptAlike(parts, {-0.7, 0.2, 0.9}, {unit(3, 0), unit(3, 1), unit(3, 2)},
                               {1.5, -2.0, 0.5, 3.0, 1.0});
    // x0 sqrt(x1) at x0 = x1 = 0: the product's adjoint of sqrt is 0 while its
    // derivative is not, and sqrt's partials are infinite, so each direction's
    // own sweep makes its NaNs and the shared adjoint cannot stand in for it.
    ksad::ADFun root = record(
        [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * sqrt(x[1]), x[0] * x[2] * x[2]}; },
        {1.0, 1.0, 1.0});
    expectDirectionsSweptAlike(root, {0.0, 0.0, 2.0}, {unit(3, 0), unit(3, 1), unit(3, 2), {1.0, 1.0, 0.0}},
                               {1.0, 2.0});
    // Then the shared adjoint serves again, with nothing left behind.
    expectDirectionsSweptAlike(root, {1.0, 4.0, 2.0}, {unit(3, 0), unit(3, 1), unit(3, 2)}, {1.0, 2.0});
}

TEST(ADDerivatives, DirectionsOutOfOrderAreErrors) {
    ksad::ADFun f = record(arithmetic<ADDouble>, {1.5, 2.0, -0.8});
    const std::vector<double> w = {1.0, 1.0};
    EXPECT_EQ(adtest::messageOf([&] { f.ForwardDirections(1, {1.0, 0.0, 0.0}); }),
              "ADFun::ForwardDirections needs a Forward(0) at the current point first");
    f.Forward(0, {1.5, 2.0, -0.8});
    EXPECT_EQ(adtest::messageOf([&] { f.ReverseTwoDirectionsHeld(w); }),
              "ADFun::ReverseTwoDirectionsHeld needs a ForwardDirections at the current point first");
    EXPECT_EQ(adtest::messageOf([&] { f.ForwardDirections(0, {}); }),
              "ADFun::ForwardDirections: at least one direction is needed");
    EXPECT_EQ(adtest::messageOf([&] { f.ForwardDirections(2, {1.0, 0.0, 0.0}); }),
              "ADFun::ForwardDirections: the directions must have Domain() x q entries");
    f.ForwardDirections(1, {1.0, 0.0, 0.0});
    EXPECT_EQ(adtest::messageOf([&] { f.ReverseTwoDirectionsHeld({1.0}); }),
              "ADFun::ReverseTwoDirectionsHeld: the weights must have Range() entries");
    // A new point leaves the directions behind.
    f.Forward(0, {1.0, 2.0, -0.8});
    EXPECT_EQ(adtest::messageOf([&] { f.ReverseTwoDirectionsHeld(w); }),
              "ADFun::ReverseTwoDirectionsHeld needs a ForwardDirections at the current point first");
}

// A part's sweeps give what the whole function's give for the part's
// components, at every split, and each part keeps its values while the
// other is swept at the same point.
TEST(ADDerivatives, RangeParts) {
    const std::vector<std::vector<double>> points = {{0.5, 1.5, 2.0}, {-0.7, 0.2, 0.9}};
    const std::vector<double> w = {1.5, -2.0, 0.5, 3.0, 1.0};
    const std::vector<double> dx = {0.3, -1.0, 2.0};
    using ksad::RangePart;
    for (std::size_t split = 0; split <= w.size(); ++split) {
        SCOPED_TRACE("split " + std::to_string(split));
        ksad::ADFun whole = record(twoParts, points[0]);
        ksad::ADFun parts = record(twoParts, points[0]);
        parts.SplitRange(split);
        const std::vector<double> wFirst(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(split));
        const std::vector<double> wSecond(w.begin() + static_cast<std::ptrdiff_t>(split), w.end());
        // The whole function's weights for one part alone.
        std::vector<double> onlyFirst = w;
        std::fill(onlyFirst.begin() + static_cast<std::ptrdiff_t>(split), onlyFirst.end(), 0.0);
        std::vector<double> onlySecond = w;
        std::fill(onlySecond.begin(), onlySecond.begin() + static_cast<std::ptrdiff_t>(split), 0.0);
        auto slice = [](const std::vector<double>& v, std::size_t first, std::size_t last) {
            return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(first),
                                       v.begin() + static_cast<std::ptrdiff_t>(last));
        };
        for (const std::vector<double>& x : points) {
            const std::vector<double> values = whole.Forward(0, x);
            const std::vector<double> tangents = whole.Forward(1, dx);
            const std::vector<double> secondFirst = whole.Reverse(2, onlyFirst);
            const std::vector<double> secondSecond = whole.Reverse(2, onlySecond);

            EXPECT_TRUE(kstest::allNear(parts.Forward(0, x, RangePart::First), slice(values, 0, split), 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Forward(1, dx, RangePart::First), slice(tangents, 0, split), 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Reverse(2, wFirst, RangePart::First), secondFirst, 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Forward(0, x, RangePart::Second), slice(values, split, w.size()), 1e-15));
            // The first part's values still hold at the same point.
            EXPECT_TRUE(kstest::allNear(parts.Reverse(1, wFirst, RangePart::First), whole.Reverse(1, onlyFirst), 1e-15));
            EXPECT_TRUE(
                kstest::allNear(parts.Forward(1, dx, RangePart::Second), slice(tangents, split, w.size()), 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Reverse(2, wSecond, RangePart::Second), secondSecond, 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Reverse(1, w), whole.Reverse(1, w), 1e-15));
            EXPECT_TRUE(kstest::allNear(parts.Forward(0, x), values, 1e-15));
        }
    }
}

// A path's sweep gives the gradient of the sum of its components, at every
// split and for every set of a part's components, the sweeps in any order.
TEST(ADDerivatives, ReversePathsGiveTheSumsGradient) {
    const std::vector<std::vector<double>> points = {{0.5, 1.5, 2.0}, {-0.7, 0.2, 0.9}};
    using ksad::RangePart;
    const std::size_t m = 5;
    for (std::size_t split = 0; split <= m; ++split) {
        ksad::ADFun f = record(twoParts, points[0]);
        f.SplitRange(split);
        ksad::ADFun whole = record(twoParts, points[0]);
        for (const std::vector<double>& x : points) {
            whole.Forward(0, x);
            f.Forward(0, x, RangePart::Second);
            // Every subset of the second part's components, as a bit mask.
            for (unsigned mask = 0; mask < (1u << (m - split)); ++mask) {
                SCOPED_TRACE("split " + std::to_string(split) + ", components " + std::to_string(mask));
                std::vector<std::int32_t> components;
                std::vector<double> w(m, 0.0);
                for (std::size_t c = split; c < m; ++c) {
                    if (mask & (1u << (c - split))) {
                        components.push_back(static_cast<std::int32_t>(c));
                        w[c] = 1.0;
                    }
                }
                const ksad::ADFun::ReversePath path = f.PathOf(components, RangePart::Second);
                EXPECT_TRUE(kstest::allNear(f.ReverseOver(path), whole.Reverse(1, w), 1e-15));
            }
        }
    }
}

// Rows over neighbouring variables with no operation in common, as
// constraint rows are recorded, after an objective; then a row that is an
// independent and one that is a constant.
template <class T>
std::vector<T> neighbourRows(const std::vector<T>& x) {
    const std::size_t n = x.size();
    std::vector<T> rows = {x[0] * x[0]};
    for (std::size_t i = 0; i < n; ++i) {
        const T& a = x[i];
        const T& b = x[(i + 1) % n];
        const T& c = x[(i + 2) % n];
        rows.push_back(a * b + exp(0.1 * c) * a - log(1.0 + b * b) + pow(c, 3.0) / b);
    }
    rows.push_back(x[1]);
    rows.push_back(T(2.0));
    return rows;
}

// Paths swept together give each path's own sweep bit for bit, whether or
// not they share operations, and the gradients of the sums of their rows.
TEST(ADDerivatives, PathsSweptTogetherGiveEachPathsSweep) {
    using ksad::RangePart;
    using Sets = std::vector<std::vector<std::int32_t>>;
    const std::vector<std::vector<double>> points = {{0.5, 1.5, 2.0, -0.3, 0.8, 1.1}, {-0.7, 0.2, 0.9, 1.3, -1.2, 0.4}};
    struct Case {
        const char* name;
        Sets sets;
        bool disjoint;
    };
    const std::vector<Case> cases = {
        {"groups of rows", {{1, 4}, {2, 5}, {3, 6}}, true},
        {"an independent and a constant among the rows", {{1, 7}, {8}, {2, 3, 8}}, true},
        {"one path", {{6, 2}}, true},
        {"more paths than a block", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {1, 2}}, false},
        {"a row on two paths", {{1, 2}, {2, 3}, {4}}, false},
        {"an empty set", {{}, {5}}, true},
    };
    ksad::ADFun f = adtest::record(neighbourRows<ADDouble>, points[0]);
    f.SplitRange(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ksad::ADFun::ReversePaths paths = f.PathsOf(c.sets, RangePart::Second);
        EXPECT_EQ(paths.disjoint, c.disjoint);
        const std::size_t q = c.sets.size();
        for (const std::vector<double>& x : points) {
            f.Forward(0, x, RangePart::Second);
            const std::vector<double> together = f.ReverseOverPaths(paths);
            ASSERT_EQ(together.size(), x.size() * q);
            for (std::size_t g = 0; g < q; ++g) {
                const std::vector<double> alone = f.ReverseOver(f.PathOf(c.sets[g], RangePart::Second));
                std::vector<double> lane(x.size());
                for (std::size_t j = 0; j < x.size(); ++j) lane[j] = together[j * q + g];
                EXPECT_EQ(lane, alone) << "path " << g;
                const std::vector<std::int32_t>& rows = c.sets[g];
                const std::vector<double> numeric = kstest::centralGradient(
                    [&](const std::vector<double>& y) {
                        const std::vector<double> values = neighbourRows(y);
                        double sum = 0.0;
                        for (const std::int32_t r : rows) sum += values[static_cast<std::size_t>(r)];
                        return sum;
                    },
                    x);
                EXPECT_TRUE(kstest::allNear(lane, numeric, 1e-6)) << "path " << g;
            }
        }
    }
    // Operations shared between the parts and by several rows.
    const std::vector<double> x = {0.5, 1.5, 2.0};
    ksad::ADFun shared = adtest::record(twoParts, x);
    shared.SplitRange(2);
    const Sets sets = {{2, 3}, {4}, {3}};
    const ksad::ADFun::ReversePaths paths = shared.PathsOf(sets, RangePart::Second);
    EXPECT_FALSE(paths.disjoint);
    shared.Forward(0, x, RangePart::Second);
    const std::vector<double> together = shared.ReverseOverPaths(paths);
    for (std::size_t g = 0; g < sets.size(); ++g) {
        const std::vector<double> alone = shared.ReverseOver(shared.PathOf(sets[g], RangePart::Second));
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_EQ(together[j * sets.size() + g], alone[j]);
    }
    // Disjoint paths need the values at a point, and the sequence they were made from.
    ksad::ADFun fresh = adtest::record(neighbourRows<ADDouble>, points[0]);
    fresh.SplitRange(1);
    const ksad::ADFun::ReversePaths before = fresh.PathsOf({{1}, {2}}, RangePart::Second);
    EXPECT_EQ(adtest::messageOf([&] { fresh.ReverseOverPaths(before); }),
              "ADFun::Reverse needs a Forward(0) at the current point first");
    fresh.SplitRange(2);
    fresh.Forward(0, points[0]);
    EXPECT_EQ(adtest::messageOf([&] { fresh.ReverseOverPaths(before); }),
              "ADFun::ReverseOverPaths: the paths belong to another operation sequence");
}

// On a long tape, where operations of one code come in long runs, the joint
// sweep and Reverse(1) pass it run by run; with a table of partials at the
// point, they read the table. Either way each path's lane is its own sweep
// bit for bit, held at the stride the paths give.
TEST(ADDerivatives, PathsSweptRunByRunOrByTheTableGiveEachPathsSweep) {
    using ksad::RangePart;
    const std::size_t n = 300;
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = 0.6 + 0.4 * std::sin(static_cast<double>(j));
    ksad::ADFun f = adtest::record(neighbourRows<ADDouble>, x);
    f.SplitRange(1);
    // Rows 1..n by their index mod 3 (no two of a group share a variable), and the constant rows.
    std::vector<std::vector<std::int32_t>> sets(3);
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(n); ++r) sets[static_cast<std::size_t>(r % 3)].push_back(r);
    sets[0].push_back(static_cast<std::int32_t>(n) + 1);
    const ksad::ADFun::ReversePaths paths = f.PathsOf(sets, RangePart::Second);
    ASSERT_TRUE(paths.disjoint);
    EXPECT_EQ(paths.laneStride, 4u);
    for (const bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "table" : "runs");
        f.Forward(0, x, RangePart::Second);
        if (withTable) f.Forward(1, std::vector<double>(n, 1.0), RangePart::Second);
        // Reverse(1) too, with weight 1 on the rows of the first path.
        std::vector<double> weights(n + 2, 0.0);
        for (const std::int32_t r : sets[1]) weights[static_cast<std::size_t>(r) - 1] = 1.0;
        const std::vector<double> weighted = f.Reverse(1, weights, RangePart::Second);
        const double* held = f.ReverseOverPathsHeld(paths);
        std::vector<std::vector<double>> lanes(sets.size(), std::vector<double>(n));
        for (std::size_t g = 0; g < sets.size(); ++g) {
            for (std::size_t j = 0; j < n; ++j) lanes[g][j] = held[j * paths.laneStride + g];
        }
        for (std::size_t g = 0; g < sets.size(); ++g) {
            EXPECT_EQ(lanes[g], f.ReverseOver(f.PathOf(sets[g], RangePart::Second))) << "path " << g;
        }
        EXPECT_EQ(weighted, lanes[1]);
        const std::vector<double> compact = f.ReverseOverPaths(paths);
        for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(compact[j * 3 + 1], lanes[1][j]);
    }
}

// A part's sweeps do not make the other part's state, nor keep it at another point.
TEST(ADDerivatives, RangePartsOutOfOrderAreErrors) {
    using ksad::RangePart;
    const std::vector<double> x = {0.5, 1.5, 2.0};
    const std::vector<double> y = {0.5, 1.5, 2.5};
    struct Case {
        const char* name;
        std::function<void(ksad::ADFun&)> calls;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"the other part's reverse sweep",
         [&](ksad::ADFun& f) {
             f.Forward(0, x, RangePart::First);
             f.Reverse(1, {1.0, 1.0, 1.0}, RangePart::Second);
         },
         "ADFun::Reverse needs a Forward(0) at the current point first"},
        {"the parts at two points, then the whole",
         [&](ksad::ADFun& f) {
             f.Forward(0, x, RangePart::First);
             f.Forward(0, y, RangePart::Second);
             f.Reverse(1, {1.0, 1.0, 1.0, 1.0, 1.0});
         },
         "ADFun::Reverse needs a Forward(0) at the current point first"},
        {"the parts at one point, then the whole",
         [&](ksad::ADFun& f) {
             f.Forward(0, x, RangePart::First);
             f.Forward(0, x, RangePart::Second);
             f.Reverse(1, {1.0, 1.0, 1.0, 1.0, 1.0});
         },
         "<no error>"},
        {"second order after the other part's direction",
         [&](ksad::ADFun& f) {
             f.Forward(0, x);
             f.Forward(1, {1.0, 0.0, 0.0}, RangePart::First);
             f.Reverse(2, {1.0, 1.0, 1.0}, RangePart::Second);
         },
         "ADFun::Reverse(2) needs a Forward(1) at the current point first"},
        {"weights of the whole range for a part",
         [&](ksad::ADFun& f) {
             f.Forward(0, x);
             f.Reverse(1, {1.0, 1.0, 1.0, 1.0, 1.0}, RangePart::First);
         },
         "ADFun::Reverse: the weights must have one entry per component of the part"},
        {"a split beyond the range", [](ksad::ADFun& f) { f.SplitRange(6); },
         "ADFun::SplitRange: the split lies beyond the range"},
        {"a path component of the other part",
         [](ksad::ADFun& f) { f.PathOf({1, 2}, RangePart::Second); },
         "ADFun::PathOf: a component outside the part"},
        {"a path of the sequence before a split",
         [&](ksad::ADFun& f) {
             const ksad::ADFun::ReversePath path = f.PathOf({2}, RangePart::Second);
             f.SplitRange(3);
             f.Forward(0, x);
             f.ReverseOver(path);
         },
         "ADFun::ReverseOver: the path belongs to another operation sequence"},
        {"a path's sweep before a point",
         [](ksad::ADFun& f) { f.ReverseOver(f.PathOf({2, 4}, RangePart::Second)); },
         "ADFun::Reverse needs a Forward(0) at the current point first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ksad::ADFun f = record(twoParts, x);
        f.SplitRange(2);
        EXPECT_EQ(adtest::messageOf([&] { c.calls(f); }), c.message);
    }
}

}  // namespace
