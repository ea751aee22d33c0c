#ifndef KS_SOLVERS_BONMINPROBLEM_H
#define KS_SOLVERS_BONMINPROBLEM_H

#include "KsBackEndModules.h"
#include "KsInstance.h"
#include "KsOption.h"

#include <string>

// The bounds Bonmin is given for variable j: the instance's, moved in to the
// nearest integers for an integer or binary variable, and for a binary one
// kept within [0, 1]. Bonmin itself neither rounds nor clips them.
void bonminBounds(KsInstance& instance, int j, double& lower, double& upper);

// One instance as Bonmin's mixed-integer nonlinear problem, called back through
// the Bonmin module's problem class. Every number comes from the instance; a
// maximisation is handed over negated, since Bonmin minimises.
//
// An ErrorClass or library exception raised inside a callback never leaves it:
// the library would swallow it and carry on as if nothing had happened. The
// callback keeps the first message in m_sCallbackError and answers false; the
// adapter turns the message into its error result after the run.
class BonminProblem : public KsMinlpCallbacks {
public:
    // Neither pointer is owned; option may be null.
    BonminProblem(KsInstance* instance, KsOption* option);
    virtual ~BonminProblem();

    bool get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) override;
    bool get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int n, double* x_scaling,
                                bool& use_g_scaling, int m, double* g_scaling) override;
    bool get_variables_types(int n, int* var_types) override;
    bool get_variables_linearity(int n, int* var_types) override;
    bool get_constraints_linearity(int m, int* const_types) override;
    bool get_bounds_info(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) override;
    bool get_starting_point(int n, double* x) override;
    bool eval_f(int n, const double* x, bool new_x, double& obj_value) override;
    bool eval_grad_f(int n, const double* x, bool new_x, double* grad_f) override;
    bool eval_g(int n, const double* x, bool new_x, int m, double* g) override;
    bool eval_jac_g(int n, const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                    double* values) override;
    bool eval_h(int n, const double* x, bool new_x, double obj_factor, int m, const double* lambda, bool new_lambda,
                int nele_hess, int* iRow, int* jCol, double* values) override;
    void finalize_solution(BonminStatus status) override;

    KsInstance* m_instance;
    KsOption* m_option;
    // The library's final code; a run that never reaches finalize_solution
    // keeps minlpError, an error result.
    BonminStatus m_status;
    std::string m_sCallbackError;

private:
    // Runs body; a failure it raises is kept and the callback answers false.
    template <typename Body>
    bool guarded(Body body);
};

#endif
