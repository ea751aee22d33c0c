#ifndef KS_SOLVERS_IPOPTPROBLEM_H
#define KS_SOLVERS_IPOPTPROBLEM_H

#include "KsBackEndModules.h"
#include "KsInstance.h"
#include "KsOption.h"
#include "KsResult.h"

#include <string>

// An instance as the nonlinear program Ipopt solves: sizes, bounds and a
// starting point, the values and derivatives from the instance's evaluation
// routines, and at the end the result filled from Ipopt's final point.
// Ipopt minimises: a maximisation is handed over with its objective, gradient
// and Hessian weight negated, and every value reported keeps the instance's
// own sign. A callback that fails stores its message in the shared error text
// and returns false, which ends Ipopt's run.
class IpoptProblem : public KsNlpCallbacks {
public:
    // Nothing is owned; option may be null.
    IpoptProblem(KsInstance* instance, KsOption* option, KsResult* result, std::string* ipoptErrorMsg);

    bool get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) override;
    bool get_bounds_info(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) override;
    bool get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int n, double* x_scaling,
                                bool& use_g_scaling, int m, double* g_scaling) override;
    bool get_starting_point(int n, bool init_x, double* x, bool init_z, double* z_L, double* z_U, int m,
                            bool init_lambda, double* lambda) override;
    bool eval_f(int n, const double* x, bool new_x, double& obj_value) override;
    bool eval_grad_f(int n, const double* x, bool new_x, double* grad_f) override;
    bool eval_g(int n, const double* x, bool new_x, int m, double* g) override;
    bool eval_jac_g(int n, const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                    double* values) override;
    bool eval_h(int n, const double* x, bool new_x, double obj_factor, int m, const double* lambda, bool new_lambda,
                int nele_hess, int* iRow, int* jCol, double* values) override;
    // Fills the result; when the result refuses an entry, its message is
    // stored, the result carries it as an error and m_bResultRefused is set.
    void finalize_solution(int status, int n, const double* x, const double* z_L, const double* z_U, int m,
                           const double* g, const double* lambda, double obj_value) override;

    KsInstance* m_instance;
    // Read for the initial values; the adapter points it at the options it reads.
    KsOption* m_option;
    KsResult* m_result;
    std::string* m_sIpoptErrorMsg;
    bool m_bResultRefused;

private:
    void fillResult(int status, const double* x, const double* z_L, const double* z_U, const double* lambda);
    template <typename Body>
    bool guarded(Body body);
};

#endif
