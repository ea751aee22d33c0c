#ifndef KS_AD_ADFUN_H
#define KS_AD_ADFUN_H

#include "AD.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ksad {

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

    // p = 0: x is the point, returns F(x). p = 1: x is a direction dx,
    // returns F'(x) dx at the current point. Orders above 1 are refused.
    std::vector<double> Forward(std::size_t p, const std::vector<double>& x);

    // p = 1: returns the gradient of w'F at the current point (N values).
    // p = 2: after Forward(1) along dx, returns 2N values: [2j] the gradient
    // entry j of w'F, [2j+1] entry j of (Hessian of w'F) dx.
    std::vector<double> Reverse(std::size_t p, const std::vector<double>& w);

    // Jacobian sparsity of F times the N x q pattern r (r[j*q + k]); returns
    // the M x q pattern (entry i*q + k). Independent of the point.
    std::vector<bool> ForSparseJac(std::size_t q, const std::vector<bool>& r);

    // After ForSparseJac with the same q: the sparsity of r' H, where H is the
    // Hessian of the sum of the range components selected by s (M entries);
    // returns q x N booleans (entry k*N + j). Structural: independent of the
    // point and of any weights.
    std::vector<bool> RevSparseHes(std::size_t q, const std::vector<bool>& s);

private:
    void forwardZero(const std::vector<double>& x);
    void forwardOne(const std::vector<double>& dx);
    std::vector<double> reverseOne(const std::vector<double>& w);
    std::vector<double> reverseTwo(const std::vector<double>& w);
    void clearAdjointEnds(std::vector<double>& adjoint) const;
    void computeFirstPartials();
    void computeSecondPartials();
    std::vector<double> rangeOf(const std::vector<double>& perVariable, bool withParameters) const;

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

    // Sweep state at the current point.
    std::vector<double> m_value;    // per slot
    std::vector<double> m_tangent;  // per slot, the last Forward(1)
    std::vector<double> m_partial;  // per operation: d/da, d/db
    std::vector<double> m_second;   // per operation: d2/da2, d2/dadb, d2/db2
    std::vector<double> m_adjoint;
    std::vector<double> m_adjointTangent;
    bool m_haveValues = false;
    bool m_haveTangents = false;
    bool m_haveFirstPartials = false;
    bool m_haveSecondPartials = false;

    // Jacobian sparsity sets of the last ForSparseJac, per variable, q bits each.
    std::size_t m_sparsityColumns = 0;
    bool m_haveJacobianSparsity = false;
    std::vector<std::uint64_t> m_jacobianSets;
};

}  // namespace ksad

#endif
