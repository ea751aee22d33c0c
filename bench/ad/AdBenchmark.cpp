// Our AD tape against ADOL-C on the same operation sequences: recording, a
// gradient of a long chained sum, and a full Lagrangian Hessian with both
// sparsity patterns of a smaller model. Prints one line per timed operation
// and, last, RATIO ad <ours/ADOL-C> for the worst of them.

#include "ADFun.h"

#include <adolc/adolc.h>
#include <adolc/adolc_sparse.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ksad::ADDouble;

// Integer powers as the expression nodes record them: repeated squaring.
template <class T>
T ipow(const T& x, int n) {
    // Exponents 0 and 1 end the recursion, and a negative n becomes the reciprocal of the positive
    // power. Testing n == 1 before squaring keeps an unneeded x * x off the tape.
    if (n == 0) return T(1.0);
    if (n < 0) return 1.0 / ipow<T>(x, -n);
    if (n == 1) return x;
    // Halving n while squaring x keeps the recursion logarithmic in n. For n = 5 the calls are
    // ipow(x, 5), ipow(x^2, 2) and ipow(x^4, 1); the last returns x^4, and the odd step at the top
    // multiplies it by x.
    const T half = ipow<T>(x * x, n / 2);
    if (n % 2) return half * x;
    return half;
}

template <class T>
std::vector<T> rosenbrock(const std::vector<T>& x) {
    T sum = 0.0;
    // Comparing i + 1 with the size avoids the unsigned wrap of size() - 1, so an empty or
    // one-element x gives a sum of zero.
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        // T is named explicitly because an operator on active values may return a temporary of
        // another type; the argument is converted to T before ipow multiplies it.
        sum = sum + 100.0 * ipow<T>(x[i + 1] - ipow<T>(x[i], 2), 2) + ipow<T>(1.0 - x[i], 2);
    }
    return {sum};
}

// A generated model: one objective coupling neighbours, and constraints each
// over a few random variables with products, exp, log and sin.
struct ModelShape {
    std::size_t n = 200;
    std::size_t m = 100;
    // Six variable indices per term, each below n. They are drawn independently, so a term can
    // name the same variable twice.
    std::vector<std::array<std::size_t, 6>> terms;  // three terms per constraint
    std::vector<double> coefficients;
};

// The fixed seed gives both libraries the same model in every run. Each term draws its six indices
// and then its coefficient from one stream, so reordering or adding draws changes every later
// term.
ModelShape makeShape() {
    ModelShape shape;
    std::uint64_t state = 12345;
    auto next = [&state](std::size_t bound) {
        // The unsigned product wraps modulo 2^64, which is well defined. The low bits of such a
        // generator repeat with short periods, so the shift by 33 keeps only the upper 31 bits.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((state >> 33) % bound);
    };
    for (std::size_t k = 0; k < 3 * shape.m; ++k) {
        std::array<std::size_t, 6> t{};
        for (std::size_t& v : t) v = next(shape.n);
        shape.terms.push_back(t);
        shape.coefficients.push_back(0.5 + static_cast<double>(next(1000)) / 1000.0);
    }
    return shape;
}

const ModelShape kShape = makeShape();

template <class T>
std::vector<T> model(const std::vector<T>& x) {
    const std::size_t n = kShape.n;
    std::vector<T> y;
    T objective = 0.0;
    // The index wraps, so the last variable is coupled with x[0].
    for (std::size_t i = 0; i < n; ++i) objective = objective + x[i] * x[(i + 1) % n] + exp(0.01 * x[i]);
    y.push_back(objective);
    for (std::size_t c = 0; c < kShape.m; ++c) {
        T row = 0.0;
        // Constraint c owns terms 3c to 3c + 2; the last one, c = 99, uses 297 to 299. Its row
        // lands in y[c + 1] because the objective takes y[0], and weight vectors must follow that
        // order.
        for (std::size_t k = 3 * c; k < 3 * c + 3; ++k) {
            const auto& t = kShape.terms[k];
            // The argument of log is at least 1 for any real x, so the row is defined at every
            // point.
            row = row + log(1.0 + x[t[0]] * x[t[0]]) * sin(x[t[1]]) + exp(0.1 * x[t[2]] * x[t[3]]) * x[t[4]] -
                  kShape.coefficients[k] * x[t[5]] * x[t[0]];
        }
        y.push_back(row);
    }
    return y;
}

