#include "ADFun.h"

#include "ADRecording.h"
#include "ErrorClass.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace ksad {
namespace {

// Every operation sequence made or reordered gets a number of its own.
std::uint64_t nextSequence() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

double signOf(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// d/dx x^y. Written as y x^(y-1) rather than y z / x so that it is right at
// x = 0 and for negative x with an integral exponent.
double powBaseDerivative(double x, double y) { return y == 0.0 ? 0.0 : y * std::pow(x, y - 1.0); }

// d/dy x^y = log(x) z; where z is 0 (x = 0, y > 0) the limit is 0, not 0 * -inf.
double powExponentDerivative(double x, double z) { return z == 0.0 ? 0.0 : std::log(x) * z; }

double powBaseSecond(double x, double y) {
    return (y == 0.0 || y == 1.0) ? 0.0 : y * (y - 1.0) * std::pow(x, y - 2.0);
}

double powExponentSecond(double x, double z) {
    if (z == 0.0) return 0.0;
    const double l = std::log(x);
    return l * l * z;
}

// d2/dxdy x^y = x^(y-1) (1 + y log x), with x^(y-1) log x taken as 0 where x^(y-1) is 0.
double powMixedSecond(double x, double y) {
    const double p = std::pow(x, y - 1.0);
    return p + y * (p == 0.0 ? 0.0 : p * std::log(x));
}

std::size_t wordsFor(std::size_t bits) { return bits / 64 + (bits % 64 != 0); }

// a * b, or the error for a pattern too large to hold.
std::size_t patternSize(std::size_t a, std::size_t b, const char* method) {
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) {
        throw ErrorClass(std::string(method) + ": not enough memory for a pattern of that size");
    }
    return a * b;
}

template <class Vector, class Value>
void allocatePattern(Vector& v, std::size_t size, Value value, const char* method) {
    try {
        v.assign(size, value);
    } catch (const std::bad_alloc&) {
        throw ErrorClass(std::string(method) + ": not enough memory for a pattern of that size");
    } catch (const std::length_error&) {
        throw ErrorClass(std::string(method) + ": not enough memory for a pattern of that size");
    }
}

void orInto(std::uint64_t* dst, const std::uint64_t* src, std::size_t words) {
    for (std::size_t w = 0; w < words; ++w) dst[w] |= src[w];
}

// Calls f(k, code, x, b, z) for every operation k at the point `value`: x the
// value of its first operand, b the slot of its second, z its result.
template <class F>
void forEachOperationAt(const std::vector<Op>& ops, const std::vector<std::int32_t>& args, const double* value,
                        std::size_t n, std::size_t begin, std::size_t end, F f) {
    const std::int32_t* arg = args.data();
    for (std::size_t k = begin; k < end; ++k) f(k, ops[k], value[arg[2 * k]], arg[2 * k + 1], value[n + k]);
}

// How an operation passes second-order sparsity back to its operands. Each
// variable operand takes the result's set; where the operation is nonlinear
// in a pair of operands, an operand also takes the named first-order sets.
struct HessianRule {
    bool binary;  // the second operand is a variable
    bool firstTakesFirst;
    bool firstTakesSecond;
    bool secondTakesFirst;
    bool secondTakesSecond;
};

HessianRule hessianRule(Op op) {
    switch (op) {
    case Op::AddVV: case Op::SubVV: return {true, false, false, false, false};
    case Op::MulVV: return {true, false, true, true, false};
    case Op::DivVV: return {true, false, true, true, true};
    case Op::PowVV: return {true, true, true, true, true};
    case Op::AddVP: case Op::SubVP: case Op::SubPV: case Op::MulVP: case Op::DivVP:
    case Op::Neg: case Op::Abs:
        return {false, false, false, false, false};
    case Op::DivPV: case Op::PowVP: case Op::PowPV: case Op::Log: case Op::Sqrt:
    case Op::Exp: case Op::Sin: case Op::Cos: case Op::Sinh: case Op::Cosh:
    case Op::Tanh:
        return {false, true, false, false, false};
    }
    return {false, false, false, false, false};
}

// Calls f(k) for every bit k set in the words of a set, in increasing order.
template <class F>
void forEachBit(const std::uint64_t* set, std::size_t words, F f) {
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = set[w]; bits != 0; bits &= bits - 1) {
            f(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        }
    }
}

// The order in which the function keeps the recorded operations: by
// dependency level and, within a level, by code. Every value is computed as
// before, but the sweeps meet long runs of one operation, which their
// dispatch predicts well, with independent operations side by side. Where
// levels hold only a few operations each, grouping them by code gains
// nothing and would need a large count table, so they keep recorded order.
// Leaves the new slot of every variable in r.newIndex.
void scheduleByLevel(Recording& r) {
    const std::size_t n = static_cast<std::size_t>(r.independentCount);
    const std::size_t count = r.opCount;
    const std::size_t levels = static_cast<std::size_t>(r.maxLevel) + 1;
    // Only the codes this recording uses take part in the keys.
    std::size_t rank[kOpCodes];
    std::size_t codes = 0;
    for (std::size_t c = 0; c < kOpCodes; ++c) rank[c] = (r.codesUsed >> c) & 1u ? codes++ : 0;
    const bool byCode = levels * codes <= 8 * count + 4096;
    const std::size_t keys = byCode ? levels * codes : levels;
    auto keyOf = [&](const RecordedOp& e) {
        const std::size_t level = static_cast<std::size_t>(e.level);
        return byCode ? level * codes + rank[static_cast<std::size_t>(e.op)] : level;
    };
    std::vector<std::int32_t>& start = r.counts;
    start.assign(keys + 1, 0);
    for (std::size_t k = 0; k < count; ++k) ++start[keyOf(r.ops[k]) + 1];
    for (std::size_t c = 0; c < keys; ++c) start[c + 1] += start[c];
    r.newIndex.resize(n + count);
    for (std::size_t j = 0; j < n; ++j) r.newIndex[j] = static_cast<std::int32_t>(j);
    for (std::size_t k = 0; k < count; ++k) {
        r.newIndex[n + k] = static_cast<std::int32_t>(n) + start[keyOf(r.ops[k])]++;
    }
}

// The first partials d/da, d/db of one operation with operand values x and
// y (y of the second operand, variable or parameter) and result z. The
// operation is a template argument, so that a loop over a run of one code
// has no dispatch and reads only the values its code needs.
template <Op op>
inline void partialsOf(double x, double y, double z, double& da, double& db) {
    da = 0.0;
    db = 0.0;
    if constexpr (op == Op::AddVV) {
        da = 1.0;
        db = 1.0;
    } else if constexpr (op == Op::AddVP || op == Op::SubVP) {
        da = 1.0;
    } else if constexpr (op == Op::SubVV) {
        da = 1.0;
        db = -1.0;
    } else if constexpr (op == Op::SubPV || op == Op::Neg) {
        da = -1.0;
    } else if constexpr (op == Op::MulVV) {
        da = y;
        db = x;
    } else if constexpr (op == Op::MulVP) {
        da = y;
    } else if constexpr (op == Op::DivVV) {
        da = 1.0 / y;
        db = -z / y;
    } else if constexpr (op == Op::DivVP) {
        da = 1.0 / y;
    } else if constexpr (op == Op::DivPV) {
        da = -z / x;
    } else if constexpr (op == Op::PowVV) {
        da = powBaseDerivative(x, y);
        db = powExponentDerivative(x, z);
    } else if constexpr (op == Op::PowVP) {
        da = powBaseDerivative(x, y);
    } else if constexpr (op == Op::PowPV) {
        da = powExponentDerivative(y, z);
    } else if constexpr (op == Op::Abs) {
        da = signOf(x);
    } else if constexpr (op == Op::Log) {
        da = 1.0 / x;
    } else if constexpr (op == Op::Sqrt) {
        da = 0.5 / z;
    } else if constexpr (op == Op::Exp) {
        da = z;
    } else if constexpr (op == Op::Sin) {
        da = std::cos(x);
    } else if constexpr (op == Op::Cos) {
        da = -std::sin(x);
    } else if constexpr (op == Op::Sinh) {
        da = std::cosh(x);
    } else if constexpr (op == Op::Cosh) {
        da = std::sinh(x);
    } else if constexpr (op == Op::Tanh) {
        da = 1.0 - z * z;
    }
}

