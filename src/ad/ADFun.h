#ifndef KS_AD_ADFUN_H
#define KS_AD_ADFUN_H

#include "AD.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ksad {

// Which operations a sweep passes: all of them, or only those that the range
// components of one part depend on (ADFun::SplitRange).
enum class RangePart : std::uint8_t { All, First, Second };

// A sparsity pattern by rows: row i holds the columns
// columns[starts[i] .. starts[i+1]), in increasing order.
struct SparsityRows {
    std::vector<std::size_t> starts{0};
    std::vector<std::int32_t> columns;

    std::size_t rowCount() const { return starts.size() - 1; }
};

// A recorded function F: R^N -> R^M, owning its operation sequence, swept as
// often as needed. Sweep state belongs to the object: a Forward(0) sets the
// current point; Forward(1) and Reverse(1) need it; Reverse(2) needs the last
// Forward(1) at that point. Out-of-order calls throw ErrorClass.
class ADFun {
public:
    // The empty function: no domain, no range.
    ADFun() = default;
    // Ends the active recording that x started (Independent) and takes it
    // over, with range y. Without an active recording only an empty x and a
    // y of parameters are accepted. On failure the recording is discarded.
    ADFun(const std::vector<ADDouble>& x, const std::vector<ADDouble>& y);

    // Replaces this function by the one recorded on (x, y), as the constructor.
    void Dependent(const std::vector<ADDouble>& x, const std::vector<ADDouble>& y);

    std::size_t Domain() const { return m_domain; }
    std::size_t Range() const { return m_rangeIndex.size(); }
    // Independent variables plus recorded operations.
    std::size_t size_var() const { return m_domain + m_ops.size(); }

    // Makes range components [0, first) the first part and the rest the
    // second, and keeps the operations so that a sweep of one part passes
    // only those its components depend on (and no sweep those that no
    // component depends on). The sweep state starts afresh.
    void SplitRange(std::size_t first);

    // p = 0: x is the point, returns F(x). p = 1: x is a direction dx,
    // returns F'(x) dx at the current point. Orders above 1 are refused.
    // For a part, only its components are computed and returned; values of
    // the other part made at the same point (bit for bit) stay in force.
    std::vector<double> Forward(std::size_t p, const std::vector<double>& x, RangePart part = RangePart::All);

    // p = 1: returns the gradient of w'F at the current point (N values).
    // p = 2: after Forward(1) along dx, returns 2N values: [2j] the gradient
    // entry j of w'F, [2j+1] entry j of (Hessian of w'F) dx. For a part, w
    // weighs its components only, which its own sweeps must have reached.
    std::vector<double> Reverse(std::size_t p, const std::vector<double>& w, RangePart part = RangePart::All);

    // Range components of one part and the operations they depend on, last
    // first (ADFun::PathOf). Structural: it holds at every point, for the
    // operation sequence it was made from.
    struct ReversePath {
        RangePart part = RangePart::All;
        std::vector<std::int32_t> components;
        std::vector<std::int32_t> operations;
        std::uint64_t sequence = 0;
    };
    ReversePath PathOf(const std::vector<std::int32_t>& components, RangePart part) const;
    // The gradient of the sum of the path's components, as Reverse(1) with
    // weight 1 on each gives it, passing only the path's operations.
    std::vector<double> ReverseOver(const ReversePath& path);
    // The paths of several sets of one part's components (ADFun::PathsOf).
    // Where no operation lies on two of them, where each operation's
    // operands' adjoints go is kept, so that one sweep serves them all.
    struct ReversePaths {
        RangePart part = RangePart::All;
        std::vector<ReversePath> paths;
        bool disjoint = false;
        // When disjoint: per operation, where its two operands' adjoints are
        // kept: an operation's own slot, or for independent j on path g the
        // entry slotCount() + j * laneStride + g, laneStride the least power
        // of two not below the number of paths.
        std::vector<std::int32_t> adjointOfOperand;
        std::size_t laneStride = 1;
        std::uint64_t sequence = 0;
    };
    ReversePaths PathsOf(const std::vector<std::vector<std::int32_t>>& componentSets, RangePart part) const;
    // What ReverseOver gives for each path g, as entries [j * q + g] (q paths,
    // j < N), bit for bit. Disjoint paths take one pass over the part's
    // operations together, reading each operation once.
    std::vector<double> ReverseOverPaths(const ReversePaths& paths);
    // The same entries at [j * paths.laneStride + g], held by the function
    // until its next call of this.
    const double* ReverseOverPathsHeld(const ReversePaths& paths);

    // Forward(1) along q directions at once at the current point: dx[j * q + g]
    // is entry j of direction g. Returns [i * q + g], component i of F'(x) dx_g,
    // bit for bit what Forward(1) along dx_g gives. Sweeps the whole range, and
    // makes the second partials there for the reverse pass that follows.
    std::vector<double> ForwardDirections(std::size_t q, const std::vector<double>& dx);
    // After ForwardDirections at the current point, for each of its q
    // directions g: [j * q + g] is entry j of (Hessian of w'F) dx_g, bit for
    // bit entry [2j+1] of Reverse(2) with w after Forward(1) along dx_g alone
    // (up to the sign of a zero). One pass over the operations carries every
    // direction; w has Range() entries. Held by the function until its next
    // call of this or of ForwardDirections.
    const double* ReverseTwoDirectionsHeld(const std::vector<double>& w);

    // Jacobian sparsity of F times the N x q pattern r (r[j*q + k]); returns
    // the M x q pattern (entry i*q + k). Independent of the point.
    std::vector<bool> ForSparseJac(std::size_t q, const std::vector<bool>& r);