using Model = std::function<std::vector<ADDouble>(const std::vector<ADDouble>&)>;
using AdolcModel = std::function<std::vector<adouble>(const std::vector<adouble>&)>;

ksad::ADFun recordOurs(const Model& F, const std::vector<double>& x0) {
    std::vector<ADDouble> x(x0.begin(), x0.end());
    // The variables are declared independent before F runs, so that its operations on them are
    // recorded. The function object is then built from this same x and the outputs F returned.
    ksad::Independent(x);
    const std::vector<ADDouble> y = F(x);
    return ksad::ADFun(x, y);
}

// With weights, the tape holds the weighted sum of the outputs (ADOL-C's
// Hessian drivers take a scalar function).
void recordAdolc(short tag, const AdolcModel& F, const std::vector<double>& x0,
                 const std::vector<double>* weights = nullptr) {
    trace_on(tag);
    {
        // The inner block destroys the active variables while the trace is still on. The order of
        // the <<= assignments fixes the order of the independents, so x[j] is independent j in
        // later driver calls.
        std::vector<adouble> x(x0.size());
        for (std::size_t j = 0; j < x0.size(); ++j) x[j] <<= x0[j];
        std::vector<adouble> y = F(x);
        // Collapsing y to one element before the >>= loop leaves the tape with a single dependent.
        // The weights need an entry for each output of F.
        if (weights) {
            adouble sum = 0.0;
            for (std::size_t i = 0; i < y.size(); ++i) sum += (*weights)[i] * y[i];
            y.assign(1, sum);
        }
        std::vector<double> values(y.size());
        for (std::size_t i = 0; i < y.size(); ++i) y[i] >>= values[i];
    }
    trace_off();
}

// Writes to a volatile cannot be dropped, so adding a result to it keeps the timed computation
// alive.
volatile double g_sink = 0.0;

// Doubles the batch until it runs longer than 10 ms. A call of 3 ms gives 3, 6 and then 12 ms, so
// 4 is returned. The second condition ends the search at 2^21 calls for very cheap functions.
int repetitionsFor(const std::function<void()>& f) {
    using Clock = std::chrono::steady_clock;
    int reps = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int r = 0; r < reps; ++r) f();
        if (std::chrono::duration<double>(Clock::now() - start).count() > 0.01 || reps > (1 << 20)) return reps;
        reps *= 2;
    }
}

// Seconds per call of ours and of the reference: the best of many short
// rounds, alternating between the two so that both meet the same machine.
std::pair<double, double> secondsPer(const std::function<void()>& ours, const std::function<void()>& reference) {
    using Clock = std::chrono::steady_clock;
    const int oursReps = repetitionsFor(ours);
    const int referenceReps = repetitionsFor(reference);
    auto round = [](const std::function<void()>& f, int reps) {
        const auto start = Clock::now();
        for (int r = 0; r < reps; ++r) f();
        return std::chrono::duration<double>(Clock::now() - start).count() / reps;
    };
    double bestOurs = 1e300;
    double bestReference = 1e300;
    // The minimum discards rounds slowed by other activity. With the calibration, each function
    // has run at least 16 times on return, so results it writes through captured references are
    // filled in and can be checked afterwards.
    for (int i = 0; i < 15; ++i) {
        bestOurs = std::min(bestOurs, round(ours, oursReps));
        bestReference = std::min(bestReference, round(reference, referenceReps));
    }
    return {bestOurs, bestReference};
}

double maxRelativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    // Vectors of different length count as a huge difference, so they fail any tolerance. The
    // divisor is at least 1: 200.2 against 200 gives 0.001, while 0.6 against 0.5 gives the plain
    // difference 0.1.
    double worst = a.size() == b.size() ? 0.0 : 1e300;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        worst = std::max(worst, std::fabs(a[k] - b[k]) / std::max(1.0, std::fabs(b[k])));
    }
    return worst;
}

struct Timing {
    std::string name;
    double ours;
    double adolc;
};

std::vector<Timing> g_timings;
bool g_allChecksPass = true;

void report(const std::string& name, std::pair<double, double> seconds) {
    const double ours = seconds.first;
    const double adolc = seconds.second;
    g_timings.push_back({name, ours, adolc});
    std::printf("%-34s ours %10.3f us   adolc %10.3f us   ratio %.3f\n", name.c_str(), ours * 1e6, adolc * 1e6,
                ours / adolc);
}