// The second partials h = d2/da2, d2/dadb, d2/db2 of one operation, as
// partialsOf the first ones; all 0 where it is linear in its operands.
template <Op op>
inline void secondPartialsOf(double x, double y, double z, double* h) {
    h[0] = 0.0;
    h[1] = 0.0;
    h[2] = 0.0;
    if constexpr (op == Op::MulVV) {
        h[1] = 1.0;
    } else if constexpr (op == Op::DivVV) {
        h[1] = -1.0 / (y * y);
        h[2] = 2.0 * z / (y * y);
    } else if constexpr (op == Op::DivPV) {
        h[0] = 2.0 * z / (x * x);
    } else if constexpr (op == Op::PowVV) {
        h[0] = powBaseSecond(x, y);
        h[1] = powMixedSecond(x, y);
        h[2] = powExponentSecond(x, z);
    } else if constexpr (op == Op::PowVP) {
        h[0] = powBaseSecond(x, y);
    } else if constexpr (op == Op::PowPV) {
        h[0] = powExponentSecond(y, z);
    } else if constexpr (op == Op::Log) {
        h[0] = -1.0 / (x * x);
    } else if constexpr (op == Op::Sqrt) {
        h[0] = -0.25 / (x * z);
    } else if constexpr (op == Op::Exp || op == Op::Sinh || op == Op::Cosh) {
        h[0] = z;
    } else if constexpr (op == Op::Sin || op == Op::Cos) {
        h[0] = -z;
    } else if constexpr (op == Op::Tanh) {
        h[0] = -2.0 * z * (1.0 - z * z);
    }
}

template <Op op>
using OpTag = std::integral_constant<Op, op>;

// Calls f(OpTag<op>{}) for the code op.
template <class F>
void withOp(Op op, F f) {
    switch (op) {
    case Op::AddVV: f(OpTag<Op::AddVV>{}); break;
    case Op::AddVP: f(OpTag<Op::AddVP>{}); break;
    case Op::SubVV: f(OpTag<Op::SubVV>{}); break;
    case Op::SubVP: f(OpTag<Op::SubVP>{}); break;
    case Op::SubPV: f(OpTag<Op::SubPV>{}); break;
    case Op::MulVV: f(OpTag<Op::MulVV>{}); break;
    case Op::MulVP: f(OpTag<Op::MulVP>{}); break;
    case Op::DivVV: f(OpTag<Op::DivVV>{}); break;
    case Op::DivVP: f(OpTag<Op::DivVP>{}); break;
    case Op::DivPV: f(OpTag<Op::DivPV>{}); break;
    case Op::PowVV: f(OpTag<Op::PowVV>{}); break;
    case Op::PowVP: f(OpTag<Op::PowVP>{}); break;
    case Op::PowPV: f(OpTag<Op::PowPV>{}); break;
    case Op::Neg: f(OpTag<Op::Neg>{}); break;
    case Op::Abs: f(OpTag<Op::Abs>{}); break;
    case Op::Log: f(OpTag<Op::Log>{}); break;
    case Op::Sqrt: f(OpTag<Op::Sqrt>{}); break;
    case Op::Exp: f(OpTag<Op::Exp>{}); break;
    case Op::Sin: f(OpTag<Op::Sin>{}); break;
    case Op::Cos: f(OpTag<Op::Cos>{}); break;
    case Op::Sinh: f(OpTag<Op::Sinh>{}); break;
    case Op::Cosh: f(OpTag<Op::Cosh>{}); break;
    case Op::Tanh: f(OpTag<Op::Tanh>{}); break;
    }
}


// The reverse sweep over a run [begin, end) of operations of code op, their
// partials made as it passes them: bar holds the adjoints, target[2k] and
// target[2k + 1] where operation k's operands' adjoints go, valueSlot(i)
// the value slot of operand entry i.
template <Op op, class ValueSlot>
void reverseRunOf(std::size_t begin, std::size_t end, std::size_t n, const double* v, double* bar,
                  const std::int32_t* target, ValueSlot valueSlot) {
    for (std::size_t k = end; k-- > begin;) {
        const double zb = bar[n + k];
        // Skipping a zero adjoint keeps 0 * inf from turning an unused branch into NaN.
        if (zb == 0.0) continue;
        bar[n + k] = 0.0;
        double da;
        double db;
        partialsOf<op>(v[valueSlot(2 * k)], v[valueSlot(2 * k + 1)], v[n + k], da, db);
        bar[target[2 * k]] += zb * da;
        // A parameter's or the spare slot's adjoint is never read.
        if constexpr (secondOperand(op) == Operand::Variable) bar[target[2 * k + 1]] += zb * db;
    }
}

// The reverse sweep over operations [begin, end) run by run, last first,
// each run by the loop of its code; runStarts as ADFun::ensureRuns makes them.
template <class ValueSlot>
void reverseRuns(const std::vector<std::size_t>& runStarts, const Op* ops, std::size_t begin, std::size_t end,
                 std::size_t n, const double* v, double* bar, const std::int32_t* target, ValueSlot valueSlot) {
    std::size_t r = static_cast<std::size_t>(std::lower_bound(runStarts.begin(), runStarts.end(), end) -
                                             runStarts.begin());
    while (r > 0 && runStarts[r - 1] >= begin) {
        --r;
        const std::size_t runBegin = runStarts[r];
        const std::size_t runEnd = runStarts[r + 1];
        withOp(ops[runBegin], [&](auto tag) {
            reverseRunOf<decltype(tag)::value>(runBegin, runEnd, n, v, bar, target, valueSlot);
        });
    }
}

// Calls f(std::integral_constant<std::size_t, Q>{}) with Q = q for the
// direction counts that come most, so that their loops over the directions
// are unrolled, and Q = 0 (the count read at run time) for the others.
template <class F>
void withDirectionCount(std::size_t q, F f) {
    switch (q) {
    case 1: f(std::integral_constant<std::size_t, 1>{}); break;
    case 2: f(std::integral_constant<std::size_t, 2>{}); break;
    case 3: f(std::integral_constant<std::size_t, 3>{}); break;
    case 4: f(std::integral_constant<std::size_t, 4>{}); break;
    case 5: f(std::integral_constant<std::size_t, 5>{}); break;
    case 6: f(std::integral_constant<std::size_t, 6>{}); break;
    case 7: f(std::integral_constant<std::size_t, 7>{}); break;
    case 8: f(std::integral_constant<std::size_t, 8>{}); break;
    default: f(std::integral_constant<std::size_t, 0>{}); break;
    }
}

// Forward(1) over operations [begin, end) along q directions side by side
// (t[slot * q + g]), each tangent made as ADFun::forwardOne makes it.
template <std::size_t Q>
void forwardDirectionsOf(std::size_t count, std::size_t begin, std::size_t end, std::size_t n,
                         const std::int32_t* arg, const double* d, double* t) {
    const std::size_t q = Q != 0 ? Q : count;
    for (std::size_t k = begin; k < end; ++k) {
        const double da = d[2 * k];
        const double db = d[2 * k + 1];
        const double* ta = t + static_cast<std::size_t>(arg[2 * k]) * q;
        const double* tb = t + static_cast<std::size_t>(arg[2 * k + 1]) * q;
        double* tz = t + (n + k) * q;
#pragma GCC unroll 8
        for (std::size_t g = 0; g < q; ++g) tz[g] = da * ta[g] + db * tb[g];
    }
}

// Operation k in a sweep of q directions side by side: the first entries
// of its result's and operands' slots, its first and second partials.
struct DirectionStep {
    std::size_t z;
    std::size_t a;
    std::size_t b;
    double da;
    double db;
    // d2/da2, d2/dadb, d2/db2, held apart from the arrays the sweep writes.
    double haa;
    double hab;
    double hbb;

    // The derivatives of the adjoints along one direction, as ADFun::reverseTwo adds them.
    void addAdjointTangents(double* barDot, double zb, double zd, double ta, double tb) const {
        barDot[a] += zd * da + zb * (haa * ta + hab * tb);
        barDot[b] += zd * db + zb * (hab * ta + hbb * tb);
    }
    bool finite() const {
        return std::isfinite(da) && std::isfinite(db) && std::isfinite(haa) && std::isfinite(hab) && std::isfinite(hbb);
    }
};

inline DirectionStep directionStepOf(std::size_t k, std::size_t q, std::size_t n, const std::int32_t* arg,
                                     const double* d, const double* s) {
    return {(n + k) * q,  static_cast<std::size_t>(arg[2 * k]) * q, static_cast<std::size_t>(arg[2 * k + 1]) * q,
            d[2 * k],     d[2 * k + 1],                             s[3 * k],
            s[3 * k + 1], s[3 * k + 2]};
}

