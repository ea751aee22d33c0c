#ifndef KS_SOLVERS_LP_KSLPSOLVERINTERFACE_H
#define KS_SOLVERS_LP_KSLPSOLVERINTERFACE_H

#include "CoinPackedMatrix.hpp"
#include "OsiSolverInterface.hpp"

#include <string>
#include <vector>

// The Osi view of an LP solver library that has no Osi interface of its own.
// This class keeps the model (column-ordered matrix, bounds, objective,
// sense, integrality marks) and the last solution, and answers every model
// query and change Osi asks for; a derived class only solves the model it
// holds and reports the outcome through setSolution. Integer programming,
// rays and warm starts other than an empty one are refused with a CoinError,
// as Osi allows for solvers that lack them.
class KsLpSolverInterface : public OsiSolverInterface {
public:
    enum class Outcome { notSolved, optimal, primalInfeasible, dualInfeasible, iterationLimit, abandoned };

    explicit KsLpSolverInterface(const char* className);
    KsLpSolverInterface(const KsLpSolverInterface& other);
    KsLpSolverInterface& operator=(const KsLpSolverInterface&) = delete;
    ~KsLpSolverInterface() override;

    // ---- solving ----
    void initialSolve() override;
    void resolve() override;
    void branchAndBound() override;

    bool isAbandoned() const override;
    bool isProvenOptimal() const override;
    bool isProvenPrimalInfeasible() const override;
    bool isProvenDualInfeasible() const override;
    bool isIterationLimitReached() const override;
    // No objective limits are watched.
    bool isPrimalObjectiveLimitReached() const override;
    bool isDualObjectiveLimitReached() const override;
    Outcome outcome() const { return m_outcome; }

    CoinWarmStart* getEmptyWarmStart() const override;
    CoinWarmStart* getWarmStart() const override;
    bool setWarmStart(const CoinWarmStart* warmstart) override;

    // ---- the model ----
    int getNumCols() const override;
    int getNumRows() const override;
    CoinBigIndex getNumElements() const override;
    const double* getColLower() const override;
    const double* getColUpper() const override;
    const char* getRowSense() const override;
    const double* getRightHandSide() const override;
    const double* getRowRange() const override;
    const double* getRowLower() const override;
    const double* getRowUpper() const override;
    const double* getObjCoefficients() const override;
    double getObjSense() const override;
    bool isContinuous(int colIndex) const override;
    const CoinPackedMatrix* getMatrixByRow() const override;
    const CoinPackedMatrix* getMatrixByCol() const override;
    double getInfinity() const override;

    // ---- the solution ----
    const double* getColSolution() const override;
    const double* getRowPrice() const override;
    const double* getReducedCost() const override;
    const double* getRowActivity() const override;
    double getObjValue() const override;
    int getIterationCount() const override;
    std::vector<double*> getDualRays(int maxNumRays, bool fullRay = false) const override;
    std::vector<double*> getPrimalRays(int maxNumRays) const override;

    // ---- changing the model ----
    void setObjCoeff(int elementIndex, double elementValue) override;
    void setObjSense(double s) override;
    void setColLower(int elementIndex, double elementValue) override;
    void setColUpper(int elementIndex, double elementValue) override;
    void setRowLower(int elementIndex, double elementValue) override;
    void setRowUpper(int elementIndex, double elementValue) override;
    void setRowType(int index, char sense, double rightHandSide, double range) override;
    void setColSolution(const double* colsol) override;
    void setRowPrice(const double* rowprice) override;
    void setContinuous(int index) override;
    void setInteger(int index) override;

    using OsiSolverInterface::addCol;
    using OsiSolverInterface::addRow;
    void addCol(const CoinPackedVectorBase& vec, const double collb, const double colub, const double obj) override;
    void deleteCols(const int num, const int* colIndices) override;
    void addRow(const CoinPackedVectorBase& vec, const double rowlb, const double rowub) override;
    void addRow(const CoinPackedVectorBase& vec, const char rowsen, const double rowrhs,
                const double rowrng) override;
    void deleteRows(const int num, const int* rowIndices) override;

    void loadProblem(const CoinPackedMatrix& matrix, const double* collb, const double* colub, const double* obj,
                     const double* rowlb, const double* rowub) override;
    void assignProblem(CoinPackedMatrix*& matrix, double*& collb, double*& colub, double*& obj, double*& rowlb,
                       double*& rowub) override;
    void loadProblem(const CoinPackedMatrix& matrix, const double* collb, const double* colub, const double* obj,
                     const char* rowsen, const double* rowrhs, const double* rowrng) override;
    void assignProblem(CoinPackedMatrix*& matrix, double*& collb, double*& colub, double*& obj, char*& rowsen,
                       double*& rowrhs, double*& rowrng) override;
    void loadProblem(const int numcols, const int numrows, const CoinBigIndex* start, const int* index,
                     const double* value, const double* collb, const double* colub, const double* obj,
                     const double* rowlb, const double* rowub) override;
    void loadProblem(const int numcols, const int numrows, const CoinBigIndex* start, const int* index,
                     const double* value, const double* collb, const double* colub, const double* obj,
                     const char* rowsen, const double* rowrhs, const double* rowrng) override;

    using OsiSolverInterface::writeMps;
    void writeMps(const char* filename, const char* extension = "mps", double objSense = 0.0) const override;

protected:
    void applyRowCut(const OsiRowCut& rc) override;
    void applyColCut(const OsiColCut& cc) override;

    // Solves the model held here and reports through setSolution.
    virtual void solveModel() = 0;

    // The outcome of a solve, with the column values and row duals in the
    // model's own sense; reduced costs, row activities and the objective
    // value are computed here from them.
    void setSolution(Outcome outcome, const std::vector<double>& columns, const std::vector<double>& duals,
                     int iterations);
    // Forgets the last solution: every change of the model does.
    void clearSolution();

    [[noreturn]] void refuse(const char* method, const std::string& what) const;
    void checkColumn(int index, const char* method) const;
    void checkRow(int index, const char* method) const;

    const char* m_className;
    CoinPackedMatrix m_matrix;  // column-ordered
    std::vector<double> m_colLower;
    std::vector<double> m_colUpper;
    std::vector<double> m_objective;
    std::vector<double> m_rowLower;
    std::vector<double> m_rowUpper;
    std::vector<char> m_integer;
    double m_objSense = 1.0;

private:
    void resizeSolution();
    void fillRowForms() const;

    Outcome m_outcome = Outcome::notSolved;
    int m_iterations = 0;
    std::vector<double> m_colSolution;
    std::vector<double> m_rowPrice;
    std::vector<double> m_reducedCost;
    std::vector<double> m_rowActivity;
    double m_objValue = 0.0;

    mutable bool m_rowFormsValid = false;
    mutable std::vector<char> m_rowSense;
    mutable std::vector<double> m_rowRhs;
    mutable std::vector<double> m_rowRange;
    mutable CoinPackedMatrix* m_matrixByRow = nullptr;
};

#endif
