#ifndef KS_TEST_CENTRALDIFFERENCE_H
#define KS_TEST_CENTRALDIFFERENCE_H

// Numerical derivatives by central differences, for checking computed
// derivatives. Steps are relative: h * max(1, |x_j|). With the default steps
// the truncation error is about h^2 times the third derivative, so compare
// with a tolerance near 1e-6 relative for smooth functions away from kinks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <sstream>
#include <vector>

namespace kstest {

using ScalarFunction = std::function<double(const std::vector<double>&)>;
using VectorFunction = std::function<std::vector<double>(const std::vector<double>&)>;

inline double differenceStep(double x, double h) { return h * std::max(1.0, std::fabs(x)); }

// The n entries of the gradient of f at x.
inline std::vector<double> centralGradient(const ScalarFunction& f, std::vector<double> x, double h = 1e-5) {
    std::vector<double> g(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double xj = x[j];
        const double step = differenceStep(xj, h);
        x[j] = xj + step;
        const double up = f(x);
        x[j] = xj - step;
        const double down = f(x);
        x[j] = xj;
        g[j] = (up - down) / (2.0 * step);
    }
    return g;
}

// The m x n Jacobian of F at x, row-major: entry i*n + j is dF_i/dx_j.
inline std::vector<double> centralJacobian(const VectorFunction& F, std::vector<double> x, double h = 1e-5) {
    const std::size_t n = x.size();
    std::vector<double> jac;
    for (std::size_t j = 0; j < n; ++j) {
        const double xj = x[j];
        const double step = differenceStep(xj, h);
        x[j] = xj + step;
        const std::vector<double> up = F(x);
        x[j] = xj - step;
        const std::vector<double> down = F(x);
        x[j] = xj;
        if (j == 0) jac.assign(up.size() * n, 0.0);
        for (std::size_t i = 0; i < up.size(); ++i) jac[i * n + j] = (up[i] - down[i]) / (2.0 * step);
    }
    return jac;
}

// The n x n Hessian of f at x, row-major, from four-point second differences.
inline std::vector<double> centralHessian(const ScalarFunction& f, std::vector<double> x, double h = 1e-4) {
    const std::size_t n = x.size();
    std::vector<double> hes(n * n, 0.0);
    auto at = [&](std::size_t i, double di, std::size_t j, double dj) {
        const double xi = x[i];
        const double xj = x[j];
        x[i] += di;
        x[j] += dj;
        const double value = f(x);
        x[i] = xi;
        x[j] = xj;
        return value;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double si = differenceStep(x[i], h);
        for (std::size_t j = i; j < n; ++j) {
            const double sj = differenceStep(x[j], h);
            double value;
            if (i == j) {
                value = (at(i, si, i, si) - 2.0 * f(x) + at(i, -si, i, -si)) / (4.0 * si * si);
            } else {
                value = (at(i, si, j, sj) - at(i, si, j, -sj) - at(i, -si, j, sj) + at(i, -si, j, -sj)) /
                        (4.0 * si * sj);
            }
            hes[i * n + j] = value;
            hes[j * n + i] = value;
        }
    }
    return hes;
}

// One entry of a sparse matrix.
struct MatrixEntry {
    std::size_t row;
    std::size_t column;
    double value;
};

// The rows x columns matrix, row-major, holding the entries (repeated
// positions summed) and 0 elsewhere, so that comparing it with a difference
// matrix checks the absent entries too. With symmetric, an entry off the
// diagonal also stands at (column, row).
inline std::vector<double> denseFromEntries(std::size_t rows, std::size_t columns,
                                            const std::vector<MatrixEntry>& entries, bool symmetric = false) {
    std::vector<double> dense(rows * columns, 0.0);
    for (const MatrixEntry& e : entries) {
        dense[e.row * columns + e.column] += e.value;
        if (symmetric && e.row != e.column) dense[e.column * columns + e.row] += e.value;
    }
    return dense;
}

// Entry-wise |a - b| <= tol * max(1, |b|); names the first entries that differ.
inline ::testing::AssertionResult allNear(const std::vector<double>& actual, const std::vector<double>& expected,
                                          double tol) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "sizes differ: " << actual.size() << " vs " << expected.size();
    }
    std::ostringstream out;
    int bad = 0;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        const double limit = tol * std::max(1.0, std::fabs(expected[k]));
        if (!(std::fabs(actual[k] - expected[k]) <= limit)) {
            if (bad < 5) out << " [" << k << "] " << actual[k] << " vs " << expected[k] << ";";
            ++bad;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " entries differ:" << out.str();
}

}  // namespace kstest

#endif