// Forward over reverse over operations [begin, end), last first, for q
// directions side by side, with one adjoint per slot for them all (bar) and
// the adjoints' derivatives per direction (barDot[slot * q + g]).
// ADFun::reverseTwo sweeping direction g alone passes an operation whose
// adjoint or derivative is not 0; where the adjoint is not 0 every
// direction's sweep passes it and makes the same adjoints, so one serves
// them all. Where it is 0, a sweep that passes it adds 0 * partial to its
// operands' adjoints, which changes nothing but the sign of a zero while the
// partials are finite, so only the derivatives are made. Returns false,
// leaving the arrays to be cleared, when such a 0 meets a partial or tangent
// that is not finite (its sweep would make a NaN of it): then each direction
// needs adjoints of its own (reverseTwoEachDirectionOf).
template <std::size_t Q>
bool reverseTwoDirectionsOf(std::size_t count, std::size_t begin, std::size_t end, std::size_t n,
                            const std::int32_t* arg, const double* d, const double* s, const double* t, double* bar,
                            double* barDot) {
    const std::size_t q = Q != 0 ? Q : count;
    for (std::size_t k = end; k-- > begin;) {
        const DirectionStep o = directionStepOf(k, q, n, arg, d, s);
        const double zb = bar[n + k];
        bar[n + k] = 0.0;
        if (zb != 0.0) {
            bar[arg[2 * k]] += zb * o.da;
            bar[arg[2 * k + 1]] += zb * o.db;
#pragma GCC unroll 8
            for (std::size_t g = 0; g < q; ++g) {
                const double zd = barDot[o.z + g];
                barDot[o.z + g] = 0.0;
                o.addAdjointTangents(barDot + g, zb, zd, t[o.a + g], t[o.b + g]);
            }
            continue;
        }
        const bool finite = o.finite();
        for (std::size_t g = 0; g < q; ++g) {
            const double zd = barDot[o.z + g];
            barDot[o.z + g] = 0.0;
            if (zd == 0.0) continue;
            const double ta = t[o.a + g];
            const double tb = t[o.b + g];
            if (!finite || !std::isfinite(ta) || !std::isfinite(tb)) return false;
            o.addAdjointTangents(barDot + g, zb, zd, ta, tb);
        }
    }
    return true;
}

// As reverseTwoDirectionsOf, with adjoints of each direction's own
// (bar[slot * q + g]): each direction's sweep as ADFun::reverseTwo makes it.
// An operation's entries are cleared as it is passed, also where they are
// skipped, so that no -0 stays behind for the next sweep.
template <std::size_t Q>
void reverseTwoEachDirectionOf(std::size_t count, std::size_t begin, std::size_t end, std::size_t n,
                               const std::int32_t* arg, const double* d, const double* s, const double* t,
                               double* bar, double* barDot) {
    const std::size_t q = Q != 0 ? Q : count;
    for (std::size_t k = end; k-- > begin;) {
        const DirectionStep o = directionStepOf(k, q, n, arg, d, s);
        for (std::size_t g = 0; g < q; ++g) {
            const double zb = bar[o.z + g];
            const double zd = barDot[o.z + g];
            bar[o.z + g] = 0.0;
            barDot[o.z + g] = 0.0;
            if (zb == 0.0 && zd == 0.0) continue;
            bar[o.a + g] += zb * o.da;
            bar[o.b + g] += zb * o.db;
            o.addAdjointTangents(barDot + g, zb, zd, t[o.a + g], t[o.b + g]);
        }
    }
}

}  // namespace

ADFun::ADFun(const std::vector<ADDouble>& x, const std::vector<ADDouble>& y) : m_sequence(nextSequence()) {
    std::unique_ptr<Recording> recording = takeActiveRecording();
    if (!recording) {
        if (!x.empty()) throw ErrorClass("ADFun: no recording is active; Independent must come first");
        recording = std::make_unique<Recording>();
    }
    if (x.size() != static_cast<std::size_t>(recording->independentCount)) {
        throw ErrorClass("ADFun: the independent vector is not the one the recording started on");
    }
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (ADAccess::index(x[j]) != static_cast<std::int32_t>(j) || ADAccess::recording(x[j]) != recording->id) {
            throw ErrorClass("ADFun: the independent vector is not the one the recording started on");
        }
    }
    m_rangeIndex.reserve(y.size());
    m_rangeValue.reserve(y.size());
    for (const ADDouble& v : y) {
        if (v.isVariable() && ADAccess::recording(v) != recording->id) {
            throw ErrorClass("ADFun: a dependent value belongs to another recording");
        }
        m_rangeIndex.push_back(v.isVariable() ? ADAccess::index(v) : -1);
        m_rangeValue.push_back(v.isVariable() ? 0.0 : v.value());
    }

    Recording& r = *recording;
    scheduleByLevel(r);
    const std::size_t count = r.opCount;
    m_domain = x.size();
    m_sink = static_cast<std::int32_t>(m_domain + count);
    m_params = r.params;
    // Built in the recording's workspace, which keeps its size from one recording to the next.
    if (r.newOps.size() < count) {
        r.newOps.resize(count);
        r.newArgs.resize(2 * count);
    }
    Operand secondKind[kOpCodes];
    for (std::size_t c = 0; c < kOpCodes; ++c) secondKind[c] = secondOperand(static_cast<Op>(c));
    const std::int32_t firstParameter = m_sink + 1;
    const std::int32_t* newIndex = r.newIndex.data();
    Op* ops = r.newOps.data();
    std::int32_t* args = r.newArgs.data();
    for (std::size_t k = 0; k < count; ++k) {
        const RecordedOp& e = r.ops[k];
        const std::size_t p = static_cast<std::size_t>(newIndex[m_domain + k]) - m_domain;
        // Every candidate is computed and one selected, rather than branching on the code.
        const std::int32_t asVariable = newIndex[e.b];
        const std::int32_t asParameter = firstParameter + e.b;
        const Operand kind = secondKind[static_cast<std::size_t>(e.op)];
        ops[p] = e.op;
        args[2 * p] = newIndex[e.a];
        args[2 * p + 1] = kind == Operand::Variable ? asVariable : (kind == Operand::Parameter ? asParameter : m_sink);
    }
    m_ops.assign(ops, ops + count);
    m_args.assign(args, args + 2 * count);
    for (std::int32_t& v : m_rangeIndex) {
        if (v >= 0) v = r.newIndex[v];
    }
    std::fill(std::begin(m_segmentEnd), std::end(m_segmentEnd), count);
    m_rangeSplit = m_rangeIndex.size();
    recycleRecording(std::move(recording));
}

void ADFun::Dependent(const std::vector<ADDouble>& x, const std::vector<ADDouble>& y) { *this = ADFun(x, y); }

// ---- range parts ----

unsigned ADFun::segmentsOf(RangePart part) {
    switch (part) {
    case RangePart::First: return 1u | 2u;
    case RangePart::Second: return 1u | 4u;
    case RangePart::All: break;
    }
    // Operations no component needs are never swept.
    return 1u | 2u | 4u;
}

void ADFun::componentsOf(RangePart part, std::size_t* first, std::size_t* last) const {
    *first = part == RangePart::Second ? m_rangeSplit : 0;
    *last = part == RangePart::First ? m_rangeSplit : Range();
}

void ADFun::resetSweepState() {
    m_directionsAt = 0;
    m_valuesAt = 0;
    m_tangentsAt = 0;
    m_firstPartialsAt = 0;
    m_secondPartialsAt = 0;
}

void ADFun::SplitRange(std::size_t first) {
    if (first > Range()) throw ErrorClass("ADFun::SplitRange: the split lies beyond the range");
    m_sequence = nextSequence();
    const std::size_t n = m_domain;
    const std::size_t count = m_ops.size();
    // Bit 0: the first part needs the slot, bit 1: the second part does.
    std::vector<std::uint8_t> need(slotCount(), 0);
    for (std::size_t i = 0; i < Range(); ++i) {
        if (m_rangeIndex[i] >= 0) need[static_cast<std::size_t>(m_rangeIndex[i])] |= i < first ? 1 : 2;
    }
    for (std::size_t k = count; k-- > 0;) {
        const std::uint8_t bits = need[n + k];
        need[static_cast<std::size_t>(m_args[2 * k])] |= bits;
        need[static_cast<std::size_t>(m_args[2 * k + 1])] |= bits;
    }
    // Needed by both, the first only, the second only, neither.
    auto segmentOf = [&](std::size_t k) -> unsigned {
        static constexpr unsigned kSegmentOfBits[4] = {3, 1, 2, 0};
        return kSegmentOfBits[need[n + k]];
    };
    std::size_t next[kSegments] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < count; ++k) ++next[segmentOf(k)];
    std::size_t end = 0;
    for (unsigned g = 0; g < kSegments; ++g) {
        const std::size_t size = next[g];
        next[g] = end;
        end += size;
        m_segmentEnd[g] = end;
    }
    // A stable partition: each segment keeps the recorded order, which puts
    // every operand before its use, and segments only use earlier segments.
    std::vector<std::int32_t> newSlot(count);
    for (std::size_t k = 0; k < count; ++k) newSlot[k] = static_cast<std::int32_t>(n + next[segmentOf(k)]++);
    auto moved = [&](std::int32_t slot) {
        const bool isOperation = slot >= static_cast<std::int32_t>(n) && slot < m_sink;
        return isOperation ? newSlot[static_cast<std::size_t>(slot) - n] : slot;
    };
    std::vector<Op> ops(count);
    std::vector<std::int32_t> args(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t p = static_cast<std::size_t>(newSlot[k]) - n;
        ops[p] = m_ops[k];
        args[2 * p] = moved(m_args[2 * k]);
        args[2 * p + 1] = moved(m_args[2 * k + 1]);
    }
    m_ops.swap(ops);
    m_args.swap(args);
    for (std::int32_t& v : m_rangeIndex) {
        if (v >= 0) v = moved(v);
    }
    m_rangeSplit = first;
    resetSweepState();
    m_haveJacobianSparsity = false;
}

