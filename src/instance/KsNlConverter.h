#ifndef KS_INSTANCE_KSNLCONVERTER_H
#define KS_INSTANCE_KSNLCONVERTER_H

#include "NlModel.h"

#include <memory>
#include <string>

class KsInstance;
class KsnLNode;

// Turns a model in an AMPL nl file (text or binary) into a KsInstance,
// printing a trace of the conversion on standard output. The instance borrows
// the coefficient arrays of m_nlModel, so it must not outlive the converter.
class KsNlConverter {
public:
    // Reads the file; ErrorClass when it cannot be read or is refused.
    explicit KsNlConverter(std::string nlFileName);
    ~KsNlConverter();
    KsNlConverter(const KsNlConverter&) = delete;
    KsNlConverter& operator=(const KsNlConverter&) = delete;

    // Builds m_instance on the first call and returns true; an operator without a node kind
    // throws ErrorClass and leaves the instance half built with the converter, and
    // every later call throws too.
    bool createKsInstance();

    // A new tree for the expression, defined variables written out at every
    // use; owned by the caller. A loop with its own stack, for trees of any depth.
    KsnLNode* walkTree(const ksnl::NlRange& expression);

    KsInstance* m_instance;
    std::unique_ptr<ksnl::NlModel> m_nlModel;

private:
    void addVariables();
    void addObjectives();
    void addConstraints();
    void addLinearConstraintCoefficients();
    void addNonlinearExpressions();

    std::string m_sNlFileName;
    // A tree walked holds a node whose recording depends on the point.
    bool m_bRetapeWalkedTree = false;
    bool m_bConverted = false;
};

#endif