void check(const std::string& what, bool ok) {
    std::printf("check %-28s %s\n", what.c_str(), ok ? "ok" : "MISMATCH");
    // One failed check keeps the flag false for the rest of the run.
    g_allChecksPass = g_allChecksPass && ok;
}

void benchmarkGradient() {
    const std::size_t n = 10000;
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = 0.5 + 0.001 * static_cast<double>(j % 97);
    const short tag = 1;

    ksad::ADFun f = recordOurs(rosenbrock<ADDouble>, x);
    recordAdolc(tag, rosenbrock<adouble>, x);
    std::printf("rosenbrock-like chain: N = %zu, %zu tape variables\n", n, f.size_var());

    report("record chain (N=10000)", secondsPer([&] { f = recordOurs(rosenbrock<ADDouble>, x); },
                                                [&] { recordAdolc(tag, rosenbrock<adouble>, x); }));

    std::vector<double> g, gAdolc(n);
    report("gradient chain (N=10000)", secondsPer(
                                           [&] {
                                               // The zero-order sweep sets the point at which the
                                               // reverse sweep differentiates, so it must come
                                               // first. It belongs in the timed call because
                                               // ADOL-C's gradient driver also evaluates the
                                               // function there.
                                               f.Forward(0, x);
                                               g = f.Reverse(1, {1.0});
                                               g_sink = g_sink + g[0];
                                           },
                                           [&] {
                                               gradient(tag, static_cast<int>(n), x.data(), gAdolc.data());
                                               g_sink = g_sink + gAdolc[0];
                                           }));
    check("chain gradient", maxRelativeDifference(g, gAdolc) < 1e-12);
}

std::vector<bool> identity(std::size_t n) {
    std::vector<bool> r(n * n, false);
    for (std::size_t j = 0; j < n; ++j) r[j * n + j] = true;
    return r;
}

// Element 0 of each row holds its number of entries and the column indices follow, so a row {2, 4,
// 7} adds 2.
std::size_t countCrs(unsigned int** crs, std::size_t rows) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows; ++i) count += crs[i][0];
    return count;
}

// Frees the rows that the pattern drivers allocate; the array of row pointers stays with the
// caller. It has to follow each driver call, since the next call overwrites the pointers.
void freeCrs(unsigned int** crs, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) std::free(crs[i]);
}

