#ifndef KS_AD_ADRECORDING_H
#define KS_AD_ADRECORDING_H

// The operation sequence as it is recorded; shared by the recorder (AD.cpp)
// and the function object that takes it over (ADFun.cpp). Not for callers.

#include "AD.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ksad {

// One recorded operation with its dependency level: one above the highest
// level of its variable operands, independents being level 0.
struct RecordedOp {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t level = 0;
    Op op = Op::AddVV;
};

struct Recording {
    std::uint32_t id = 0;
    std::int32_t independentCount = 0;
    std::int32_t maxLevel = 0;
    std::uint32_t codesUsed = 0;  // bit c set when Op c was recorded
    std::size_t opCount = 0;       // entries of ops in use; ops grows ahead of it
    std::vector<RecordedOp> ops;
    std::vector<double> params;
    // Workspace of the function object that takes the recording over. It
    // travels with the buffers so that the next recording reuses memory
    // already in hand instead of growing and faulting in new pages.
    std::vector<std::int32_t> newIndex;
    std::vector<std::int32_t> counts;
    std::vector<Op> newOps;
    std::vector<std::int32_t> newArgs;

    std::int32_t levelOf(std::int32_t v) const {
        return v < independentCount ? 0 : ops[static_cast<std::size_t>(v - independentCount)].level;
    }
};

struct ADAccess {
    static std::int32_t index(const ADDouble& v) { return v.m_index; }
    static std::uint32_t recording(const ADDouble& v) { return v.m_recording; }
    static ADDouble variable(double value, std::int32_t index, std::uint32_t recording) {
        ADDouble v(value);
        v.m_index = index;
        v.m_recording = recording;
        return v;
    }
};

// Hands the active recording over to its new owner; null when none is active.
std::unique_ptr<Recording> takeActiveRecording();

// Takes back a recording whose content has been copied out; the next
// Independent reuses its buffers.
void recycleRecording(std::unique_ptr<Recording> recording);

}  // namespace ksad

#endif