std::vector<double> ADFun::rangeOf(const std::vector<double>& perVariable, bool withParameters,
                                   RangePart part) const {
    std::size_t first = 0;
    std::size_t last = 0;
    componentsOf(part, &first, &last);
    std::vector<double> out(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const std::int32_t v = m_rangeIndex[i];
        out[i - first] = v >= 0 ? perVariable[v] : (withParameters ? m_rangeValue[i] : 0.0);
    }
    return out;
}

// ---- sweeps ----

std::vector<double> ADFun::Forward(std::size_t p, const std::vector<double>& x, RangePart part) {
    if (p > 1) throw ErrorClass("ADFun::Forward: orders above 1 are not supported");
    if (x.size() != m_domain) throw ErrorClass("ADFun::Forward: the vector must have Domain() entries");
    const unsigned segments = segmentsOf(part);
    if (p == 0) {
        if (m_value.empty()) {
            m_value.assign(slotCount(), 0.0);
            std::copy(m_params.begin(), m_params.end(), m_value.begin() + m_sink + 1);
        }
        // Bit for bit: -0 and 0 may give different values.
        const bool samePoint =
            m_valuesAt != 0 && (m_domain == 0 || std::memcmp(m_value.data(), x.data(), m_domain * sizeof(double)) == 0);
        if (!samePoint) {
            resetSweepState();
            std::copy(x.begin(), x.end(), m_value.begin());
        }
        for (unsigned g = 0; g < kSegments; ++g) {
            if (segments & (1u << g)) forwardZero(segmentBegin(g), segmentEnd(g));
        }
        m_valuesAt |= segments;
        m_tangentsAt &= ~segments;
        m_directionsAt &= ~segments;
        m_firstPartialsAt &= ~segments;
        m_secondPartialsAt &= ~segments;
        return rangeOf(m_value, true, part);
    }
    if ((m_valuesAt & segments) != segments) {
        throw ErrorClass("ADFun::Forward(1) needs a Forward(0) at the current point first");
    }
    for (unsigned g = 0; g < kSegments; ++g) {
        if (segments & ~m_firstPartialsAt & (1u << g)) computeFirstPartials(segmentBegin(g), segmentEnd(g));
    }
    m_firstPartialsAt |= segments;
    if (m_tangent.empty()) m_tangent.assign(slotCount(), 0.0);  // spare and parameter slots stay 0
    std::copy(x.begin(), x.end(), m_tangent.begin());
    for (unsigned g = 0; g < kSegments; ++g) {
        if (segments & (1u << g)) forwardOne(segmentBegin(g), segmentEnd(g));
    }
    // The other segments' tangents belong to another direction.
    m_tangentsAt = segments;
    return rangeOf(m_tangent, false, part);
}

void ADFun::startReverse(std::size_t p, const std::vector<double>& w, RangePart part, bool partialsTable) {
    std::size_t first = 0;
    std::size_t last = 0;
    componentsOf(part, &first, &last);
    if (w.size() != last - first) {
        throw ErrorClass(part == RangePart::All ? "ADFun::Reverse: the weights must have Range() entries"
                                                : "ADFun::Reverse: the weights must have one entry per component of the part");
    }
    const unsigned segments = segmentsOf(part);
    if ((m_valuesAt & segments) != segments) {
        throw ErrorClass("ADFun::Reverse needs a Forward(0) at the current point first");
    }
    if (p == 2 && (m_tangentsAt & segments) != segments) {
        throw ErrorClass("ADFun::Reverse(2) needs a Forward(1) at the current point first");
    }
    if (partialsTable) ensurePartials(p, segments);

    if (m_adjoint.size() != slotCount()) m_adjoint.assign(slotCount(), 0.0);
    if (p == 2 && m_adjointTangent.size() != slotCount()) m_adjointTangent.assign(slotCount(), 0.0);
    double* bar = m_adjoint.data();
    for (std::size_t i = first; i < last; ++i) {
        if (m_rangeIndex[i] >= 0) bar[m_rangeIndex[i]] += w[i - first];
    }
}

void ADFun::ensurePartials(std::size_t p, unsigned segments) {
    if (p == 2) ensureRuns();
    for (unsigned g = 0; g < kSegments; ++g) {
        if (!(segments & (1u << g))) continue;
        const unsigned bit = 1u << g;
        // Both tables at once where neither is there yet and the runs are long.
        if (p == 2 && m_longRuns && !(m_firstPartialsAt & bit) && !(m_secondPartialsAt & bit)) {
            computeBothPartialsByRuns(segmentBegin(g), segmentEnd(g));
            continue;
        }
        if (!(m_firstPartialsAt & (1u << g))) computeFirstPartials(segmentBegin(g), segmentEnd(g));
        if (p == 2 && !(m_secondPartialsAt & (1u << g))) computeSecondPartials(segmentBegin(g), segmentEnd(g));
    }
    m_firstPartialsAt |= segments;
    if (p == 2) m_secondPartialsAt |= segments;
}

std::vector<double> ADFun::Reverse(std::size_t p, const std::vector<double>& w, RangePart part) {
    if (p < 1 || p > 2) throw ErrorClass("ADFun::Reverse: the order must be 1 or 2");
    // First order over long runs needs no table of partials: each run's loop makes its own.
    ensureRuns();
    const bool byRuns = p == 1 && m_longRuns;
    startReverse(p, w, part, !byRuns);
    const unsigned segments = segmentsOf(part);
    double* bar = m_adjoint.data();
    const std::int32_t* arg = m_args.data();
    // Later segments use earlier ones, so the reverse sweep takes them last first.
    for (unsigned g = kSegments; g-- > 0;) {
        if (!(segments & (1u << g))) continue;
        if (p == 1 && byRuns && !(m_firstPartialsAt & (1u << g))) {
            reverseRuns(m_runStarts, m_ops.data(), segmentBegin(g), segmentEnd(g), m_domain, m_value.data(), bar, arg,
                        [arg](std::size_t i) { return arg[i]; });
        } else if (p == 1) {
            reverseOne(segmentBegin(g), segmentEnd(g));
        } else {
            reverseTwo(segmentBegin(g), segmentEnd(g));
        }
    }
    const std::size_t n = m_domain;
    std::vector<double> out;
    if (p == 1) {
        out.assign(m_adjoint.begin(), m_adjoint.begin() + static_cast<std::ptrdiff_t>(n));
    } else {
        out.resize(2 * n);
        for (std::size_t j = 0; j < n; ++j) {
            out[2 * j] = bar[j];
            out[2 * j + 1] = m_adjointTangent[j];
        }
        clearAdjointEnds(m_adjointTangent);
    }
    clearAdjointEnds(m_adjoint);
    return out;
}

