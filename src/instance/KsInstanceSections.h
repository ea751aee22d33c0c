#ifndef KS_INSTANCE_KSINSTANCESECTIONS_H
#define KS_INSTANCE_KSINSTANCESECTIONS_H

#include "KsExpressionTree.h"
#include "KsGeneral.h"

#include <cfloat>
#include <limits>
#include <string>

// The largest finite double stands for an infinite bound.
// The sections of an instance document, named after their elements. Each
// section owns its elements; a count-and-array section holds count entries
// once its array is allocated, and an entry may be null until it is set.
// Row indexes (QuadraticTerm, Nl): 0 and up are constraints, -1 the first
// objective, -2 the second, and so on.

class Variable {
public:
    double lb = 0.0;
    double ub = DBL_MAX;
    char type = 'C';
    std::string name;
};

class Variables {
public:
    Variables() = default;
    ~Variables();
    Variables(const Variables&) = delete;
    Variables& operator=(const Variables&) = delete;

    int numberOfVariables = 0;
    Variable** var = nullptr;
};

class ObjCoef {
public:
    int idx = -1;
    double value = 0.0;
};

class Objective {
public:
    Objective() = default;
    ~Objective();
    Objective(const Objective&) = delete;
    Objective& operator=(const Objective&) = delete;

    std::string name;
    std::string maxOrMin = "min";
    double constant = 0.0;
    double weight = std::numeric_limits<double>::quiet_NaN();
    int numberOfObjCoef = 0;
    ObjCoef** coef = nullptr;
};

class Objectives {
public:
    Objectives() = default;
    ~Objectives();
    Objectives(const Objectives&) = delete;
    Objectives& operator=(const Objectives&) = delete;

    int numberOfObjectives = 0;
    Objective** obj = nullptr;
};

class Constraint {
public:
    std::string name;
    double constant = 0.0;
    double lb = -DBL_MAX;
    double ub = DBL_MAX;
};

class Constraints {
public:
    Constraints() = default;
    ~Constraints();
    Constraints(const Constraints&) = delete;
    Constraints& operator=(const Constraints&) = delete;

    int numberOfConstraints = 0;
    Constraint** con = nullptr;
};

// The linear matrix: by columns when rowIdx holds elements, by rows when colIdx does.
class LinearConstraintCoefficients {
public:
    LinearConstraintCoefficients();
    ~LinearConstraintCoefficients();
    LinearConstraintCoefficients(const LinearConstraintCoefficients&) = delete;
    LinearConstraintCoefficients& operator=(const LinearConstraintCoefficients&) = delete;

    // Lets go of arrays lent by a converter, so that the destructor leaves them alone.
    void forgetLentArrays();

    int numberOfValues;
    IntVector* start;
    IntVector* rowIdx;
    IntVector* colIdx;
    DoubleVector* value;
    // The number of start entries the reader read.
    int iNumberOfStartElements;
};

class QuadraticTerm {
public:
    int idx = 0;
    int idxOne = -1;
    int idxTwo = -1;
    double coef = 0.0;
};

class QuadraticCoefficients {
public:
    QuadraticCoefficients() = default;
    ~QuadraticCoefficients();
    QuadraticCoefficients(const QuadraticCoefficients&) = delete;
    QuadraticCoefficients& operator=(const QuadraticCoefficients&) = delete;

    int numberOfQuadraticTerms = 0;
    QuadraticTerm** qTerm = nullptr;
};

// One nl element. The tree maps of the instance take trees over and clear
// m_bDeleteExpressionTree.
class Nl {
public:
    int idx = 0;
    bool m_bDeleteExpressionTree = true;
    KsExpressionTree* expressionTree = nullptr;
};

class NonlinearExpressions {
public:
    NonlinearExpressions() = default;
    // Deletes each element's tree while it is marked for deletion, then the elements.
    ~NonlinearExpressions();
    NonlinearExpressions(const NonlinearExpressions&) = delete;
    NonlinearExpressions& operator=(const NonlinearExpressions&) = delete;

    int numberOfNonlinearExpressions = 0;
    Nl** nl = nullptr;
};

class TimeDomainStageVar {
public:
    int idx = 0;
};

class TimeDomainStageCon {
public:
    int idx = 0;
};

class TimeDomainStageObj {
public:
    int idx = 0;
};

class TimeDomainStageVariables {
public:
    TimeDomainStageVariables() = default;
    ~TimeDomainStageVariables();
    TimeDomainStageVariables(const TimeDomainStageVariables&) = delete;
    TimeDomainStageVariables& operator=(const TimeDomainStageVariables&) = delete;

    int numberOfVariables = 0;
    int startIdx = -1;
    TimeDomainStageVar** var = nullptr;
};

class TimeDomainStageConstraints {
public:
    TimeDomainStageConstraints() = default;
    ~TimeDomainStageConstraints();
    TimeDomainStageConstraints(const TimeDomainStageConstraints&) = delete;
    TimeDomainStageConstraints& operator=(const TimeDomainStageConstraints&) = delete;

    int numberOfConstraints = 0;
    int startIdx = -1;
    TimeDomainStageCon** con = nullptr;
};

class TimeDomainStageObjectives {
public:
    TimeDomainStageObjectives() = default;
    ~TimeDomainStageObjectives();
    TimeDomainStageObjectives(const TimeDomainStageObjectives&) = delete;
    TimeDomainStageObjectives& operator=(const TimeDomainStageObjectives&) = delete;

    int numberOfObjectives = 0;
    int startIdx = -1;
    TimeDomainStageObj** obj = nullptr;
};

class TimeDomainStage {
public:
    TimeDomainStage() = default;
    ~TimeDomainStage();
    TimeDomainStage(const TimeDomainStage&) = delete;
    TimeDomainStage& operator=(const TimeDomainStage&) = delete;

    std::string name;
    TimeDomainStageVariables* variables = nullptr;
    TimeDomainStageConstraints* constraints = nullptr;
    TimeDomainStageObjectives* objectives = nullptr;
};

class TimeDomainStages {
public:
    TimeDomainStages() = default;
    ~TimeDomainStages();
    TimeDomainStages(const TimeDomainStages&) = delete;
    TimeDomainStages& operator=(const TimeDomainStages&) = delete;

    int numberOfStages = 0;
    TimeDomainStage** stage = nullptr;
};

// Never filled: the reader notes an interval element and stores none of its values.
class TimeDomainInterval {
public:
    double start = 0.0;
    double horizon = 0.0;
};

class TimeDomain {
public:
    TimeDomain() = default;
    // Releases what InstanceData has not released already.
    ~TimeDomain();
    TimeDomain(const TimeDomain&) = delete;
    TimeDomain& operator=(const TimeDomain&) = delete;

    TimeDomainStages* stages = nullptr;
    TimeDomainInterval* interval = nullptr;
};

class InstanceData {
public:
    // The six sections empty; no time domain.
    InstanceData();
    ~InstanceData();
    InstanceData(const InstanceData&) = delete;
    InstanceData& operator=(const InstanceData&) = delete;

    Variables* variables;
    Objectives* objectives;
    Constraints* constraints;
    LinearConstraintCoefficients* linearConstraintCoefficients;
    QuadraticCoefficients* quadraticCoefficients;
    NonlinearExpressions* nonlinearExpressions;
    TimeDomain* timeDomain;
};

#endif
