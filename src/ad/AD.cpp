/*
 * Builds the tape for automatic differentiation: each overloaded operator or function computes its
 * result at once and, when an operand is a variable, appends one operation to the single active
 * recording. Independent opens that recording and numbers the inputs, the arithmetic then extends
 * it, and takeActiveRecording hands it over and leaves none active. A variable carries its
 * recording's id, which is checked on each append, so values left from an earlier recording are
 * refused instead of being read as indexes of the current one.
 */
#include "AD.h"

#include "ADRecording.h"
#include "ErrorClass.h"

#include <cmath>
#include <limits>

namespace ksad {
namespace {

// One process-wide recording at a time; the system runs on a single thread.
std::unique_ptr<Recording> g_activeRecording;
// Kept when a recording is aborted or taken, so the next one gets a new id and stale variables
// cannot match it.
std::uint32_t g_lastRecordingId = 0;

// Variable indexes, the spare slot the sweeps keep after the last one included, must fit in int32.
constexpr std::size_t kMaxVariables = std::numeric_limits<std::int32_t>::max() - 1;

[[noreturn]] void throwForeignVariable() {
    throw ErrorClass("AD variable used outside the recording that made it");
}

// Returns the active recording if v belongs to it and throws otherwise, also when none is active.
Recording& recordingOf(const ADDouble& v) {
    if (!g_activeRecording || ADAccess::recording(v) != g_activeRecording->id) throwForeignVariable();
    return *g_activeRecording;
}

// Operation results are numbered after the independents: with 3 independents and 2 operations
// recorded, the next result is variable 5. Every operation adds exactly two args, so operation k
// finds its own at 2k and 2k + 1.
ADDouble append(Recording& r, Op op, std::int32_t a, std::int32_t b, double value) {
    const std::size_t result = static_cast<std::size_t>(r.independentCount) + r.ops.size();
    // The largest index given out is 2147483645, which leaves 2147483646 for the spare slot.
    if (result >= kMaxVariables) throw ErrorClass("AD recording has too many operations");
    r.ops.push_back(op);
    r.args.push_back(a);
    r.args.push_back(b);
    return ADAccess::variable(value, static_cast<std::int32_t>(result), r.id);
}

ADDouble recordVV(Op op, const ADDouble& a, const ADDouble& b, double value) {
    Recording& r = recordingOf(a);
    // The first operand's recording is known to be the active one, so comparing ids is enough for
    // the second.
    if (ADAccess::recording(b) != r.id) throwForeignVariable();
    return append(r, op, ADAccess::index(a), ADAccess::index(b), value);
}

// The second argument is a position in params, not a variable index; the op code tells the two
// apart. Each call stores its constant anew, even a repeated one.
ADDouble recordVP(Op op, const ADDouble& v, double p, double value) {
    Recording& r = recordingOf(v);
    r.params.push_back(p);
    return append(r, op, ADAccess::index(v), static_cast<std::int32_t>(r.params.size() - 1), value);
}

// The second argument 0 only fills the pair; a unary operation has no second operand.
ADDouble recordV(Op op, const ADDouble& v, double value) {
    return append(recordingOf(v), op, ADAccess::index(v), 0, value);
}

ADDouble unary(Op op, const ADDouble& x, double value) {
    return x.isVariable() ? recordV(op, x, value) : ADDouble(value);
}

}  // namespace

// Parameter operands that leave the result unchanged (adding 0, multiplying
// by 1) or fixed (multiplying by 0) record nothing, so such terms never show
// up in derivatives or sparsity patterns.

ADDouble operator+(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() + b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        if (a.value() == 0.0) return b;
        return recordVP(Op::AddVP, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return a;
        return recordVP(Op::AddVP, a, b.value(), z);
    }
    return recordVV(Op::AddVV, a, b, z);
}

ADDouble operator-(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() - b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        // The value is -b rather than z, as Neg computes it: for b = 0 that is -0, where 0 - b
        // gives +0.
        if (a.value() == 0.0) return recordV(Op::Neg, b, -b.value());
        // The variable is stored first although it stands on the right: 5 - x is kept as (x, 5),
        // and the code SubPV carries the order.
        return recordVP(Op::SubPV, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return a;
        return recordVP(Op::SubVP, a, b.value(), z);
    }
    return recordVV(Op::SubVV, a, b, z);
}

ADDouble operator*(const ADDouble& a, const ADDouble& b) {
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(a.value() * b.value());
        // The result is a parameter whatever the variable holds, even infinity or NaN.
        if (a.value() == 0.0) return ADDouble(0.0);
        if (a.value() == 1.0) return b;
        return recordVP(Op::MulVP, b, a.value(), a.value() * b.value());
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return ADDouble(0.0);
        if (b.value() == 1.0) return a;
        return recordVP(Op::MulVP, a, b.value(), a.value() * b.value());
    }
    return recordVV(Op::MulVV, a, b, a.value() * b.value());
}

