/*
 * Runs one instance through Bonmin and leaves the outcome as result text in m_sKsrl. Building
 * checks the instance and wraps it in m_bonminProblem; the option step fills m_settings; solve
 * hands both to the module and picks the kind of result from the outcome. The steps share
 * m_result, which a failing step fills with its error before throwing, so the text thrown and the
 * text in m_sKsrl are the same. The problem object must exist before solve uses it, which is why
 * solve runs a missing build itself.
 */
#include "BonminSolver.h"

#include "ErrorClass.h"
#include "KsNumberText.h"
#include "KsVersion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

namespace {

const char* const kZeroVariablesWarning = "Warning: this problem has zero decision variables!";

// The solution status written for each of the library's codes; a failed run
// (minlpError) makes the whole result an error result.
struct StatusRow {
    BonminStatus status;
    const char* type;
    const char* description;
    // Whether the point found is written too; a row with false reports its status alone, even if
    // the outcome carries a solution.
    bool writesValues;
};

const StatusRow kStatusRows[] = {
    {BonminStatus::success, "locallyOptimal",
     "SUCCESS[BONMIN]: Algorithm terminated normally at a locally optimal point, satisfying the convergence "
     "tolerances.",
     true},
    {BonminStatus::infeasible, "infeasible", "INFEASIBLE [BONMIN]: Problem may be infeasible.", false},
    {BonminStatus::continuousUnbounded, "error",
     "CONTINUOUS_UNBOUNDED [BONMIN]: The continuous relaxation is unbounded, the MINLP may or may not be "
     "unbounded.",
     false},
    {BonminStatus::limitExceeded, "other",
     "LIMIT_EXCEEDED[BONMIN]: A resource limit was exceeded, we provide the current solution.", true},
    {BonminStatus::minlpError, "error", "MINLP_ERROR [BONMIN]: Algorithm stopped with unspecified error.", false},
};

// The fallback of rowOf. Its own status field is not compared with anything, so every code without
// a row in the table ends here.
const StatusRow kOtherStatus = {BonminStatus::userInterrupt, "other",
                                "OTHER[BONMIN]: other unknown solution status from Bonmin solver", false};

const StatusRow& rowOf(BonminStatus status) {
    for (const StatusRow& row : kStatusRows) {
        if (row.status == status) return row;
    }
    return kOtherStatus;
}

}  // namespace

// The status starts as an error, so nothing counts as solved before a run has reported. The
// readers stay null until a document has to be parsed.
BonminSolver::BonminSolver()
    : m_ksilReader(nullptr), m_ksolReader(nullptr), m_ksrlWriter(new KsrLWriter()),
      m_status(BonminStatus::minlpError) {
    // Created here already, because a build or option step called before solve reports its failure
    // in the current result.
    m_result = new KsResult();
}

BonminSolver::~BonminSolver() {
    delete m_ksilReader;
    delete m_ksolReader;
    delete m_ksrlWriter;
    delete m_result;
}

// Each check throws ErrorClass, which the catch turns into a complete error result. The built flag
// is set last, so after a failure solve would build again.
void BonminSolver::buildSolverInstance() {
    try {
        instanceToSolve(m_ksilReader);
        checkModelNumbers(*m_instance);
        // Comes after the number check: a NaN bound makes the comparison of lower and upper false
        // and would slip through here.
        checkVariableBoundsMeet(*m_instance);
        for (int j = 0; j < m_instance->getVariableNumber(); ++j) {
            double lower = 0.0;
            double upper = 0.0;
            bonminBounds(*m_instance, j, lower, upper);
            // Bounds that meet as real numbers can still cross once moved in to integers: an
            // integer variable within [0.2, 0.8] gets lower 1 and upper 0.
            if (lower > upper) {
                throw ErrorClass("integer variable " + std::to_string(j) + " has no integer value within its bounds");
            }
        }
        // m_option may still be null here, as options can be read after the build; solve passes
        // the current pointer on before the run.
        m_bonminProblem = std::make_unique<BonminProblem>(m_instance, m_option);
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::printed, ErrorResult::current);
    }
    m_bSolverInstanceBuilt = true;
}

