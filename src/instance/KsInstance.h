#ifndef KS_INSTANCE_KSINSTANCE_H
#define KS_INSTANCE_KSINSTANCE_H

#include "ADFun.h"
#include "KsExpressionTree.h"
#include "KsGeneral.h"
#include "KsInstanceSections.h"

#include <map>
#include <string>
#include <vector>

// The optimization instance: the two sections of the document, then the
// working state of the queries, tree maps and derivative evaluation, built
// lazily and owned by the instance. Every array or record a query returns
// stays owned by the instance; callers read it and never free it.
class KsInstance {
public:
    KsInstance();
    // Releases everything the instance owns; prints one line per tree it
    // deletes from the plain tree map.
    ~KsInstance();
    KsInstance(const KsInstance&) = delete;
    KsInstance& operator=(const KsInstance&) = delete;

    // ---- counts: cached on first read; ErrorClass when the section is missing ----
    int getVariableNumber();
    int getObjectiveNumber();
    int getConstraintNumber();
    // 0, without caching, while there are no variables or no constraints.
    int getLinearConstraintCoefficientNumber();
    int getNumberOfQuadraticTerms();
    int getNumberOfNonlinearExpressions();
    // The header's name, cached once it is not empty.
    std::string getInstanceName();

    // ---- build routines: true, or ErrorClass; a failed build is redone by the next call ----
    bool processVariables();
    bool processObjectives();
    bool processConstraints();
    bool processLinearConstraintCoefficients();

    // ---- arrays built on demand (null when there is nothing to build) ----
    char* getVariableTypes();
    double* getVariableLowerBounds();
    double* getVariableUpperBounds();
    int getNumberOfIntegerVariables();
    int getNumberOfBinaryVariables();
    int getNumberOfSemiContinuousVariables();
    int getNumberOfSemiIntegerVariables();
    int getNumberOfStringVariables();
    std::string* getObjectiveMaxOrMins();
    double* getObjectiveConstants();
    // Per objective its coefficient pairs in document order; where an index
    // repeats, the earlier pairs carry 0, so that summing the pairs gives the
    // dense coefficients (the last value wins).
    SparseVector** getObjectiveCoefficients();
    // k arrays of n coefficients; null without objectives.
    double** getDenseObjectiveCoefficients();
    double* getConstraintLowerBounds();
    double* getConstraintUpperBounds();
    // True when the stored matrix is by columns.
    bool getLinearConstraintCoefficientMajor();
    // The matrix in the orientation asked for: the stored one wrapped, or the
    // other one transposed once and kept. Null without coefficients.
    SparseMatrix* getLinearConstraintCoefficientsInColumnMajor();
    SparseMatrix* getLinearConstraintCoefficientsInRowMajor();
    // The terms in document order; null without a term array.
    QuadraticTerms* getQuadraticTerms();

    // Every nl element has a tree whose row is an objective or constraint,
    // whose variables are variables of the instance, and whose nodes have the
    // children their operators need; otherwise ErrorClass naming the element.
    bool checkNonlinearExpressions();

    // ---- section builders and setters of the converters: false, changing nothing, on bad arguments ----
    bool setInstanceName(std::string name);
    bool setInstanceDescription(std::string description);
    // A second call keeps the variables already set, up to the new count.
    bool setVariableNumber(int number);
    // Replaces the objectives by number empty entries.
    bool setObjectiveNumber(int number);
    // A second call keeps the constraints already set, up to the new count.
    bool setConstraintNumber(int number);
    bool addVariable(int index, std::string name, double lowerBound, double upperBound, char type);
    // index -1 is the first objective. The caller keeps the vector.
    bool addObjective(int index, std::string name, std::string maxOrMin, double constant, double weight,
                      SparseVector* objectiveCoefficients);
    bool addConstraint(int index, std::string name, double lowerBound, double upperBound, double constant);
    // The three arrays with inclusive ranges; an array whose range begins at 0
    // is taken over (the section then counts as owning it), any other range is
    // copied.
    bool setLinearConstraintCoefficients(int numberOfValues, bool isColumnMajor, double* values, int valuesBegin,
                                         int valuesEnd, int* indexes, int indexesBegin, int indexesEnd, int* starts,
                                         int startsBegin, int startsEnd);

    // 'C' 1, 'I' 2, 'B' 3, 'D' 4, 'J' 5, 'S' 6, anything else 0.
    int getVariableTypeCode(char vt);
    bool verifyVariableType(char vt);

    // ---- the document ----
    DocumentHeader* instanceHeader;
    InstanceData* instanceData;

