#ifndef KS_INSTANCE_KSINSTANCE_H
#define KS_INSTANCE_KSINSTANCE_H

#include "ADFun.h"
#include "KsExpressionTree.h"
#include "KsGeneral.h"
#include "KsInstanceSections.h"
#include "KsSweepGroups.h"

#include <map>
#include <memory>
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
    std::string* getVariableNames();
    std::string* getConstraintNames();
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

    // ---- expression-tree maps: row -> tree, objectives (negative rows) first ----
    // The trees as read, one per row (several nl elements of a row joined
    // under plus nodes); built on the first call.
    std::map<int, KsExpressionTree*> getAllNonlinearExpressionTrees();
    // Null when the row has no tree.
    KsExpressionTree* getNonlinearExpressionTree(int rowIdx);
    // The row's nodes, children before their parent; they stay the tree's.
    std::vector<KsnLNode*> getNonlinearExpressionTreeInPostfix(int rowIdx);
    // The map that receives the quadratic and the moved linear terms; from
    // here on it owns every tree.
    bool copyExpressionTreesForModification();
    bool mergeQuadraticTermsIntoTrees();
    // Variable index -> position among the variables of any modified tree,
    // positions in increasing variable index.
    std::map<int, int> getNonlinearVariablePositions();
    bool initializeNonlinearStructures();
    std::map<int, KsExpressionTree*> getAllNonlinearExpressionTreesMod();
    // The rows of the modified map in increasing order, and their number.
    int* getNonlinearExpressionTreeModIndexes();
    int getNumberOfNonlinearExpressionTreeModIndexes();
    bool allocateObjectiveGradients();
    // Everything the derivative evaluation needs, once.
    bool prepareDerivatives();

    // ---- derivative tape and sparsity patterns ----
    // Records the modified trees once, as one function of the nonlinear
    // variables (vdX: their values in position order). Builds the Jacobian
    // pattern first, since that moves linear terms into the trees.
    bool recordADFunction(const std::vector<double>& vdX);
    // Forward sweep of order p (0: vdX is the point; 1: a direction): the
    // order-p coefficients of every recorded row.
    std::vector<double> forwardAD(int p, const std::vector<double>& vdX);
    // Reverse sweep of order p with row weights: p values per nonlinear variable.
    std::vector<double> reverseAD(int p, const std::vector<double>& vlambda);
    // The Jacobian arrays from the linear matrix stored in that orientation;
    // false, doing nothing, when the stored coefficients are in the other one.
    bool getSpareJacobianFromColumnMajor();
    bool getSpareJacobianFromRowMajor();
    // Per constraint row its constant (linear) slots, then one slot per
    // variable of its tree in increasing index; built once.
    SparseJacobianMatrix* getJacobianSparsityPattern();
    // Entries i <= j of the Hessian pattern of the sum of all recorded rows.
    int getLagrangianHessianSparsityCount();
    // Null when no variable occurs nonlinearly.
    SparseHessianMatrix* getLagrangianHessianSparsityPattern();

    // How many sweeps a first- and a second-order evaluation make, once planned
    // (0 before): each sweep serves a group of structurally orthogonal
    // columns (or rows).
    struct DerivativeSweepCounts {
        int jacobianSweeps;
        bool jacobianByForwardSweeps;
        int hessianSweeps;
        bool hessianSweepsFillJacobian;
    };
    DerivativeSweepCounts getDerivativeSweepCounts() const;

    // ---- function and derivative evaluation ----
    // x holds one value per variable. newX false promises the point of the
    // previous call, whose results are then returned as they are. Every
    // returned array stays the instance's and is overwritten by the next
    // evaluation. objLambda holds numberOfObjLambda objective multipliers
    // (objectives beyond them weigh 0); conLambda one per constraint; both
    // are read by second-order evaluation only.
    // By the trees: constraint idx >= 0, objective -idx-1 for idx < 0.
    double calculateFunctionValue(int idx, double* x, bool newX);
    double* calculateAllConstraintFunctionValues(double* x, bool newX);
    double* calculateAllObjectiveFunctionValues(double* x, bool newX);
    // By the tape, up to derivative order highestOrder.
    double* calculateAllConstraintFunctionValues(double* x, double* objLambda, double* conLambda, bool newX,
                                                 int highestOrder, int numberOfObjLambda = 1);
    double* calculateAllObjectiveFunctionValues(double* x, double* objLambda, double* conLambda, bool newX,
                                                int highestOrder, int numberOfObjLambda = 1);
    // The dense gradient of objective objIdx (-1 the first).
    double* calculateObjectiveFunctionGradient(double* x, double* objLambda, double* conLambda, int objIdx, bool newX,
                                               int highestOrder);
    SparseJacobianMatrix* calculateAllConstraintFunctionGradients(double* x, double* objLambda, double* conLambda,
                                                                  bool newX, int highestOrder,
                                                                  int numberOfObjLambda = 1);
    SparseHessianMatrix* calculateLagrangianHessian(double* x, double* objLambda, double* conLambda, bool newX,
                                                    int highestOrder, int numberOfObjLambda = 1);
    bool evaluateAtPoint(double* x, double* objLambda, double* conLambda, bool newX, int highestOrder,
                         int numberOfObjLambda = 1);
    bool getZeroOrderResults(double* x, double* objLambda, double* conLambda);
    bool getFirstOrderResults(double* x, double* objLambda, double* conLambda);
    bool getSecondOrderResults(double* x, double* objLambda, double* conLambda, int numberOfObjLambda = 1);

    // ---- texts for people ----
    // The row's nonlinear expression (the tree as read) in infix notation,
    // variables as x_<index>; empty when the row has no tree. ErrorClass for
    // a row without an entry in the tree map or a tree that cannot be printed.
    std::string getNonlinearExpressionTreeInInfix(int rowIdx);
    // One line: the row's whole function (linear terms, constant, quadratic
    // and nonlinear parts) between its bounds, and a constraint's name.
    std::string printModelRow(int rowIdx);
    // Objectives (the last first), constraints and variables, one line each.
    std::string printModel();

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
    // Entry i*N + j for positions i and j; kept up to N = 2048 only, the
    // evaluation itself works from the rows below.
    std::vector<bool> m_vbHessianPattern;
    std::vector<double> m_vdFirstOrderResults;
    std::vector<double> m_vdSecondOrderWeights;
    std::vector<double> m_vdLambda;
    std::vector<double> m_vdZeroDomainVector;
    std::vector<double> m_vdZeroRangeVector;
    ksad::ADFun* m_adFunction;
    // The root of each nl element as the document gave it, kept when the tree
    // maps are built: they join a row's elements and add terms by wrapping
    // roots under new nodes, and the KsiL writer writes these roots.
    std::vector<KsnLNode*> m_vNlDocumentRoots;
    bool m_bUseExpressionTreeValues;