    // After ForSparseJac with the same q: the sparsity of r' H, where H is the
    // Hessian of the sum of the range components selected by s (M entries);
    // returns q x N booleans (entry k*N + j). Structural: independent of the
    // point and of any weights.
    std::vector<bool> RevSparseHes(std::size_t q, const std::vector<bool>& s);

    // The pattern RevSparseHes gives with r the N x N identity, as N rows of
    // column indexes, without ForSparseJac: the work and memory follow the
    // sets the operations meet, not N squared.
    SparsityRows HessianSparsityRows(const std::vector<bool>& s) const;

private:
    // Operations [segmentBegin(g), segmentEnd(g)) form segment g: those that
    // both parts need, the first part only, the second part only, neither.
    static constexpr unsigned kSegments = 4;
    std::size_t segmentBegin(unsigned g) const { return g == 0 ? 0 : m_segmentEnd[g - 1]; }
    std::size_t segmentEnd(unsigned g) const { return m_segmentEnd[g]; }
    // The segments a part's sweeps pass, one bit each.
    static unsigned segmentsOf(RangePart part);
    void componentsOf(RangePart part, std::size_t* first, std::size_t* last) const;
    void resetSweepState();
    // The checks and set-up of a reverse sweep of order p over part, with
    // the weights w on the adjoints; with partialsTable, the table of partials it reads.
    void startReverse(std::size_t p, const std::vector<double>& w, RangePart part, bool partialsTable = true);
    // The first partials of the part's segments, and the second for p = 2.
    void ensurePartials(std::size_t p, unsigned segments);

    void forwardZero(std::size_t begin, std::size_t end);
    void forwardOne(std::size_t begin, std::size_t end);
    void reverseOne(std::size_t begin, std::size_t end);
    void reverseTwo(std::size_t begin, std::size_t end);
    void computeFirstPartials(std::size_t begin, std::size_t end);
    void computeSecondPartials(std::size_t begin, std::size_t end);
    void computeBothPartialsByRuns(std::size_t begin, std::size_t end);
    void clearAdjointEnds(std::vector<double>& adjoint) const;
    std::vector<double> rangeOf(const std::vector<double>& perVariable, bool withParameters, RangePart part) const;

    std::size_t slotCount() const { return static_cast<std::size_t>(m_sink) + 1 + m_params.size(); }

    // The operation sequence over value slots: independents are 0..N-1,
    // operation k makes slot N+k, m_sink (= N + operations) is a spare slot
    // standing in for the missing operand of unary operations, and parameter
    // i has slot m_sink + 1 + i. The spare and parameter slots have tangent 0,
    // so every sweep treats every operand alike.
    std::size_t m_domain = 0;
    std::int32_t m_sink = 0;
    std::vector<Op> m_ops;
    std::vector<std::int32_t> m_args;  // two slots per operation
    std::vector<double> m_params;
    std::vector<std::int32_t> m_rangeIndex;  // variable of each range component, -1: parameter
    std::vector<double> m_rangeValue;        // the value of a parameter component
    // Until SplitRange every operation is in segment 0 and every component in the first part.
    std::size_t m_segmentEnd[kSegments] = {0, 0, 0, 0};
    std::size_t m_rangeSplit = 0;
    // Changes with every new or reordered operation sequence, so a path of an older one is refused.
    std::uint64_t m_sequence = 0;

    // Sweep state at the current point, one bit per segment that holds it.
    std::vector<double> m_value;    // per slot
    std::vector<double> m_tangent;  // per slot, the last Forward(1)
    std::vector<double> m_partial;  // per operation: d/da, d/db
    std::vector<double> m_second;   // per operation: d2/da2, d2/dadb, d2/db2
    std::vector<double> m_adjoint;
    std::vector<double> m_adjointTangent;
    std::vector<double> m_pathWeights;
    // ReverseOverPaths' adjoints: every slot's, then the independents' once
    // per path (the lanes); all 0 between sweeps but the lanes that a call
    // holds, which the next call clears.
    std::vector<double> m_pathAdjoint;
    // Runs of one code, each inside one segment: operations [m_runStarts[r],
    // m_runStarts[r + 1]); made on first use for the sequence m_runsOf.
    std::vector<std::size_t> m_runStarts;
    std::uint64_t m_runsOf = 0;
    bool m_longRuns = false;  // long enough on average to sweep run by run
    void ensureRuns();
    // What ReverseOverPathsHeld gives; lanes of m_pathAdjoint when the paths are disjoint.
    std::vector<double> m_pathGradients;
    bool m_pathLanesHeld = false;
    // ForwardDirections' tangents and ReverseTwoDirectionsHeld's derivatives
    // of the adjoints, per slot one entry per direction ([slot * q + g]); its
    // adjoints are m_adjoint's, one for all directions, or one per direction
    // (m_directionAdjoint, made when first needed) where that cannot serve.
    // The adjoint arrays are all 0 between sweeps but the independents'
    // derivative entries that a call holds, which the next call clears.
    std::size_t m_directionCount = 0;
    std::vector<double> m_directionTangent;
    std::vector<double> m_directionAdjoint;
    std::vector<double> m_directionAdjointTangent;
    bool m_directionProductsHeld = false;
    unsigned m_directionsAt = 0;
    unsigned m_valuesAt = 0;
    unsigned m_tangentsAt = 0;
    unsigned m_firstPartialsAt = 0;
    unsigned m_secondPartialsAt = 0;

    // Jacobian sparsity sets of the last ForSparseJac, per variable, q bits each.
    std::size_t m_sparsityColumns = 0;
    bool m_haveJacobianSparsity = false;
    std::vector<std::uint64_t> m_jacobianSets;
};

}  // namespace ksad

#endif