std::vector<double> ADFun::ForwardDirections(std::size_t q, const std::vector<double>& dx) {
    static const char* const method = "ADFun::ForwardDirections";
    if (q == 0) throw ErrorClass("ADFun::ForwardDirections: at least one direction is needed");
    if (m_domain > std::numeric_limits<std::size_t>::max() / q || dx.size() != m_domain * q) {
        throw ErrorClass("ADFun::ForwardDirections: the directions must have Domain() x q entries");
    }
    const unsigned segments = segmentsOf(RangePart::All);
    if ((m_valuesAt & segments) != segments) {
        throw ErrorClass("ADFun::ForwardDirections needs a Forward(0) at the current point first");
    }
    // The second partials too, which the reverse pass after it reads: made in the same pass.
    ensurePartials(2, segments);
    const std::size_t size = patternSize(slotCount(), q, method);
    // The spare and parameter slots' entries stay 0; only a new count lays them out anew.
    if (m_directionCount != q || m_directionTangent.size() != size) {
        m_directionProductsHeld = false;
        allocatePattern(m_directionTangent, size, 0.0, method);
        allocatePattern(m_directionAdjointTangent, size, 0.0, method);
        m_directionAdjoint.clear();
        m_directionCount = q;
    }
    std::copy(dx.begin(), dx.end(), m_directionTangent.begin());
    double* t = m_directionTangent.data();
    for (unsigned g = 0; g < kSegments; ++g) {
        if (!(segments & (1u << g))) continue;
        withDirectionCount(q, [&](auto count) {
            forwardDirectionsOf<decltype(count)::value>(q, segmentBegin(g), segmentEnd(g), m_domain, m_args.data(),
                                                        m_partial.data(), t);
        });
    }
    m_directionsAt = segments;
    std::vector<double> out(Range() * q, 0.0);
    for (std::size_t i = 0; i < Range(); ++i) {
        const std::int32_t v = m_rangeIndex[i];
        if (v >= 0) std::copy(t + static_cast<std::size_t>(v) * q, t + static_cast<std::size_t>(v + 1) * q, &out[i * q]);
    }
    return out;
}

const double* ADFun::ReverseTwoDirectionsHeld(const std::vector<double>& w) {
    if (w.size() != Range()) throw ErrorClass("ADFun::ReverseTwoDirectionsHeld: the weights must have Range() entries");
    const unsigned segments = segmentsOf(RangePart::All);
    if ((m_valuesAt & segments) != segments || (m_directionsAt & segments) != segments) {
        throw ErrorClass("ADFun::ReverseTwoDirectionsHeld needs a ForwardDirections at the current point first");
    }
    ensurePartials(2, segments);
    const std::size_t q = m_directionCount;
    const std::size_t n = m_domain;
    const std::size_t slots = slotCount();
    double* barDot = m_directionAdjointTangent.data();
    if (m_directionProductsHeld) {
        std::fill(barDot, barDot + n * q, 0.0);
        m_directionProductsHeld = false;
    }
    const std::size_t sinkEntry = static_cast<std::size_t>(m_sink) * q;
    const double* t = m_directionTangent.data();
    // One adjoint for all directions first; adjoints per direction only where that cannot serve.
    if (m_adjoint.size() != slots) m_adjoint.assign(slots, 0.0);
    double* bar = m_adjoint.data();
    for (std::size_t i = 0; i < Range(); ++i) {
        if (m_rangeIndex[i] >= 0) bar[m_rangeIndex[i]] += w[i];
    }
    bool shared = true;
    for (unsigned g = kSegments; g-- > 0 && shared;) {
        if (!(segments & (1u << g))) continue;
        withDirectionCount(q, [&](auto count) {
            shared = reverseTwoDirectionsOf<decltype(count)::value>(q, segmentBegin(g), segmentEnd(g), n, m_args.data(),
                                                                    m_partial.data(), m_second.data(), t, bar, barDot);
        });
    }
    if (!shared) {
        std::fill(m_adjoint.begin(), m_adjoint.end(), 0.0);
        std::fill(barDot, barDot + m_directionAdjointTangent.size(), 0.0);
        if (m_directionAdjoint.size() != slots * q) m_directionAdjoint.assign(slots * q, 0.0);
        double* lanes = m_directionAdjoint.data();
        for (std::size_t i = 0; i < Range(); ++i) {
            const std::int32_t v = m_rangeIndex[i];
            if (v < 0) continue;
            for (std::size_t g = 0; g < q; ++g) lanes[static_cast<std::size_t>(v) * q + g] += w[i];
        }
        for (unsigned g = kSegments; g-- > 0;) {
            if (!(segments & (1u << g))) continue;
            withDirectionCount(q, [&](auto count) {
                reverseTwoEachDirectionOf<decltype(count)::value>(q, segmentBegin(g), segmentEnd(g), n, m_args.data(),
                                                                  m_partial.data(), m_second.data(), t, lanes, barDot);
            });
        }
        std::fill(lanes, lanes + n * q, 0.0);
        std::fill(lanes + sinkEntry, lanes + m_directionAdjoint.size(), 0.0);
    }
    // The independents', spare and parameter slots' entries; the
    // independents' derivatives are what the caller reads, cleared next time.
    clearAdjointEnds(m_adjoint);
    std::fill(barDot + sinkEntry, barDot + m_directionAdjointTangent.size(), 0.0);
    m_directionProductsHeld = true;
    return barDot;
}

ADFun::ReversePath ADFun::PathOf(const std::vector<std::int32_t>& components, RangePart part) const {
    std::size_t first = 0;
    std::size_t last = 0;
    componentsOf(part, &first, &last);
    ReversePath path;
    path.part = part;
    path.components = components;
    path.sequence = m_sequence;
    std::vector<char> reaches(slotCount(), 0);
    for (const std::int32_t c : components) {
        if (c < 0 || static_cast<std::size_t>(c) < first || static_cast<std::size_t>(c) >= last) {
            throw ErrorClass("ADFun::PathOf: a component outside the part");
        }
        const std::int32_t v = m_rangeIndex[static_cast<std::size_t>(c)];
        if (v >= 0) reaches[static_cast<std::size_t>(v)] = 1;
    }
    const std::int32_t* arg = m_args.data();
    for (std::size_t k = m_ops.size(); k-- > 0;) {
        if (!reaches[m_domain + k]) continue;
        path.operations.push_back(static_cast<std::int32_t>(k));
        reaches[static_cast<std::size_t>(arg[2 * k])] = 1;
        reaches[static_cast<std::size_t>(arg[2 * k + 1])] = 1;
    }
    return path;
}

std::vector<double> ADFun::ReverseOver(const ReversePath& path) {
    if (path.sequence != m_sequence) throw ErrorClass("ADFun::ReverseOver: the path belongs to another operation sequence");
    std::size_t first = 0;
    std::size_t last = 0;
    componentsOf(path.part, &first, &last);
    std::vector<double>& w = m_pathWeights;
    w.assign(last - first, 0.0);
    for (const std::int32_t c : path.components) w[static_cast<std::size_t>(c) - first] = 1.0;
    startReverse(1, w, path.part);
    double* bar = m_adjoint.data();
    const std::int32_t* arg = m_args.data();
    const double* d = m_partial.data();
    const std::size_t n = m_domain;
    // The path's operations are those its components depend on, so they lie in the part's segments.
    for (const std::int32_t op : path.operations) {
        const std::size_t k = static_cast<std::size_t>(op);
        const double zb = bar[n + k];
        if (zb == 0.0) continue;
        bar[n + k] = 0.0;
        bar[arg[2 * k]] += zb * d[2 * k];
        bar[arg[2 * k + 1]] += zb * d[2 * k + 1];
    }
    std::vector<double> out(m_adjoint.begin(), m_adjoint.begin() + static_cast<std::ptrdiff_t>(n));
    clearAdjointEnds(m_adjoint);
    return out;
}

ADFun::ReversePaths ADFun::PathsOf(const std::vector<std::vector<std::int32_t>>& componentSets,
                                  RangePart part) const {
    ReversePaths set;
    set.part = part;
    set.sequence = m_sequence;
    set.paths.reserve(componentSets.size());
    for (const std::vector<std::int32_t>& components : componentSets) set.paths.push_back(PathOf(components, part));
    std::vector<std::int32_t> owner(m_ops.size(), -1);
    set.disjoint = true;
    for (std::size_t g = 0; g < set.paths.size() && set.disjoint; ++g) {
        for (const std::int32_t k : set.paths[g].operations) {
            std::int32_t& o = owner[static_cast<std::size_t>(k)];
            if (o >= 0) {
                set.disjoint = false;
                break;
            }
            o = static_cast<std::int32_t>(g);
        }
    }
    if (!set.disjoint) return set;
    unsigned shift = 0;
    while ((std::size_t{1} << shift) < set.paths.size()) ++shift;
    set.laneStride = std::size_t{1} << shift;
    const std::size_t lanesBegin = slotCount();
    const std::size_t largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (lanesBegin > largest || m_domain > ((largest - lanesBegin) >> shift)) {
        set.disjoint = false;  // the lanes could not be addressed; each path is swept alone
        return set;
    }
    set.adjointOfOperand.assign(m_args.begin(), m_args.end());
    for (std::size_t k = 0; k < m_ops.size(); ++k) {
        if (owner[k] < 0) continue;
        for (std::size_t side = 0; side < 2; ++side) {
            std::int32_t& slot = set.adjointOfOperand[2 * k + side];
            if (static_cast<std::size_t>(slot) < m_domain) {
                slot = static_cast<std::int32_t>(lanesBegin + (static_cast<std::size_t>(slot) << shift) +
                                                 static_cast<std::size_t>(owner[k]));
            }
        }
    }
    return set;
}