void BonminSolver::setSolverOptions() {
    // A failed option step is not repeated by solve.
    m_bSolverOptionsSet = true;
    try {
        // A repeated call starts from an empty list, so no setting is entered twice.
        m_settings.clear();
        if (m_option == nullptr && !m_sKsol.empty()) {
            delete m_ksolReader;
            m_ksolReader = new KsoLReader();
            // The options belong to the reader, which therefore has to live as long as m_option is
            // used.
            m_option = m_ksolReader->readKsoL(m_sKsol);
        }
        if (m_option != nullptr && m_option->getNumberOfSolverOptions() > 0) {
            for (const SolverOption* option : m_option->getSolverOptions("bonmin")) addSetting(*option);
        }
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::printed, ErrorResult::current);
    }
}

// Translates one option into a setting with the prefix its category calls for. An option named
// node_limit becomes bonmin.node_limit by default, milp_solver.node_limit for category cbc and
// plain node_limit for ipopt. A value that cannot be read as its declared type throws, and
// setSolverOptions reports it.
void BonminSolver::addSetting(const SolverOption& option) {
    // Ipopt's options keep their plain names, Cbc's go to Bonmin's MILP sub-solver.
    std::string name = "bonmin." + option.name;
    if (option.category == "ipopt") name = option.name;
    if (option.category == "cbc") name = "milp_solver." + option.name;

    // Starts as text, so the string branch has just the value to fill in, while the other two
    // change the kind as well.
    BonminSetting setting{BonminSetting::Kind::text, name, 0.0, 0, ""};
    if (option.type == "numeric") {
        setting.kind = BonminSetting::Kind::number;
        setting.number = checkedNumericOptionValue(option, "Bonmin");
        std::cout << "FOUND A  NUMERIC OPTION  " << setting.number << std::endl;
    } else if (option.type == "integer") {
        setting.kind = BonminSetting::Kind::integer;
        setting.integer = checkedIntegerOptionValue(option, "Bonmin");
        std::cout << "FOUND AN INTEGER OPTION  " << option.name << std::endl;
        if (option.category == "cbc") std::cout << "SETTING INTEGER CBC OPTION" << std::endl;
    } else if (option.type == "string") {
        setting.text = option.value;
        std::cout << "FOUND A STRING OPTION  " << option.name << std::endl;
    } else {
        // An option of any other type adds no setting.
        return;
    }
    m_settings.push_back(setting);
}

void BonminSolver::solve() {
    delete m_result;
    m_result = new KsResult();
    // Both steps stay outside the try block: they throw a finished error result, which the catch
    // below would wrap as the message of a second one.
    if (!m_bSolverInstanceBuilt) buildSolverInstance();
    if (!m_bSolverOptionsSet) setSolverOptions();

    bool normal = true;
    try {
        BonminOutcome outcome;
        // Bonmin cannot take a problem without variables: there is nothing to decide.
        if (m_instance->getVariableNumber() > 0) {
            // Options read by setSolverOptions give the starting values too.
            m_bonminProblem->m_option = m_option;
            // Status and callback message are reset before the run, so that a run ending early
            // cannot report what an earlier one left behind.
            m_bonminProblem->m_status = BonminStatus::minlpError;
            m_bonminProblem->m_sCallbackError.clear();
            loadBonminModule().solve(*m_bonminProblem, m_instance->getVariableNumber(), m_settings, outcome);
            // A callback's failure is looked at first, so its message wins when the outcome also
            // holds a refusal.
            if (!m_bonminProblem->m_sCallbackError.empty()) throw ErrorClass(m_bonminProblem->m_sCallbackError);
            if (!outcome.refusal.empty()) throw ErrorClass(outcome.refusal);
        }
        const bool integer =
            m_instance->getNumberOfIntegerVariables() + m_instance->getNumberOfBinaryVariables() > 0;
        // An unbounded relaxation settles the matter only when no variable is integer or binary.
        // With integers the MINLP may still be bounded, so that case goes on to writeResult and is
        // reported by its status code.
        if (outcome.continuousUnbounded && !integer) {
            writeShortResult("The problem is unbounded");
        } else if (outcome.provenInfeasible) {
            writeShortResult("The problem is infeasible");
        } else {
            // For a problem without variables this is no run's status; writeResult checks the
            // variable count before relying on it.
            m_status = m_bonminProblem->m_status;
            normal = writeResult(outcome);
        }
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::current);
    }
    // Thrown after the try block, since m_sKsrl already holds the complete error result and the
    // catch would nest it in another.
    if (!normal) throw ErrorClass(m_sKsrl);
}