private:
    void buildQuadraticTerms();
    SparseMatrix* otherOrientation(bool columnMajor);

    // ---- derivative evaluation (KsInstanceTreeMaps.cpp, KsInstanceDerivatives.cpp, KsInstanceEvaluation.cpp) ----
    void numberNonlinearVariables();
    bool buildJacobianArrays(bool columnMajor);
    void ensureEvaluationReady();
    void recordIfNeeded();
    void checkPoint(const double* x);
    void moveToPoint(const double* x);
    void leavePoint();
    void startPointIfNeeded(const double* x, bool newX);
    double treeFunctionValue(int idx, const double* x);
    void storeTreeConstraintValues(const double* x);
    void storeTreeObjectiveValues(const double* x);
    std::vector<double> lagrangeWeights(const double* objLambda, const double* conLambda, int numberOfObjLambda) const;
    bool multipliersDiffer(const double* objLambda, const double* conLambda, int numberOfObjLambda) const;
    void planJacobianSweeps();
    void planHessianSweeps();
    void sweepJacobianRows();
    void sweepObjectiveGradient(int objectiveRow);
    void sweepHessianColumns();
    void storeObjectiveValues(const std::vector<double>& treeValues, const double* x);
    void evaluateObjectivesOnly(const double* x);
    void evaluateConstraintsOnly(const double* x);
    void storeConstraintValues(const std::vector<double>& treeValues, const double* x);
    bool constraintsAloneSuffice() const;
    void sweepPartAtPoint(ksad::RangePart part);
    bool objectivesAloneSuffice() const;

    // m_vdX holds the point the stored results belong to (or will, as they are made).
    bool m_bPointSet = false;
    bool m_bJacobianSweepsPlanned = false;
    bool m_bJacobianByForwardSweeps = true;
    // Forward: seeds are positions, reads slot <- row component. Reverse:
    // seeds are row components, reads slot <- position.
    KsSweepGroups m_jacobianSweeps;
    // Reverse: the rows of each group that reads, with the operations they
    // depend on, swept together; lane l is the l-th group that reads.
    ksad::ADFun::ReversePaths m_jacobianPaths;
    bool m_bHessianSweepsPlanned = false;
    // The Hessian groups are also Jacobian groups, so their forward sweeps
    // give the Jacobian too.
    bool m_bHessianSweepsFillJacobian = false;
    // The Hessian pattern by rows of positions: row i holds j where entry i*N + j is set.
    ksad::SparsityRows m_hessianPatternRows;
    // Seeds are positions; reads Hessian entry <- position (of the second-order result).
    KsSweepGroups m_hessianSweeps;
    // Same groups; reads Jacobian slot <- row component (of the forward result).
    KsSweepGroups m_hessianJacobianReads;
    // The directions of the Hessian groups swept together, entry position * q + lane.
    std::vector<double> m_vdHessianDirections;
    // Per objective: its gradient belongs to the current point.
    std::vector<bool> m_vbObjectiveGradientsCurrent;
    // The range component of each row's tree, -1 for a row without one.
    std::vector<int> m_viConstraintComponent;
    std::vector<int> m_viObjectiveComponent;
    // The tree and the row of each range component.
    std::vector<KsExpressionTree*> m_vComponentTrees;
    std::vector<int> m_viComponentRows;
    // The recording's first part holds the objective rows, its second the
    // constraint rows (range components from m_iConstraintComponentOffset on);
    // each part's flag says its values are swept at the current point.
    bool m_bObjectivePartAtPoint = false;
    bool m_bConstraintPartAtPoint = false;
    int m_iConstraintComponentOffset = 0;
    // Weights of one part's reverse sweeps, 0 between uses.
    std::vector<double> m_vdObjectiveRangeVector;
    std::vector<double> m_vdConstraintRangeVector;
    // The objective (constraint) values stored belong to the current point.
    bool m_bObjectiveValuesCurrent = false;
    bool m_bConstraintValuesCurrent = false;
    // The Jacobian values stored belong to the current point.
    bool m_bJacobianCurrent = false;
};

#endif