std::vector<double> ADFun::ReverseOverPaths(const ReversePaths& set) {
    const double* gradients = ReverseOverPathsHeld(set);
    const std::size_t q = set.paths.size();
    const std::size_t stride = set.disjoint ? set.laneStride : q;
    std::vector<double> out(m_domain * q);
    for (std::size_t j = 0; j < m_domain; ++j) {
        for (std::size_t g = 0; g < q; ++g) out[j * q + g] = gradients[j * stride + g];
    }
    return out;
}

const double* ADFun::ReverseOverPathsHeld(const ReversePaths& set) {
    if (set.sequence != m_sequence) {
        throw ErrorClass("ADFun::ReverseOverPaths: the paths belong to another operation sequence");
    }
    const std::size_t q = set.paths.size();
    const std::size_t n = m_domain;
    const std::size_t lanesBegin = slotCount();
    // The lanes the last call left are cleared now, after their reader is done with them.
    if (m_pathLanesHeld) {
        std::fill(m_pathAdjoint.begin() + static_cast<std::ptrdiff_t>(lanesBegin), m_pathAdjoint.end(), 0.0);
        m_pathLanesHeld = false;
    }
    if (!set.disjoint) {
        m_pathGradients.resize(n * q);
        for (std::size_t g = 0; g < q; ++g) {
            const std::vector<double> gradient = ReverseOver(set.paths[g]);
            for (std::size_t j = 0; j < n; ++j) m_pathGradients[j * q + g] = gradient[j];
        }
        return m_pathGradients.data();
    }
    const unsigned segments = segmentsOf(set.part);
    if ((m_valuesAt & segments) != segments) {
        throw ErrorClass("ADFun::Reverse needs a Forward(0) at the current point first");
    }
    ensureRuns();
    if (!m_longRuns) ensurePartials(1, segments);
    const std::size_t stride = set.laneStride;
    if (m_pathAdjoint.size() < lanesBegin + n * stride) m_pathAdjoint.resize(lanesBegin + n * stride, 0.0);
    double* bar = m_pathAdjoint.data();
    double* lanes = bar + lanesBegin;
    for (std::size_t g = 0; g < q; ++g) {
        for (const std::int32_t c : set.paths[g].components) {
            const std::int32_t v = m_rangeIndex[static_cast<std::size_t>(c)];
            if (v < 0) continue;
            const std::size_t slot = static_cast<std::size_t>(v);
            (slot < n ? lanes[slot * stride + g] : bar[slot]) += 1.0;
        }
    }
    // An operation's adjoint comes only from operations of its own path, so
    // one adjoint per operation slot suffices; only the independents, which
    // the paths share, keep one per path. Each path's sums are made in the
    // order its own sweep makes them. Where operations of one code come in
    // long runs (as the schedule by level makes them) and the point has no
    // table of partials, none is made: each run is passed by a loop of its
    // own that makes its partials as it goes, an operand's value slot read
    // off its adjoint's place. Otherwise the table is read.
    const std::int32_t* target = set.adjointOfOperand.data();
    unsigned shift = 0;
    while ((std::size_t{1} << shift) < stride) ++shift;
    const std::int32_t firstLane = static_cast<std::int32_t>(lanesBegin);
    auto valueSlot = [target, firstLane, shift](std::size_t i) {
        const std::int32_t t = target[i];
        return t >= firstLane ? (t - firstLane) >> shift : t;
    };
    const double* v = m_value.data();
    const double* d = m_partial.data();
    for (unsigned s = kSegments; s-- > 0;) {
        if (!(segments & (1u << s))) continue;
        const std::size_t begin = segmentBegin(s);
        const std::size_t end = segmentEnd(s);
        if (!(m_firstPartialsAt & (1u << s))) {
            reverseRuns(m_runStarts, m_ops.data(), begin, end, n, v, bar, target, valueSlot);
            continue;
        }
        for (std::size_t k = end; k-- > begin;) {
            const double zb = bar[n + k];
            // Skipping a zero adjoint keeps 0 * inf from turning an unused branch into NaN.
            if (zb == 0.0) continue;
            bar[n + k] = 0.0;
            bar[target[2 * k]] += zb * d[2 * k];
            bar[target[2 * k + 1]] += zb * d[2 * k + 1];
        }
    }
    std::fill(bar, bar + n, 0.0);
    std::fill(bar + m_sink, bar + lanesBegin, 0.0);
    m_pathLanesHeld = true;
    return lanes;
}

void ADFun::ensureRuns() {
    if (m_runsOf == m_sequence && !m_runStarts.empty()) return;
    m_runStarts.clear();
    const std::size_t count = m_ops.size();
    unsigned segment = 0;
    for (std::size_t k = 0; k < count; ++k) {
        while (k >= segmentEnd(segment)) ++segment;
        if (k == 0 || m_ops[k] != m_ops[k - 1] || k == segmentBegin(segment)) m_runStarts.push_back(k);
    }
    m_runStarts.push_back(count);
    m_longRuns = count >= 8 * (m_runStarts.size() - 1);
    m_runsOf = m_sequence;
}

void ADFun::forwardZero(std::size_t begin, std::size_t end) {
    double* v = m_value.data();
    const std::int32_t* arg = m_args.data();
    const std::size_t n = m_domain;
    for (std::size_t k = begin; k < end; ++k) {
        const std::int32_t a = arg[2 * k];
        const std::int32_t b = arg[2 * k + 1];
        double& z = v[n + k];
        switch (m_ops[k]) {
        case Op::AddVV: case Op::AddVP: z = v[a] + v[b]; break;
        case Op::SubVV: case Op::SubVP: z = v[a] - v[b]; break;
        case Op::SubPV: z = v[b] - v[a]; break;
        case Op::MulVV: case Op::MulVP: z = v[a] * v[b]; break;
        case Op::DivVV: case Op::DivVP: z = v[a] / v[b]; break;
        case Op::DivPV: z = v[b] / v[a]; break;
        case Op::PowVV: case Op::PowVP: z = std::pow(v[a], v[b]); break;
        case Op::PowPV: z = std::pow(v[b], v[a]); break;
        case Op::Neg: z = -v[a]; break;
        case Op::Abs: z = std::fabs(v[a]); break;
        case Op::Log: z = std::log(v[a]); break;
        case Op::Sqrt: z = std::sqrt(v[a]); break;
        case Op::Exp: z = std::exp(v[a]); break;
        case Op::Sin: z = std::sin(v[a]); break;
        case Op::Cos: z = std::cos(v[a]); break;
        case Op::Sinh: z = std::sinh(v[a]); break;
        case Op::Cosh: z = std::cosh(v[a]); break;
        case Op::Tanh: z = std::tanh(v[a]); break;
        }
    }
}

// The local partials depend only on the point, so one table serves every
// first-order sweep there and the derivative sweeps need no dispatch.
void ADFun::computeFirstPartials(std::size_t begin, std::size_t end) {
    if (m_partial.size() != 2 * m_ops.size()) m_partial.resize(2 * m_ops.size());
    double* d = m_partial.data();
    const double* v = m_value.data();
    forEachOperationAt(m_ops, m_args, v, m_domain, begin, end,
                       [&](std::size_t k, Op op, double x, std::int32_t b, double z) {
        withOp(op, [&](auto tag) { partialsOf<decltype(tag)::value>(x, v[b], z, d[2 * k], d[2 * k + 1]); });
    });
}

void ADFun::computeSecondPartials(std::size_t begin, std::size_t end) {
    if (m_second.size() != 3 * m_ops.size()) m_second.resize(3 * m_ops.size());
    double* s = m_second.data();
    const double* v = m_value.data();
    forEachOperationAt(m_ops, m_args, v, m_domain, begin, end,
                       [&](std::size_t k, Op op, double x, std::int32_t b, double z) {
        withOp(op, [&](auto tag) { secondPartialsOf<decltype(tag)::value>(x, v[b], z, s + 3 * k); });
    });
}

