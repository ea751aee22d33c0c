/*
 * Builds and tears down the sections of an instance document. Sections that hold a count and an
 * array pass both to freeElements, and single members go to freeObject, so destroying InstanceData
 * releases the whole structure. Expression trees are the exception: a flag on each nl element
 * decides whether its tree goes with it.
 */
#include "KsInstanceSections.h"

#include "KsOwnedArrays.h"

Variables::~Variables() { freeElements(var, numberOfVariables); }

Objective::~Objective() { freeElements(coef, numberOfObjCoef); }

Objectives::~Objectives() { freeElements(obj, numberOfObjectives); }

Constraints::~Constraints() { freeElements(con, numberOfConstraints); }

LinearConstraintCoefficients::LinearConstraintCoefficients()
    : numberOfValues(0),
      start(new IntVector()),
      rowIdx(new IntVector()),
      colIdx(new IntVector()),
      value(new DoubleVector()),
      iNumberOfStartElements(0) {}

// The vector objects themselves stay owned and are still released by the destructor, so this has
// to run before destruction; numberOfValues is left as it was.
void LinearConstraintCoefficients::forgetLentArrays() {
    if (value != nullptr) value->el = nullptr;
    for (IntVector* v : {start, rowIdx, colIdx}) {
        if (v != nullptr) v->el = nullptr;
    }
}

LinearConstraintCoefficients::~LinearConstraintCoefficients() {
    freeObject(start);
    freeObject(rowIdx);
    freeObject(colIdx);
    freeObject(value);
}

QuadraticCoefficients::~QuadraticCoefficients() { freeElements(qTerm, numberOfQuadraticTerms); }

NonlinearExpressions::~NonlinearExpressions() {
    if (nl != nullptr) {
        for (int i = 0; i < numberOfNonlinearExpressions; ++i) {
            // Has to precede freeElements, since flag and tree pointer are both reached through
            // the element. A cleared flag leaves the tree to the instance's maps.
            if (nl[i] != nullptr && nl[i]->m_bDeleteExpressionTree) freeObject(nl[i]->expressionTree);
        }
    }
    freeElements(nl, numberOfNonlinearExpressions);
}

TimeDomainStageVariables::~TimeDomainStageVariables() { freeElements(var, numberOfVariables); }

TimeDomainStageConstraints::~TimeDomainStageConstraints() { freeElements(con, numberOfConstraints); }

TimeDomainStageObjectives::~TimeDomainStageObjectives() { freeElements(obj, numberOfObjectives); }

TimeDomainStage::~TimeDomainStage() {
    freeObject(variables);
    freeObject(constraints);
    freeObject(objectives);
}

TimeDomainStages::~TimeDomainStages() { freeElements(stage, numberOfStages); }

TimeDomain::~TimeDomain() {
    freeObject(stages);
    freeObject(interval);
}

InstanceData::InstanceData()
    : variables(new Variables()),
      objectives(new Objectives()),
      constraints(new Constraints()),
      linearConstraintCoefficients(new LinearConstraintCoefficients()),
      quadraticCoefficients(new QuadraticCoefficients()),
      nonlinearExpressions(new NonlinearExpressions()),
      timeDomain(nullptr) {}

InstanceData::~InstanceData() {
    freeObject(variables);
    freeObject(objectives);
    freeObject(constraints);
    freeObject(linearConstraintCoefficients);
    freeObject(quadraticCoefficients);
    freeObject(nonlinearExpressions);
    // Null when the instance has no time domain, as the constructor sets it. The two members are
    // released first because they are reached through timeDomain.
    if (timeDomain != nullptr) {
        freeObject(timeDomain->stages);
        freeObject(timeDomain->interval);
        freeObject(timeDomain);
    }
}
