#ifndef KS_SOLVERS_INSTANCENLP_H
#define KS_SOLVERS_INSTANCENLP_H

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsOption.h"

#include <exception>
#include <string>

// An instance as the smooth nonlinear program that Ipopt's callbacks ask
// about: sizes, bounds, a starting point, values and derivatives. IpoptProblem
// and BonminProblem answer their callbacks from here and add only what their
// own library wants besides. The libraries minimise, so a maximisation goes
// over negated: its objective, its gradient and its weight in the Hessian.
//
// A view of one instance; it owns nothing and is made where it is used. Every
// array written is the caller's, filled in place; a failure is thrown as
// ErrorClass for guarded() to turn into a callback's false.
class InstanceNlp {
public:
    explicit InstanceNlp(KsInstance& instance) : m_instance(instance) {}

    // Where plain function values come from once the sizes are asked for.
    enum class FunctionValues { fromTape, fromTrees };
    // Which failure's message a problem keeps while a run goes on.
    enum class KeptError { first, last };

    // Runs a callback's body: an ErrorClass or library exception it raises is
    // kept in error and the callback answers false, since the libraries would
    // swallow it and carry on.
    template <typename Body>
    static bool guarded(std::string& error, KeptError kept, Body body) {
        try {
            return body();
        } catch (const ErrorClass& e) {
            keep(error, kept, e.m_sErrorMessage);
        } catch (const std::exception& e) {
            keep(error, kept, e.what());
        }
        return false;
    }

    // Prepares the derivatives and sets where function values come from.
    void sizes(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag, FunctionValues values);
    // Neither nonlinear expressions nor quadratic terms: no Hessian.
    bool isLinear();
    // The instance's own bounds; the largest double stands for a missing one.
    void bounds(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u);
    // The sign of a maximisation is in the values already.
    static void neutralScaling(double& obj_scaling, bool& use_x_scaling, bool& use_g_scaling);
    // The option's initial values (option may be null), the rest 1.7171 moved
    // into the bounds. A bad entry prints errorLine and ends the list; what was
    // taken before it stays.
    void startingValues(int n, double* x, KsOption* option, const char* errorLine);

    // 0 without objective.
    void objective(const double* x, bool new_x, double& obj_value);
    // Zeros without objective.
    void objectiveGradient(int n, const double* x, bool new_x, double* grad_f);
    // False at the first value that is not a number, those before it written.
    bool constraints(const double* x, bool new_x, int m, double* g);
    // The pattern when values is null, else the values.
    void constraintJacobian(const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol, double* values);
    // The lower triangle when values is null, else the values; lambda may be
    // null, the constraints then weighing nothing.
    void lagrangianHessian(const double* x, bool new_x, double obj_factor, const double* lambda, int nele_hess,
                           int* iRow, int* jCol, double* values);

    // 1 for a minimisation or no objective, -1 for a maximisation.
    double objectiveSign();

private:
    static void keep(std::string& error, KeptError kept, const std::string& message) {
        if (kept == KeptError::last || error.empty()) error = message;
    }

    KsInstance& m_instance;
};

#endif