ADDouble operator/(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() / b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        // Taken before z is used, so 0 / x is the parameter 0 even where x is 0 and z is NaN.
        if (a.value() == 0.0) return ADDouble(0.0);
        return recordVP(Op::DivPV, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 1.0) return a;
        return recordVP(Op::DivVP, a, b.value(), z);
    }
    return recordVV(Op::DivVV, a, b, z);
}

ADDouble operator-(const ADDouble& a) {
    if (!a.isVariable()) return ADDouble(-a.value());
    return recordV(Op::Neg, a, -a.value());
}

// The compound forms rebind the left side to the result's variable; the operation that made its
// former value stays on the tape. Since the operator finishes before the assignment, x += x works.
ADDouble& ADDouble::operator+=(const ADDouble& other) { return *this = *this + other; }
ADDouble& ADDouble::operator-=(const ADDouble& other) { return *this = *this - other; }
ADDouble& ADDouble::operator*=(const ADDouble& other) { return *this = *this * other; }
ADDouble& ADDouble::operator/=(const ADDouble& other) { return *this = *this / other; }

// Has no shortcuts for special constants: x^1 and x^0 are recorded like other powers.
ADDouble pow(const ADDouble& x, const ADDouble& y) {
    const double z = std::pow(x.value(), y.value());
    if (!x.isVariable()) {
        if (!y.isVariable()) return ADDouble(z);
        return recordVP(Op::PowPV, y, x.value(), z);
    }
    if (!y.isVariable()) return recordVP(Op::PowVP, x, y.value(), z);
    return recordVV(Op::PowVV, x, y, z);
}

ADDouble log(const ADDouble& x) { return unary(Op::Log, x, std::log(x.value())); }
ADDouble sqrt(const ADDouble& x) { return unary(Op::Sqrt, x, std::sqrt(x.value())); }
ADDouble sin(const ADDouble& x) { return unary(Op::Sin, x, std::sin(x.value())); }
ADDouble cos(const ADDouble& x) { return unary(Op::Cos, x, std::cos(x.value())); }
ADDouble exp(const ADDouble& x) { return unary(Op::Exp, x, std::exp(x.value())); }
ADDouble abs(const ADDouble& x) { return unary(Op::Abs, x, std::fabs(x.value())); }
ADDouble sinh(const ADDouble& x) { return unary(Op::Sinh, x, std::sinh(x.value())); }
ADDouble cosh(const ADDouble& x) { return unary(Op::Cosh, x, std::cosh(x.value())); }

// The old recording goes first, so a failure here leaves none active, and the new one becomes
// active only once x is fully numbered. Entries of x that were variables before lose that link and
// keep just their value.
void Independent(std::vector<ADDouble>& x) {
    g_activeRecording.reset();
    if (x.size() >= kMaxVariables) throw ErrorClass("AD recording has too many independent variables");
    auto recording = std::make_unique<Recording>();
    // After 4294967295 the counter wraps to 0 and is moved on to 1.
    if (++g_lastRecordingId == 0) ++g_lastRecordingId;  // 0 marks parameters
    recording->id = g_lastRecordingId;
    recording->independentCount = static_cast<std::int32_t>(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        x[j] = ADAccess::variable(x[j].value(), static_cast<std::int32_t>(j), recording->id);
    }
    g_activeRecording = std::move(recording);
}

void AbortRecording() { g_activeRecording.reset(); }

bool isRecording() { return g_activeRecording != nullptr; }

// Moving out of the pointer leaves it null, so isRecording turns false and later operations on the
// recording's variables throw. Returns null when nothing was active.
std::unique_ptr<Recording> takeActiveRecording() { return std::move(g_activeRecording); }

}  // namespace ksad