    // ---- working state (members of the queries, tree maps and derivative evaluation) ----
    bool m_bVariablesModified;
    bool m_bObjectivesModified;
    bool m_bConstraintsModified;
    bool m_bConstraintCoefficientsModified;
    std::string m_sInstanceName;
    bool m_bProcessVariables;
    int m_iVariableNumber;
    int m_iNumberOfIntegerVariables;
    int m_iNumberOfBinaryVariables;
    int m_iNumberOfSemiContinuousVariables;
    int m_iNumberOfSemiIntegerVariables;
    int m_iNumberOfStringVariables;
    int m_iNumberOfNonlinearExpressionTreeModIndexes;
    bool m_bNonlinearExpressionTreeModIndexesProcessed;
    int* m_miNonlinearExpressionTreeModIndexes;
    std::string* m_msVariableNames;
    char* m_mcVariableTypes;
    double* m_mdVariableLowerBounds;
    double* m_mdVariableUpperBounds;
    bool m_bProcessObjectives;
    int m_iObjectiveNumber;
    int m_iObjectiveNumberNonlinear;
    std::string* m_msObjectiveNames;
    std::string* m_msMaxOrMins;
    int* m_miNumberOfObjCoef;
    double* m_mdObjectiveConstants;
    double* m_mdObjectiveWeights;
    SparseVector** m_objectiveCoefficients;
    bool m_bDenseObjectivesBuilt;
    double** m_mmdObjectiveCoefficientsDense;
    bool m_bProcessConstraints;
    int m_iConstraintNumber;
    int m_iConstraintNumberNonlinear;
    std::string* m_msConstraintNames;
    double* m_mdConstraintLowerBounds;
    double* m_mdConstraintUpperBounds;
    double* m_mdConstraintConstants;
    char* m_mcConstraintTypes;
    bool m_bProcessLinearConstraintCoefficients;
    int m_iLinearConstraintCoefficientNumber;
    bool m_bColumnMajor;
    bool m_bDerivativesPrepared;
    SparseMatrix* m_columnMajorCoefficients;
    SparseMatrix* m_rowMajorCoefficients;
    bool m_bProcessQuadraticTerms;
    int m_iQuadraticTermNumber;
    double* m_mdConstraintFunctionValues;
    double* m_mdObjectiveFunctionValues;
    int m_iJacobianValueCount;
    int* m_miJacobianStarts;
    int* m_miJacobianIndexes;
    double* m_mdJacobianValues;
    int* m_miJacobianConstantCounts;
    // Points at the four Jacobian arrays without owning them.
    SparseJacobianMatrix* m_jacobianPattern;
    int m_iHighestForwardOrder;
    QuadraticTerms* m_quadraticTerms;
    bool m_bQuadraticTermsMerged;
    int m_iNumberOfNonlinearVariables;
    int m_iNumberOfNonlinearExpressions;
    bool m_bExpressionTreesBuilt;
    bool m_bModifiedTreesBuilt;
    std::map<int, KsExpressionTree*> m_mapExpressionTrees;
    std::map<int, int> m_mapADFunctionRowIndex;
    SparseHessianMatrix* m_lagrangianHessianPattern;
    bool m_bLagrangianHessianPatternBuilt;
    std::map<int, int> m_mapNonlinearVariablePositions;
    int* m_miNonlinearVariableIndexes;
    bool m_bNonlinearVariableIndexesBuilt;
    // Once m_bModifiedTreesCopied is set, this map owns every tree.
    std::map<int, KsExpressionTree*> m_mapExpressionTreesMod;
    bool m_bADFunctionRecorded;
    bool m_bRetapeEachPoint;
    bool m_bModifiedTreesCopied;
    bool m_bNonlinearStructuresReady;
    bool m_bJacobianPatternBuilt;
    int m_iHighestOrderEvaluated;
    double** m_mmdObjectiveGradients;
    std::vector<double> m_vdX;
    std::vector<double> m_vdZeroOrderResults;
    std::vector<bool> m_vbHessianPattern;
    std::vector<double> m_vdFirstOrderResults;
    std::vector<double> m_vdSecondOrderWeights;
    std::vector<double> m_vdLambda;
    std::vector<double> m_vdZeroDomainVector;
    std::vector<double> m_vdZeroRangeVector;
    ksad::ADFun* m_adFunction;
    bool m_bUseExpressionTreeValues;

private:
    void buildQuadraticTerms();
    SparseMatrix* otherOrientation(bool columnMajor);
};

#endif
