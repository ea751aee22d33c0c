#include "AD.h"

#include "ADRecording.h"
#include "ErrorClass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ksad {
namespace {

// One process-wide recording at a time; the system runs on a single thread.
std::unique_ptr<Recording> g_activeRecording;
std::unique_ptr<Recording> g_spareRecording;  // buffers of the last finished one
std::uint32_t g_lastRecordingId = 0;

// Slot indexes of the sweeps (variables, one spare slot, parameters) must fit in int32.
constexpr std::size_t kMaxVariables = std::numeric_limits<std::int32_t>::max() - 1;

[[noreturn]] void throwForeignVariable() {
    throw ErrorClass("AD variable used outside the recording that made it");
}

inline Recording& recordingOf(const ADDouble& v) {
    if (!g_activeRecording || ADAccess::recording(v) != g_activeRecording->id) throwForeignVariable();
    return *g_activeRecording;
}

inline ADDouble append(Recording& r, Op op, std::int32_t a, std::int32_t b, std::int32_t level, double value) {
    const std::size_t result = static_cast<std::size_t>(r.independentCount) + r.ops.size();
    if (result + r.params.size() >= kMaxVariables) throw ErrorClass("AD recording has too many operations");
    // Field by field: building the entry whole goes through a stack temporary
    // whose wide reload stalls on the narrow stores that made it.
    RecordedOp& e = r.ops.emplace_back();
    e.a = a;
    e.b = b;
    e.level = level;
    e.op = op;
    r.maxLevel = std::max(r.maxLevel, level);
    r.codesUsed |= std::uint32_t{1} << static_cast<unsigned>(op);
    return ADAccess::variable(value, static_cast<std::int32_t>(result), r.id);
}

inline ADDouble recordVV(Op op, const ADDouble& a, const ADDouble& b, double value) {
    Recording& r = recordingOf(a);
    if (ADAccess::recording(b) != r.id) throwForeignVariable();
    const std::int32_t ia = ADAccess::index(a);
    const std::int32_t ib = ADAccess::index(b);
    return append(r, op, ia, ib, std::max(r.levelOf(ia), r.levelOf(ib)) + 1, value);
}

inline ADDouble recordVP(Op op, const ADDouble& v, double p, double value) {
    Recording& r = recordingOf(v);
    r.params.push_back(p);
    const std::int32_t iv = ADAccess::index(v);
    return append(r, op, iv, static_cast<std::int32_t>(r.params.size() - 1), r.levelOf(iv) + 1, value);
}

inline ADDouble recordV(Op op, const ADDouble& v, double value) {
    Recording& r = recordingOf(v);
    const std::int32_t iv = ADAccess::index(v);
    return append(r, op, iv, 0, r.levelOf(iv) + 1, value);
}

inline ADDouble unary(Op op, const ADDouble& x, double value) {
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
        if (a.value() == 0.0) return recordV(Op::Neg, b, -b.value());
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

ADDouble& ADDouble::operator+=(const ADDouble& other) { return *this = *this + other; }
ADDouble& ADDouble::operator-=(const ADDouble& other) { return *this = *this - other; }
ADDouble& ADDouble::operator*=(const ADDouble& other) { return *this = *this * other; }
ADDouble& ADDouble::operator/=(const ADDouble& other) { return *this = *this / other; }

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

void Independent(std::vector<ADDouble>& x) {
    if (g_activeRecording) recycleRecording(std::move(g_activeRecording));
    if (x.size() >= kMaxVariables) throw ErrorClass("AD recording has too many independent variables");
    std::unique_ptr<Recording> recording =
        g_spareRecording ? std::move(g_spareRecording) : std::make_unique<Recording>();
    recording->ops.clear();
    recording->params.clear();
    recording->maxLevel = 0;
    recording->codesUsed = 0;
    if (++g_lastRecordingId == 0) ++g_lastRecordingId;  // 0 marks parameters
    recording->id = g_lastRecordingId;
    recording->independentCount = static_cast<std::int32_t>(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        x[j] = ADAccess::variable(x[j].value(), static_cast<std::int32_t>(j), recording->id);
    }
    g_activeRecording = std::move(recording);
}

void AbortRecording() {
    if (g_activeRecording) recycleRecording(std::move(g_activeRecording));
}

bool isRecording() { return g_activeRecording != nullptr; }

std::unique_ptr<Recording> takeActiveRecording() { return std::move(g_activeRecording); }

void recycleRecording(std::unique_ptr<Recording> recording) { g_spareRecording = std::move(recording); }

}  // namespace ksad