// Fills in the names and counts common to both kinds of result. A setter that refuses its value
// raises an ErrorClass naming it, which solve turns into an error result.
void BonminSolver::writeHeader(const std::string& serviceName, const char* generalMessage) {
    const auto require = [](bool accepted, const char* setter) {
        if (!accepted) throw ErrorClass(std::string("KsResult error: ") + setter);
    };
    require(m_result->setServiceName(serviceName), "setServiceName");
    require(m_result->setInstanceName(m_instance->getInstanceName()), "setInstanceName");
    require(m_result->setVariableNumber(m_instance->getVariableNumber()), "setVariableNumber");
    require(m_result->setObjectiveNumber(1), "setObjectiveNumber");
    require(m_result->setConstraintNumber(m_instance->getConstraintNumber()), "setConstraintNumber");
    require(m_result->setSolutionNumber(1), "setSolutionNumber");
    require(m_result->setGeneralMessage(generalMessage), "setGeneralMessage");
    if (m_instance->getVariableNumber() == 0) m_result->setSolutionMessage(0, kZeroVariablesWarning);
}

void BonminSolver::writeShortResult(const char* description) {
    writeHeader("Bonin solver service", "Success");
    m_result->setSolutionStatus(0, "error", description);
    // The general status stays "normal" although the solution's type is "error", so solve returns
    // without throwing.
    m_result->setGeneralStatusType("normal");
    m_sKsrl = m_ksrlWriter->writeKsrL(m_result);
}

bool BonminSolver::writeResult(const BonminOutcome& outcome) {
    if (!m_result->setSolverInvoked("Quillon Bonmin")) throw ErrorClass("KsResult error: setSolverInvoked");
    writeHeader(getVersionBanner(), "Bonmin solver finishes to the end.");
    const int n = m_instance->getVariableNumber();
    if (n == 0) {
        m_result->setSolutionStatus(0, "other", "Bonmin was not run: the problem has no variables");
    } else {
        const StatusRow& row = rowOf(m_status);
        m_result->setSolutionStatus(0, row.type, row.description);
        // Both conditions are needed: a run stopped by a limit may write values, but may have
        // found no point yet.
        if (row.writesValues && outcome.hasSolution) {
            // A copy, because the outcome is const and the instance takes its point through a
            // non-const pointer.
            std::vector<double> x(outcome.bestSolution);
            // The instance's own value: the library saw a maximisation negated.
            if (m_instance->getObjectiveNumber() > 0) {
                const double objective = m_instance->calculateAllObjectiveFunctionValues(x.data(), true)[0];
                m_result->setObjectiveValues(0, &objective);
            }
            m_result->setVariableValues(0, x.data());
        }
    }
    // The variable count matters: without variables Bonmin was not run, and a status still at
    // minlpError is then no failure.
    const bool failed = m_status == BonminStatus::minlpError && n > 0;
    if (failed) {
        std::string message = rowOf(m_status).description;
        // The library's own text, if there is any, follows the fixed description and replaces the
        // general message set by writeHeader.
        if (!outcome.libraryError.empty()) message += " " + outcome.libraryError;
        m_result->setGeneralMessage(message);
    }
    m_result->setGeneralStatusType(failed ? "error" : "normal");
    m_sKsrl = m_ksrlWriter->writeKsrL(m_result);
    return !failed;
}