void benchmarkHessian() {
    const std::size_t n = kShape.n;
    const std::size_t m = kShape.m + 1;
    std::vector<double> x(n), w(m);
    for (std::size_t j = 0; j < n; ++j) x[j] = 0.3 + 0.01 * static_cast<double>(j % 37);
    for (std::size_t i = 0; i < m; ++i) w[i] = 1.0 - 0.005 * static_cast<double>(i);
    // The three tapes exist side by side, so their tags must differ: all outputs separately, their
    // plain sum, and their weighted sum.
    const short tag = 2;
    const short sumTag = 3;
    const short lagrangianTag = 4;
    const int in = static_cast<int>(n);
    const int im = static_cast<int>(m);

    ksad::ADFun f = recordOurs(model<ADDouble>, x);
    recordAdolc(tag, model<adouble>, x);
    const std::vector<double> ones(m, 1.0);
    recordAdolc(sumTag, model<adouble>, x, &ones);
    recordAdolc(lagrangianTag, model<adouble>, x, &w);
    std::printf("generated model: N = %zu, M = %zu, %zu tape variables\n", n, m, f.size_var());

    report("record model (N=200)", secondsPer([&] { f = recordOurs(model<ADDouble>, x); },
                                              [&] { recordAdolc(tag, model<adouble>, x); }));

    // Full Lagrangian Hessian, one forward 1 + reverse 2 per column.
    std::vector<double> hes(n * n), hesAdolc(n * n);
    auto oursHessian = [&] {
        // One zero-order sweep serves all columns because the point stays fixed; only the
        // direction changes.
        f.Forward(0, x);
        std::vector<double> direction(n, 0.0);
        for (std::size_t p = 0; p < n; ++p) {
            direction[p] = 1.0;
            f.Forward(1, direction);
            const std::vector<double> r = f.Reverse(2, w);
            // Element 2j + 1 of the reverse result is component j of the Hessian times the
            // direction. With unit vector p that is entry (j, p), stored by rows: j = 3 reads r[7]
            // and writes hes[600 + p].
            for (std::size_t j = 0; j < n; ++j) hes[j * n + p] = r[2 * j + 1];
            // Clearing the entry makes the next direction a single unit vector again; otherwise
            // the columns would accumulate.
            direction[p] = 0.0;
        }
        g_sink = g_sink + hes[0];
    };
    std::vector<double> y(m), ydot(m), direction(n, 0.0);
    double** Z = myalloc2(n, 2);
    auto adolcHessian = [&] {
        for (std::size_t p = 0; p < n; ++p) {
            direction[p] = 1.0;
            // The keep argument of 2 stores the values and first-order coefficients that
            // hos_reverse of degree 1 reads back, so the two calls must stay paired and in this
            // order.
            fos_forward(tag, im, in, 2, x.data(), direction.data(), y.data(), ydot.data());
            hos_reverse(tag, im, in, 1, w.data(), Z);
            // Column 0 of Z holds the weighted gradient and column 1 the Hessian-vector product.
            for (std::size_t j = 0; j < n; ++j) hesAdolc[j * n + p] = Z[j][1];
            direction[p] = 0.0;
        }
        g_sink = g_sink + hesAdolc[0];
    };
    report("Lagrangian Hessian (N=200)", secondsPer(oursHessian, adolcHessian));
    myfree2(Z);
    check("Lagrangian Hessian", maxRelativeDifference(hes, hesAdolc) < 1e-12);

    // ADOL-C's own dense Hessian driver, on a tape of the weighted sum.
    double** H = myalloc2(n, n);
    report("Lagrangian Hessian, dense driver", secondsPer(oursHessian, [&] {
               hessian(lagrangianTag, in, x.data(), H);
               g_sink = g_sink + H[0][0];
           }));
    // The driver fills only the lower triangle of H. Mirroring it overwrites all of hesAdolc, so
    // the comparison with the full matrix uses none of the earlier results.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) hesAdolc[i * n + j] = hesAdolc[j * n + i] = H[i][j];
    }
    myfree2(H);
    check("dense Lagrangian Hessian", maxRelativeDifference(hes, hesAdolc) < 1e-12);

    std::vector<bool> jacPattern, hesPattern;
    // Seeding with the identity makes the propagated pattern that of the whole Jacobian.
    const std::vector<bool> r = identity(n);
    const std::vector<bool> all(m, true);
    std::vector<unsigned int*> crs(m, nullptr);
    int options[3] = {0, 0, 0};
    std::size_t jacCount = 0;
    report("Jacobian sparsity (N=200)", secondsPer([&] { jacPattern = f.ForSparseJac(n, r); },
                                                   [&] {
                                                       jac_pat(tag, im, in, x.data(), crs.data(), options);
                                                       jacCount = countCrs(crs.data(), m);
                                                       freeCrs(crs.data(), m);
                                                   }));
    // The patterns are compared by entry count: true flags in the bit matrix against the summed
    // row lengths.
    check("Jacobian sparsity", static_cast<std::size_t>(std::count(jacPattern.begin(), jacPattern.end(), true)) ==
                                   jacCount);

    std::vector<unsigned int*> hcrs(n, nullptr);
    std::size_t hesCount = 0;
    report("Hessian sparsity (N=200)", secondsPer(
                                           [&] {
                                               // The reverse Hessian pattern builds on the forward
                                               // Jacobian pattern held in f, so this call comes
                                               // first and its cost is part of the timing.
                                               f.ForSparseJac(n, r);
                                               hesPattern = f.RevSparseHes(n, all);
                                           },
                                           [&] {
                                               // The tape with unit weights has one output that
                                               // contains every model output, matching the all-true
                                               // selection on our side.
                                               hess_pat(sumTag, in, x.data(), hcrs.data(), 0);
                                               hesCount = countCrs(hcrs.data(), n);
                                               freeCrs(hcrs.data(), n);
                                           }));
    check("Hessian sparsity", static_cast<std::size_t>(std::count(hesPattern.begin(), hesPattern.end(), true)) ==
                                  hesCount);
}

}  // namespace

int main() {
    benchmarkGradient();
    benchmarkHessian();
    double worst = 0.0;
    // The largest ratio is the least favourable one: 0.8 and 1.2 give 1.2.
    for (const Timing& t : g_timings) worst = std::max(worst, t.ours / t.adolc);
    if (!g_allChecksPass) std::printf("results differ from ADOL-C: the ratio below is not meaningful\n");
    std::printf("RATIO ad %.3f\n", worst);
    return 0;
}
