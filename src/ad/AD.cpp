#include "AD.h"

#include "ADRecording.h"
#include "ErrorClass.h"

#include <algorithm>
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

// Out of line, so that the recording's fast path stays small.
[[gnu::noinline]] void growOperations(Recording& r) {
    if (static_cast<std::size_t>(r.independentCount) + r.opCount + r.params.size() >= kMaxVariables) {
        throw ErrorClass("AD recording has too many operations");
    }
    r.ops.resize(std::max<std::size_t>(4096, 2 * r.ops.size()));
}

inline ADDouble append(Recording& r, Op op, std::int32_t a, std::int32_t b, std::int32_t level, double value) {
    const std::size_t result = static_cast<std::size_t>(r.independentCount) + r.opCount;
    if (r.opCount == r.ops.size()) growOperations(r);
    RecordedOp& e = r.ops[r.opCount++];
    e.a = a;
    e.b = b;
    e.level = level;
    e.op = op;
    r.maxLevel = std::max(r.maxLevel, level);
    r.codesUsed |= std::uint32_t{1} << static_cast<unsigned>(op);
    return ADAccess::variable(value, static_cast<std::int32_t>(result), r.id);
}

}  // namespace

namespace detail {

ADDouble recordBinary(Op op, const ADDouble& a, const ADDouble& b, double z) {
    Recording& r = recordingOf(a);
    if (ADAccess::recording(b) != r.id) throwForeignVariable();
    const std::int32_t ia = ADAccess::index(a);
    const std::int32_t ib = ADAccess::index(b);
    return append(r, op, ia, ib, std::max(r.levelOf(ia), r.levelOf(ib)) + 1, z);
}

ADDouble recordWithParameter(Op op, const ADDouble& v, double p, double z) {
    Recording& r = recordingOf(v);
    r.params.push_back(p);
    const std::int32_t iv = ADAccess::index(v);
    return append(r, op, iv, static_cast<std::int32_t>(r.params.size() - 1), r.levelOf(iv) + 1, z);
}

ADDouble recordUnary(Op op, const ADDouble& v, double z) {
    Recording& r = recordingOf(v);
    const std::int32_t iv = ADAccess::index(v);
    return append(r, op, iv, 0, r.levelOf(iv) + 1, z);
}

}  // namespace detail

void Independent(std::vector<ADDouble>& x) {
    if (g_activeRecording) recycleRecording(std::move(g_activeRecording));
    if (x.size() >= kMaxVariables) throw ErrorClass("AD recording has too many independent variables");
    std::unique_ptr<Recording> recording =
        g_spareRecording ? std::move(g_spareRecording) : std::make_unique<Recording>();
    recording->opCount = 0;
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