// Both tables over operations [begin, end) in one pass, run by run, each run
// by the loop of its code: the same partials as the two passes above make.
void ADFun::computeBothPartialsByRuns(std::size_t begin, std::size_t end) {
    if (m_partial.size() != 2 * m_ops.size()) m_partial.resize(2 * m_ops.size());
    if (m_second.size() != 3 * m_ops.size()) m_second.resize(3 * m_ops.size());
    double* d = m_partial.data();
    double* s = m_second.data();
    const double* v = m_value.data();
    const std::int32_t* arg = m_args.data();
    const std::size_t n = m_domain;
    std::size_t r = static_cast<std::size_t>(std::lower_bound(m_runStarts.begin(), m_runStarts.end(), begin) -
                                             m_runStarts.begin());
    for (; r + 1 < m_runStarts.size() && m_runStarts[r] < end; ++r) {
        const std::size_t runBegin = m_runStarts[r];
        const std::size_t runEnd = m_runStarts[r + 1];
        withOp(m_ops[runBegin], [&](auto tag) {
            constexpr Op op = decltype(tag)::value;
            for (std::size_t k = runBegin; k < runEnd; ++k) {
                const double x = v[arg[2 * k]];
                const double y = v[arg[2 * k + 1]];
                const double z = v[n + k];
                partialsOf<op>(x, y, z, d[2 * k], d[2 * k + 1]);
                secondPartialsOf<op>(x, y, z, s + 3 * k);
            }
        });
    }
}

void ADFun::forwardOne(std::size_t begin, std::size_t end) {
    double* t = m_tangent.data();
    const std::int32_t* arg = m_args.data();
    const double* d = m_partial.data();
    const std::size_t n = m_domain;
    for (std::size_t k = begin; k < end; ++k) {
        t[n + k] = d[2 * k] * t[arg[2 * k]] + d[2 * k + 1] * t[arg[2 * k + 1]];
    }
}

// The adjoint arrays are all 0 between reverse sweeps: a sweep clears each
// operation's slot as it passes it, and the independent, spare and parameter
// slots at its end, so no sweep has to clear the whole array first.
void ADFun::clearAdjointEnds(std::vector<double>& adjoint) const {
    std::fill(adjoint.begin(), adjoint.begin() + static_cast<std::ptrdiff_t>(m_domain), 0.0);
    std::fill(adjoint.begin() + m_sink, adjoint.end(), 0.0);
}

void ADFun::reverseOne(std::size_t begin, std::size_t end) {
    double* bar = m_adjoint.data();
    const std::int32_t* arg = m_args.data();
    const double* d = m_partial.data();
    const std::size_t n = m_domain;
    for (std::size_t k = end; k-- > begin;) {
        const double zb = bar[n + k];
        // Skipping a zero adjoint keeps 0 * inf from turning an unused branch into NaN.
        if (zb == 0.0) continue;
        bar[n + k] = 0.0;
        bar[arg[2 * k]] += zb * d[2 * k];
        bar[arg[2 * k + 1]] += zb * d[2 * k + 1];
    }
}

// Forward over reverse: the adjoints and their derivatives along the last
// Forward(1) direction, swept together.
void ADFun::reverseTwo(std::size_t begin, std::size_t end) {
    double* bar = m_adjoint.data();
    double* barDot = m_adjointTangent.data();
    const double* t = m_tangent.data();
    const std::int32_t* arg = m_args.data();
    const double* d = m_partial.data();
    const double* s = m_second.data();
    const std::size_t n = m_domain;
    for (std::size_t k = end; k-- > begin;) {
        const double zb = bar[n + k];
        const double zd = barDot[n + k];
        if (zb == 0.0 && zd == 0.0) continue;
        bar[n + k] = 0.0;
        barDot[n + k] = 0.0;
        const std::int32_t a = arg[2 * k];
        const std::int32_t b = arg[2 * k + 1];
        const double* h = s + 3 * k;
        const double ta = t[a];
        const double tb = t[b];
        bar[a] += zb * d[2 * k];
        bar[b] += zb * d[2 * k + 1];
        barDot[a] += zd * d[2 * k] + zb * (h[0] * ta + h[1] * tb);
        barDot[b] += zd * d[2 * k + 1] + zb * (h[1] * ta + h[2] * tb);
    }
}

std::vector<bool> ADFun::ForSparseJac(std::size_t q, const std::vector<bool>& r) {
    static const char* const method = "ADFun::ForSparseJac";
    if (q != 0 && m_domain > std::numeric_limits<std::size_t>::max() / q) {
        throw ErrorClass("ADFun::ForSparseJac: the pattern must have Domain() x q entries");
    }
    if (r.size() != m_domain * q) throw ErrorClass("ADFun::ForSparseJac: the pattern must have Domain() x q entries");
    m_haveJacobianSparsity = false;
    const std::size_t words = wordsFor(q);
    std::vector<bool> out;
    allocatePattern(m_jacobianSets, patternSize(slotCount(), words, method),
                    std::uint64_t{0}, method);
    allocatePattern(out, patternSize(Range(), q, method), false, method);
    std::uint64_t* sets = m_jacobianSets.data();
    auto bit = r.begin();
    for (std::size_t j = 0; j < m_domain; ++j) {
        for (std::size_t k = 0; k < q; ++k, ++bit) {
            if (*bit) sets[j * words + k / 64] |= std::uint64_t{1} << (k % 64);
        }
    }
    const std::int32_t* arg = m_args.data();
    for (std::size_t k = 0; k < m_ops.size(); ++k) {
        std::uint64_t* z = sets + (m_domain + k) * words;
        const std::uint64_t* a = sets + static_cast<std::size_t>(arg[2 * k]) * words;
        const std::uint64_t* b = sets + static_cast<std::size_t>(arg[2 * k + 1]) * words;
        for (std::size_t w = 0; w < words; ++w) z[w] = a[w] | b[w];
    }
    for (std::size_t i = 0; i < Range(); ++i) {
        if (m_rangeIndex[i] < 0) continue;
        const std::uint64_t* set = sets + static_cast<std::size_t>(m_rangeIndex[i]) * words;
        forEachBit(set, words, [&](std::size_t k) { out[i * q + k] = true; });
    }
    m_sparsityColumns = q;
    m_haveJacobianSparsity = true;
    return out;
}

std::vector<bool> ADFun::RevSparseHes(std::size_t q, const std::vector<bool>& s) {
    if (!m_haveJacobianSparsity || q != m_sparsityColumns) {
        throw ErrorClass("ADFun::RevSparseHes needs a ForSparseJac with the same q first");
    }
    if (s.size() != Range()) throw ErrorClass("ADFun::RevSparseHes: the selection must have Range() entries");
    static const char* const method = "ADFun::RevSparseHes";
    const std::size_t words = wordsFor(q);
    const std::size_t size = slotCount();
    std::vector<char> reaches(size, 0);
    std::vector<std::uint64_t> hessianSets;
    std::vector<bool> out;
    allocatePattern(hessianSets, patternSize(size, words, method), std::uint64_t{0}, method);
    allocatePattern(out, patternSize(q, m_domain, method), false, method);
    for (std::size_t i = 0; i < Range(); ++i) {
        if (s[i] && m_rangeIndex[i] >= 0) reaches[m_rangeIndex[i]] = 1;
    }
    const std::uint64_t* jac = m_jacobianSets.data();
    std::uint64_t* hes = hessianSets.data();
    const std::int32_t* arg = m_args.data();
    for (std::size_t k = m_ops.size(); k-- > 0;) {
        const std::size_t z = m_domain + k;
        if (!reaches[z]) continue;
        const std::size_t a = static_cast<std::size_t>(arg[2 * k]);
        const std::size_t b = static_cast<std::size_t>(arg[2 * k + 1]);
        const std::uint64_t* hz = hes + z * words;
        std::uint64_t* ha = hes + a * words;
        std::uint64_t* hb = hes + b * words;
        const std::uint64_t* ja = jac + a * words;
        const std::uint64_t* jb = jac + b * words;
        const HessianRule rule = hessianRule(m_ops[k]);
        reaches[a] = 1;
        orInto(ha, hz, words);
        if (rule.firstTakesFirst) orInto(ha, ja, words);
        if (rule.firstTakesSecond) orInto(ha, jb, words);
        if (rule.binary) {
            reaches[b] = 1;
            orInto(hb, hz, words);
            if (rule.secondTakesFirst) orInto(hb, ja, words);
            if (rule.secondTakesSecond) orInto(hb, jb, words);
        }
    }
    for (std::size_t j = 0; j < m_domain; ++j) {
        const std::uint64_t* set = hes + j * words;
        forEachBit(set, words, [&](std::size_t k) { out[k * m_domain + j] = true; });
    }
    return out;
}

