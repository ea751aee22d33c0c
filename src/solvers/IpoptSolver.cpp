/*
 * Drives one Ipopt run from instance to result text. Building checks the instance, creates the
 * callback problem and obtains an application from the loaded module; setting options needs that
 * application, so it comes second, and solve() runs either step if it has not been done. Settings
 * are applied in layers, each replacing the one before: the adapter's defaults, the option
 * document, then ipopt.opt. The problem writes into the result and error text owned here, which
 * solve() reads once Ipopt returns.
 */
#include "IpoptSolver.h"

#include "ErrorClass.h"
#include "KsBackEndModules.h"
#include "KsNumberText.h"

namespace {

const char* const kFailureMessage = "Ipopt FAILED TO SOLVE THE PROBLEM: ";

}  // namespace

IpoptSolver::IpoptSolver()
    : m_ipoptProblem(nullptr),
      m_ipoptApplication(nullptr),
      m_ksilReader(nullptr),
      m_ksolReader(nullptr),
      m_ksrlWriter(new KsrLWriter()),
      m_sIpoptErrorMsg(new std::string()),
      m_module(nullptr) {
    m_result = new KsResult();
}

IpoptSolver::~IpoptSolver() {
    releaseApplication();
    delete m_ipoptProblem;
    delete m_ksilReader;
    delete m_ksolReader;
    delete m_result;
    delete m_ksrlWriter;
    delete m_sIpoptErrorMsg;
}

// The application goes back to the module that created it, not to delete, as its type is only
// declared here. The null test also covers a solver that was never built, whose m_module is still
// null; clearing the pointer prevents a second destroy.
void IpoptSolver::releaseApplication() {
    if (m_ipoptApplication != nullptr) m_module->destroy(m_ipoptApplication);
    m_ipoptApplication = nullptr;
}

void IpoptSolver::buildSolverInstance() {
    try {
        instanceToSolve(m_ksilReader);
        checkModelNumbers(*m_instance);
        checkVariableBoundsMeet(*m_instance);
        delete m_ipoptProblem;
        m_ipoptProblem = new IpoptProblem(m_instance, m_option, m_result, m_sIpoptErrorMsg);
        // Set before releaseApplication(), which calls through it. The loader returns the same
        // table each time, so an application from an earlier build still goes back to its maker.
        m_module = &loadIpoptModule();
        releaseApplication();
        m_ipoptApplication = m_module->create();
        // Set last, so when a first build fails solve() does not take it for done.
        m_bSolverInstanceBuilt = true;
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::printed, ErrorResult::current);
    }
}

void IpoptSolver::setSolverOptions() {
    try {
        m_bSolverOptionsSet = true;
        if (m_ipoptApplication == nullptr) throw ErrorClass("the Ipopt problem has not been built");
        applyDefaults();
        // The option text is parsed only when no option object was given.
        if (m_option == nullptr && !m_sKsol.empty()) {
            delete m_ksolReader;
            m_ksolReader = new KsoLReader();
            m_option = m_ksolReader->readKsoL(m_sKsol);
        }
        // Initial values given in the option text reach the starting point too.
        m_ipoptProblem->m_option = m_option;
        if (m_option != nullptr && m_option->getNumberOfSolverOptions() > 0) applyDocumentOptions();
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::printed, ErrorResult::current);
    }
}

void IpoptSolver::applyDefaults() {
    KsIpoptApplication& application = *m_ipoptApplication;
    m_module->setIntegerOption(application, "print_level", 0, false);
    m_module->setIntegerOption(application, "max_iter", 20000, false);
    m_module->setNumericOption(application, "bound_relax_factor", 0.0, true);
    m_module->setStringOption(application, "mu_strategy", "adaptive", true);
    m_module->setStringOption(application, "check_derivatives_for_naninf", "yes", false);
    // A linear model has a zero Hessian, so Ipopt need not evaluate it again at each point. Both
    // counts must be zero: a quadratic constraint's share changes with its multiplier.
    if (m_instance->getNumberOfNonlinearExpressions() < 1 && m_instance->getNumberOfQuadraticTerms() < 1) {
        m_module->setStringOption(application, "hessian_constant", "yes", true);
    }
}

void IpoptSolver::applyDocumentOptions() {
    KsIpoptApplication& application = *m_ipoptApplication;
    // Runs after the defaults, so a max_iter of 500 here replaces the 20000. The type text selects
    // the setter, and an option with any other type is passed over.
    for (const SolverOption* option : m_option->getSolverOptions("ipopt")) {
        const char* name = option->name.c_str();
        if (option->type == "numeric") {
            m_module->setNumericOption(application, name, checkedNumericOptionValue(*option, "Ipopt"), false);
        } else if (option->type == "integer") {
            m_module->setIntegerOption(application, name, checkedIntegerOptionValue(*option, "Ipopt"), false);
        } else if (option->type == "string") {
            m_module->setStringOption(application, name, option->value.c_str(), false);
        }
    }
}

void IpoptSolver::solve() {
    if (!m_bSolverInstanceBuilt) buildSolverInstance();
    if (!m_bSolverOptionsSet) setSolverOptions();
    try {
        std::string message;
        if (!m_module->readOptionFile(*m_ipoptApplication, "ipopt.opt", message)) {
            throw ErrorClass(std::string(kFailureMessage) + "ipopt.opt: " + message);
        }
        // Cleared so that the reason given below can only come from this run.
        m_sIpoptErrorMsg->clear();
        const int status = m_module->optimize(*m_ipoptApplication, *m_ipoptProblem);
        m_sKsrl = m_ksrlWriter->writeKsrL(m_result);
        // Ipopt's codes from -2 up, among them -1 for the iteration limit and -2 for a failed
        // restoration, keep the result as filled. Lower codes, such as -3 for a failed step
        // computation, become an error, as does a refused result whatever the code.
        if (status < -2 || m_ipoptProblem->m_bResultRefused) {
            const std::string reason = !m_sIpoptErrorMsg->empty() ? *m_sIpoptErrorMsg : m_module->statusName(status);
            throw ErrorClass(kFailureMessage + reason);
        }
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::current);
    }
}
