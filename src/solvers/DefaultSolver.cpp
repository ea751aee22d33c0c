#include "DefaultSolver.h"

#include "ErrorClass.h"

#include <iostream>

DefaultSolver::DefaultSolver()
    : m_instance(nullptr),
      m_result(nullptr),
      m_option(nullptr),
      m_bSolverInstanceBuilt(false),
      m_bSolverOptionsSet(false) {}

DefaultSolver::~DefaultSolver() = default;

void DefaultSolver::throwErrorResult(KsrLWriter& writer, const std::string& message, ErrorNotice notice,
                                     ErrorResult which) {
    if (notice == ErrorNotice::printed) std::cout << "THERE IS AN ERROR" << std::endl;
    if (which == ErrorResult::fresh || m_result == nullptr) {
        delete m_result;
        m_result = new KsResult();
    }
    m_result->setGeneralMessage(message);
    m_result->setGeneralStatusType("error");
    m_sKsrl = writer.writeKsrL(m_result);
    throw ErrorClass(m_sKsrl);
}