// Index sets in place of bit rows. Forward: the Jacobian set of each slot
// whose set a nonlinear operation reads, and only those, so that a long sum
// that feeds nothing nonlinear builds no sets. Reverse: each slot's Hessian
// set, kept as an unsorted bag that is sorted once, when its operation is
// reached (an independent's at the end), so that a variable used by many
// products collects its entries in time linear in them. Sets that an
// operation passes on unchanged are shared, not copied.
SparsityRows ADFun::HessianSparsityRows(const std::vector<bool>& s) const {
    if (s.size() != Range()) throw ErrorClass("ADFun::HessianSparsityRows: the selection must have Range() entries");
    const std::size_t n = m_domain;
    const std::size_t count = m_ops.size();
    const std::size_t size = slotCount();
    const std::int32_t* arg = m_args.data();

    std::vector<char> reaches(size, 0);
    for (std::size_t i = 0; i < Range(); ++i) {
        if (s[i] && m_rangeIndex[i] >= 0) reaches[static_cast<std::size_t>(m_rangeIndex[i])] = 1;
    }
    std::vector<char> needsSet(size, 0);
    for (std::size_t k = count; k-- > 0;) {
        if (!reaches[n + k]) continue;
        const std::size_t a = static_cast<std::size_t>(arg[2 * k]);
        const std::size_t b = static_cast<std::size_t>(arg[2 * k + 1]);
        const HessianRule rule = hessianRule(m_ops[k]);
        reaches[a] = 1;
        if (rule.binary) reaches[b] = 1;
        // The sets given, and those of the operands that take them.
        if (rule.firstTakesFirst || rule.secondTakesFirst || rule.firstTakesSecond) needsSet[a] = 1;
        if (rule.firstTakesSecond || rule.secondTakesSecond || (rule.binary && rule.secondTakesFirst)) needsSet[b] = 1;
    }
    // A needed set is made from its operands' sets.
    for (std::size_t k = count; k-- > 0;) {
        if (!needsSet[n + k]) continue;
        needsSet[static_cast<std::size_t>(arg[2 * k])] = 1;
        if (secondOperand(m_ops[k]) == Operand::Variable) needsSet[static_cast<std::size_t>(arg[2 * k + 1])] = 1;
    }

    // Jacobian sets as spans of one arena; an independent's set is itself.
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;
    };
    std::vector<std::int32_t> arena;
    std::vector<Span> jacobian(size);
    for (std::size_t j = 0; j < n; ++j) {
        jacobian[j] = {arena.size(), 1};
        arena.push_back(static_cast<std::int32_t>(j));
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t z = n + k;
        if (!needsSet[z]) continue;
        const Span a = jacobian[static_cast<std::size_t>(arg[2 * k])];
        const Span b = secondOperand(m_ops[k]) == Operand::Variable ? jacobian[static_cast<std::size_t>(arg[2 * k + 1])]
                                                                     : Span{};
        if (b.length == 0 || (a.begin == b.begin && a.length == b.length)) {
            jacobian[z] = a;
            continue;
        }
        if (a.length == 0) {
            jacobian[z] = b;
            continue;
        }
        // Growing by doubling, so that the pointers below stay valid while the union is appended.
        const std::size_t needed = arena.size() + a.length + b.length;
        if (arena.capacity() < needed) arena.reserve(std::max(needed, 2 * arena.capacity()));
        const std::int32_t* pa = arena.data() + a.begin;
        const std::int32_t* pb = arena.data() + b.begin;
        const std::size_t start = arena.size();
        std::set_union(pa, pa + a.length, pb, pb + b.length, std::back_inserter(arena));
        jacobian[z] = {start, arena.size() - start};
    }
    auto appendJacobian = [&](std::vector<std::int32_t>& bag, std::size_t slot) {
        const Span span = jacobian[slot];
        bag.insert(bag.end(), arena.begin() + static_cast<std::ptrdiff_t>(span.begin),
                   arena.begin() + static_cast<std::ptrdiff_t>(span.begin + span.length));
    };
    auto normalise = [](std::vector<std::int32_t>& bag) {
        std::sort(bag.begin(), bag.end());
        bag.erase(std::unique(bag.begin(), bag.end()), bag.end());
    };

    // An operation that the selection reaches and that is nonlinear in a
    // pair of operands gives the pattern the product of their Jacobian sets
    // (each variable operand passes its result's set on to the variables it
    // depends on). Made from these products, the rows take no set per slot;
    // only where the products would hold many more entries than the
    // Jacobian sets are the sets passed back slot by slot below.
    struct Product {
        Span given;
        Span taker;
        bool operator==(const Product& o) const {
            return given.begin == o.given.begin && given.length == o.given.length && taker.begin == o.taker.begin &&
                   taker.length == o.taker.length;
        }
    };
    std::vector<Product> products;
    for (std::size_t k = 0; k < count; ++k) {
        if (!reaches[n + k]) continue;
        const HessianRule rule = hessianRule(m_ops[k]);
        const Span a = jacobian[static_cast<std::size_t>(arg[2 * k])];
        const Span b = rule.binary ? jacobian[static_cast<std::size_t>(arg[2 * k + 1])] : Span{};
        // The taker's variables each take the given set.
        // A square's two operands are one: its product comes twice in a row.
        auto add = [&products](Span given, Span taker) {
            const Product p{given, taker};
            if (given.length != 0 && taker.length != 0 && (products.empty() || !(products.back() == p))) {
                products.push_back(p);
            }
        };
        if (rule.firstTakesFirst) add(a, a);
        if (rule.firstTakesSecond) add(b, a);
        if (rule.binary && rule.secondTakesFirst) add(a, b);
        if (rule.binary && rule.secondTakesSecond) add(b, b);
    }
    double entries = 0.0;
    for (const Product& p : products) entries += static_cast<double>(p.given.length) * static_cast<double>(p.taker.length);
    if (entries <= 16.0 * static_cast<double>(arena.size() + size) + static_cast<double>(1 << 22)) {
        // Row k holds every j of a taker set whose given set holds k.
        SparsityRows rows;
        std::vector<std::size_t> starts(n + 1, 0);
        for (const Product& p : products) {
            for (std::size_t e = p.given.begin; e < p.given.begin + p.given.length; ++e) {
                starts[static_cast<std::size_t>(arena[e]) + 1] += p.taker.length;
            }
        }
        for (std::size_t i = 0; i < n; ++i) starts[i + 1] += starts[i];
        std::vector<std::int32_t> columns(starts[n]);
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (const Product& p : products) {
            const auto takerBegin = arena.begin() + static_cast<std::ptrdiff_t>(p.taker.begin);
            const auto takerEnd = takerBegin + static_cast<std::ptrdiff_t>(p.taker.length);
            for (std::size_t e = p.given.begin; e < p.given.begin + p.given.length; ++e) {
                std::size_t& at = next[static_cast<std::size_t>(arena[e])];
                std::copy(takerBegin, takerEnd, columns.begin() + static_cast<std::ptrdiff_t>(at));
                at += p.taker.length;
            }
        }
        rows.starts.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto begin = columns.begin() + static_cast<std::ptrdiff_t>(starts[i]);
            const auto end = columns.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]);
            std::sort(begin, end);
            const auto last = std::unique(begin, end);
            rows.columns.insert(rows.columns.end(), begin, last);
            rows.starts[i + 1] = rows.columns.size();
        }
        return rows;
    }

    std::vector<std::vector<std::int32_t>> hessian(size);
    for (std::size_t k = count; k-- > 0;) {
        const std::size_t z = n + k;
        if (!reaches[z]) continue;
        std::vector<std::int32_t> own;
        own.swap(hessian[z]);
        normalise(own);
        const std::size_t a = static_cast<std::size_t>(arg[2 * k]);
        const std::size_t b = static_cast<std::size_t>(arg[2 * k + 1]);
        const HessianRule rule = hessianRule(m_ops[k]);
        if (rule.binary) {
            std::vector<std::int32_t>& hb = hessian[b];
            hb.insert(hb.end(), own.begin(), own.end());
            if (rule.secondTakesFirst) appendJacobian(hb, a);
            if (rule.secondTakesSecond) appendJacobian(hb, b);
        }
        std::vector<std::int32_t>& ha = hessian[a];
        if (ha.empty()) {
            ha.swap(own);
        } else {
            ha.insert(ha.end(), own.begin(), own.end());
        }
        if (rule.firstTakesFirst) appendJacobian(ha, a);
        if (rule.firstTakesSecond) appendJacobian(ha, b);
    }

    // hessian[j] lists the k with k in the set of j, that is column j of the
    // pattern; the rows are its transpose.
    SparsityRows rows;
    rows.starts.assign(n + 1, 0);
    for (std::size_t j = 0; j < n; ++j) {
        normalise(hessian[j]);
        for (std::int32_t k : hessian[j]) ++rows.starts[static_cast<std::size_t>(k) + 1];
    }
    for (std::size_t i = 0; i < n; ++i) rows.starts[i + 1] += rows.starts[i];
    rows.columns.resize(rows.starts[n]);
    std::vector<std::size_t> next(rows.starts.begin(), rows.starts.end() - 1);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::int32_t k : hessian[j]) rows.columns[next[static_cast<std::size_t>(k)]++] = static_cast<std::int32_t>(j);
    }
    return rows;
}

}  // namespace ksad
