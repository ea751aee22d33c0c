/*
 * Holds a linear program in memory for Osi back-ends that take the whole model at each solve. A
 * derived class supplies solveModel(), which reads the held model and reports through
 * setSolution(); that call derives row activity, reduced costs and the objective value. Changes to
 * costs, bounds, rows or columns end in clearSolution(), which forgets the outcome and drops the
 * row-wise matrix and row forms built on demand. Pointers handed out by the getters are therefore
 * good only until the next change or solve. The bound vectors define the numbers of rows and
 * columns, so they must grow and shrink together with the matrix.
 */
#include "KsLpSolverInterface.h"

#include "CoinError.hpp"
#include "CoinFinite.hpp"
#include "CoinMpsIO.hpp"
#include "CoinPackedVector.hpp"
#include "CoinWarmStartBasis.hpp"
#include "OsiColCut.hpp"
#include "OsiRowCut.hpp"

#include <algorithm>
#include <memory>

namespace {

template <typename T>
std::vector<T> valuesOr(const T* values, int count, T fallback) {
    // A null array stands for count copies of the fallback, which is how loadProblem applies Osi's
    // defaults.
    return values != nullptr ? std::vector<T>(values, values + count) : std::vector<T>(static_cast<size_t>(count), fallback);
}

// Deletes the listed entries of a vector (indices in any order, repeats allowed).
template <typename T>
void eraseIndices(std::vector<T>& values, int num, const int* indices) {
    // Marking first makes order and repeats harmless: indices {2, 0, 2} on {10, 20, 30, 40} leave
    // {20, 40}. The indices are not checked here, so callers have to do it before.
    std::vector<char> gone(values.size(), 0);
    for (int k = 0; k < num; ++k) gone[static_cast<size_t>(indices[k])] = 1;
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Survivors move forward in place. kept never passes i, so no entry is overwritten before
        // it is read.
        if (!gone[i]) values[kept++] = values[i];
    }
    values.resize(kept);
}

}  // namespace

KsLpSolverInterface::KsLpSolverInterface(const char* className) : m_className(className) {
    m_matrix.setDimensions(0, 0);
}

// The row-wise matrix is left out because each object deletes its own; a copied pointer would be
// freed twice. A new member that belongs to the model or the solution has to be added to this
// list, or clones lose it.
KsLpSolverInterface::KsLpSolverInterface(const KsLpSolverInterface& other)
    : OsiSolverInterface(other),
      m_className(other.m_className),
      m_matrix(other.m_matrix),
      m_colLower(other.m_colLower),
      m_colUpper(other.m_colUpper),
      m_objective(other.m_objective),
      m_rowLower(other.m_rowLower),
      m_rowUpper(other.m_rowUpper),
      m_integer(other.m_integer),
      m_objSense(other.m_objSense),
      m_outcome(other.m_outcome),
      m_iterations(other.m_iterations),
      m_colSolution(other.m_colSolution),
      m_rowPrice(other.m_rowPrice),
      m_reducedCost(other.m_reducedCost),
      m_rowActivity(other.m_rowActivity),
      m_objValue(other.m_objValue) {}

KsLpSolverInterface::~KsLpSolverInterface() { delete m_matrixByRow; }

// Always throws. Methods with a return type, such as getDualRays, rely on this and have no return
// statement.
void KsLpSolverInterface::refuse(const char* method, const std::string& what) const {
    throw CoinError(what, method, m_className);
}

// Takes the name of the calling method, so that the error names the call the user made and not
// this helper.
void KsLpSolverInterface::checkColumn(int index, const char* method) const {
    if (index < 0 || index >= getNumCols()) refuse(method, "column index out of range");
}

void KsLpSolverInterface::checkRow(int index, const char* method) const {
    if (index < 0 || index >= getNumRows()) refuse(method, "row index out of range");
}

// ---- solving ----

void KsLpSolverInterface::initialSolve() { solveModel(); }

// The same as initialSolve, because no basis is kept from which a later solve could continue.
void KsLpSolverInterface::resolve() { solveModel(); }

void KsLpSolverInterface::branchAndBound() {
    refuse("branchAndBound", "this solver cannot do integer programming");
}

// These queries read one m_outcome, so at most one is true; before a solve, or after a change to
// the model, all are false.
bool KsLpSolverInterface::isAbandoned() const { return m_outcome == Outcome::abandoned; }
bool KsLpSolverInterface::isProvenOptimal() const { return m_outcome == Outcome::optimal; }
bool KsLpSolverInterface::isProvenPrimalInfeasible() const { return m_outcome == Outcome::primalInfeasible; }
bool KsLpSolverInterface::isProvenDualInfeasible() const { return m_outcome == Outcome::dualInfeasible; }
bool KsLpSolverInterface::isIterationLimitReached() const { return m_outcome == Outcome::iterationLimit; }
// No objective limit is handed to the solver, so neither limit can be the reason for stopping.
bool KsLpSolverInterface::isPrimalObjectiveLimitReached() const { return false; }
bool KsLpSolverInterface::isDualObjectiveLimitReached() const { return false; }

CoinWarmStart* KsLpSolverInterface::getEmptyWarmStart() const { return new CoinWarmStartBasis(); }

// The same empty basis as getEmptyWarmStart, which setWarmStart accepts again. The caller owns the
// object.
CoinWarmStart* KsLpSolverInterface::getWarmStart() const { return new CoinWarmStartBasis(); }

// Every solve starts cold; an empty warm start is all there is to accept.
bool KsLpSolverInterface::setWarmStart(const CoinWarmStart* warmstart) {
    const auto* basis = dynamic_cast<const CoinWarmStartBasis*>(warmstart);
    // Null is accepted as "no warm start". A basis with any structural or artificial entries, or
    // another kind of warm start, returns false.
    return warmstart == nullptr || (basis != nullptr && basis->getNumStructural() == 0 && basis->getNumArtificial() == 0);
}

// ---- the model ----

int KsLpSolverInterface::getNumCols() const { return static_cast<int>(m_colLower.size()); }
// Rows are counted by their bounds, not by the matrix, so a row counts only once its bounds have
// been stored.
int KsLpSolverInterface::getNumRows() const { return static_cast<int>(m_rowLower.size()); }
CoinBigIndex KsLpSolverInterface::getNumElements() const { return m_matrix.getNumElements(); }
const double* KsLpSolverInterface::getColLower() const { return m_colLower.data(); }
const double* KsLpSolverInterface::getColUpper() const { return m_colUpper.data(); }
const double* KsLpSolverInterface::getRowLower() const { return m_rowLower.data(); }
const double* KsLpSolverInterface::getRowUpper() const { return m_rowUpper.data(); }
const double* KsLpSolverInterface::getObjCoefficients() const { return m_objective.data(); }
double KsLpSolverInterface::getObjSense() const { return m_objSense; }
double KsLpSolverInterface::getInfinity() const { return COIN_DBL_MAX; }

bool KsLpSolverInterface::isContinuous(int colIndex) const {
    checkColumn(colIndex, "isContinuous");
    return m_integer[static_cast<size_t>(colIndex)] == 0;
}

// Fills the sense, right-hand side and range arrays together on first request; they stay valid
// until clearSolution() resets the flag. A row with bounds [2, 8] becomes sense 'R' with
// right-hand side 8 and range 6.
void KsLpSolverInterface::fillRowForms() const {
    if (m_rowFormsValid) return;
    const size_t m = m_rowLower.size();
    m_rowSense.resize(m);
    m_rowRhs.resize(m);
    m_rowRange.resize(m);
    for (size_t i = 0; i < m; ++i) {
        convertBoundToSense(m_rowLower[i], m_rowUpper[i], m_rowSense[i], m_rowRhs[i], m_rowRange[i]);
    }
    m_rowFormsValid = true;
}

const char* KsLpSolverInterface::getRowSense() const {
    fillRowForms();
    return m_rowSense.data();
}

const double* KsLpSolverInterface::getRightHandSide() const {
    fillRowForms();
    return m_rowRhs.data();
}

const double* KsLpSolverInterface::getRowRange() const {
    fillRowForms();
    return m_rowRange.data();
}

const CoinPackedMatrix* KsLpSolverInterface::getMatrixByCol() const { return &m_matrix; }

// The row-wise copy is made on first request and then reused. This object owns it, so callers must
// not delete it.
const CoinPackedMatrix* KsLpSolverInterface::getMatrixByRow() const {
    if (m_matrixByRow == nullptr) {
        m_matrixByRow = new CoinPackedMatrix();
        m_matrixByRow->reverseOrderedCopyOf(m_matrix);
    }
    return m_matrixByRow;
}

// ---- the solution ----

const double* KsLpSolverInterface::getColSolution() const { return m_colSolution.data(); }
// Like getColSolution, this gives zeros or starting values before a solve. A non-null pointer is
// no sign of a solution; the status queries tell that.
const double* KsLpSolverInterface::getRowPrice() const { return m_rowPrice.data(); }
const double* KsLpSolverInterface::getReducedCost() const { return m_reducedCost.data(); }
const double* KsLpSolverInterface::getRowActivity() const { return m_rowActivity.data(); }
double KsLpSolverInterface::getObjValue() const { return m_objValue; }
int KsLpSolverInterface::getIterationCount() const { return m_iterations; }

std::vector<double*> KsLpSolverInterface::getDualRays(int, bool) const {
    refuse("getDualRays", "this solver gives no rays");
}

std::vector<double*> KsLpSolverInterface::getPrimalRays(int) const {
    refuse("getPrimalRays", "this solver gives no rays");
}

void KsLpSolverInterface::resizeSolution() {
    const size_t n = m_colLower.size();
    const size_t m = m_rowLower.size();
    // A starting point keeps its values within the bounds.
    m_colSolution.resize(n, 0.0);
    // New columns start at 0 and are then moved inside their bounds: 0 with bounds [2, 5] becomes
    // 2. If the bounds cross, the upper one wins, as it is applied last.
    for (size_t j = 0; j < n; ++j) {
        m_colSolution[j] = std::min(std::max(m_colSolution[j], m_colLower[j]), m_colUpper[j]);
    }
    m_rowPrice.assign(m, 0.0);
    // With all row prices at 0, c - A'y is just c.
    m_reducedCost.assign(m_objective.begin(), m_objective.end());
    m_rowActivity.assign(m, 0.0);
    // Without rows or columns there is nothing to multiply, and the activities stay at 0.
    if (n > 0 && m > 0) m_matrix.times(m_colSolution.data(), m_rowActivity.data());
}

// Has to be called after the members are changed, because resizeSolution() works from the new
// sizes, bounds and costs.
void KsLpSolverInterface::clearSolution() {
    m_outcome = Outcome::notSolved;
    m_iterations = 0;
    m_objValue = 0.0;
    m_rowFormsValid = false;
    delete m_matrixByRow;
    m_matrixByRow = nullptr;
    resizeSolution();
}

// The model is unchanged here, so the row-wise matrix and the row forms are kept. Vectors that are
// too short are padded with zeros, which lets a solver pass empty ones when it has no point or no
// duals.
void KsLpSolverInterface::setSolution(Outcome outcome, const std::vector<double>& columns,
                                      const std::vector<double>& duals, int iterations) {
    const size_t n = m_colLower.size();
    const size_t m = m_rowLower.size();
    m_outcome = outcome;
    m_iterations = iterations;
    m_colSolution = columns;
    m_colSolution.resize(n, 0.0);
    m_rowPrice = duals;
    m_rowPrice.resize(m, 0.0);
    m_rowActivity.assign(m, 0.0);
    m_reducedCost = m_objective;
    if (n > 0 && m > 0) {
        m_matrix.times(m_colSolution.data(), m_rowActivity.data());
        // d = c - A'y, in the sense of the model as held.
        std::vector<double> priced(n, 0.0);
        // Gives A'y, one sum per column. A column with cost 5, entries 2 and 1 and row prices 1
        // and 2 has the reduced cost 5 - (2 + 2) = 1.
        m_matrix.transposeTimes(m_rowPrice.data(), priced.data());
        for (size_t j = 0; j < n; ++j) m_reducedCost[j] -= priced[j];
    }
    double offset = 0.0;
    getDblParam(OsiObjOffset, offset);
    // Osi subtracts the offset: with c'x = 25 and an offset of -10 the value is 35. The sense
    // plays no part, so a maximisation reports its value with its natural sign.
    double value = -offset;
    for (size_t j = 0; j < n; ++j) value += m_objective[j] * m_colSolution[j];
    m_objValue = value;
}

// ---- changing the model ----

void KsLpSolverInterface::setObjCoeff(int elementIndex, double elementValue) {
    // As in the setters below, the index is checked before anything is written, so a refused call
    // leaves model and solution as they were.
    checkColumn(elementIndex, "setObjCoeff");
    m_objective[static_cast<size_t>(elementIndex)] = elementValue;
    clearSolution();
}

void KsLpSolverInterface::setObjSense(double s) {
    // Only the sign counts: any negative value means maximise, while zero and positive values mean
    // minimise.
    m_objSense = s < 0 ? -1.0 : 1.0;
    clearSolution();
}

void KsLpSolverInterface::setColLower(int elementIndex, double elementValue) {
    checkColumn(elementIndex, "setColLower");
    // Bounds may cross here without an error; it is left to the solver to report the model as
    // infeasible.
    m_colLower[static_cast<size_t>(elementIndex)] = elementValue;
    clearSolution();
}

void KsLpSolverInterface::setColUpper(int elementIndex, double elementValue) {
    checkColumn(elementIndex, "setColUpper");
    m_colUpper[static_cast<size_t>(elementIndex)] = elementValue;
    clearSolution();
}

void KsLpSolverInterface::setRowLower(int elementIndex, double elementValue) {
    checkRow(elementIndex, "setRowLower");
    m_rowLower[static_cast<size_t>(elementIndex)] = elementValue;
    clearSolution();
}

void KsLpSolverInterface::setRowUpper(int elementIndex, double elementValue) {
    checkRow(elementIndex, "setRowUpper");
    m_rowUpper[static_cast<size_t>(elementIndex)] = elementValue;
    clearSolution();
}

void KsLpSolverInterface::setRowType(int index, char sense, double rightHandSide, double range) {
    checkRow(index, "setRowType");
    // The bounds are written in place through references. Sense 'R' with right-hand side 8 and
    // range 6 gives the row [2, 8].
    convertSenseToBound(sense, rightHandSide, range, m_rowLower[static_cast<size_t>(index)],
                        m_rowUpper[static_cast<size_t>(index)]);
    clearSolution();
}

void KsLpSolverInterface::setColSolution(const double* colsol) {
    if (colsol == nullptr) refuse("setColSolution", "no values given");
    // Reads one value per column. The values are not moved inside the bounds, and outcome, reduced
    // costs and objective value stay as they were; only the row activity follows the new point.
    m_colSolution.assign(colsol, colsol + getNumCols());
    m_rowActivity.assign(m_rowLower.size(), 0.0);
    if (getNumCols() > 0 && getNumRows() > 0) m_matrix.times(m_colSolution.data(), m_rowActivity.data());
}

void KsLpSolverInterface::setRowPrice(const double* rowprice) {
    if (rowprice == nullptr) refuse("setRowPrice", "no values given");
    m_rowPrice.assign(rowprice, rowprice + getNumRows());
}

void KsLpSolverInterface::setContinuous(int index) {
    checkColumn(index, "setContinuous");
    // The solution is kept, as the integer marks do not enter the continuous problem that is
    // solved.
    m_integer[static_cast<size_t>(index)] = 0;
}

void KsLpSolverInterface::setInteger(int index) {
    checkColumn(index, "setInteger");
    m_integer[static_cast<size_t>(index)] = 1;
}

void KsLpSolverInterface::addCol(const CoinPackedVectorBase& vec, const double collb, const double colub,
                                 const double obj) {
    // An entry for a row that does not exist would put the matrix out of step with the row bounds.
    // The rows have to be there before a column refers to them.
    for (int k = 0; k < vec.getNumElements(); ++k) {
        if (vec.getIndices()[k] < 0 || vec.getIndices()[k] >= getNumRows()) refuse("addCol", "row index out of range");
    }
    m_matrix.appendCol(vec);
    m_colLower.push_back(collb);
    m_colUpper.push_back(colub);
    m_objective.push_back(obj);
    // Added columns are continuous until setInteger is called for them.
    m_integer.push_back(0);
    m_colSolution.push_back(0.0);
    clearSolution();
}

void KsLpSolverInterface::deleteCols(const int num, const int* colIndices) {
    // All indices are checked before the first deletion, so a bad one leaves the model whole.
    for (int k = 0; k < num; ++k) checkColumn(colIndices[k], "deleteCols");
    m_matrix.deleteCols(num, colIndices);
    eraseIndices(m_colLower, num, colIndices);
    eraseIndices(m_colUpper, num, colIndices);
    eraseIndices(m_objective, num, colIndices);
    eraseIndices(m_integer, num, colIndices);
    // Erased by index like the rest, so that each surviving column keeps its own value. Resizing
    // alone would cut off the last ones instead.
    eraseIndices(m_colSolution, num, colIndices);
    clearSolution();
}

void KsLpSolverInterface::addRow(const CoinPackedVectorBase& vec, const double rowlb, const double rowub) {
    // The counterpart of the check in addCol: columns have to exist before a row refers to them.
    for (int k = 0; k < vec.getNumElements(); ++k) {
        if (vec.getIndices()[k] < 0 || vec.getIndices()[k] >= getNumCols()) refuse("addRow", "column index out of range");
    }
    m_matrix.appendRow(vec);
    m_rowLower.push_back(rowlb);
    m_rowUpper.push_back(rowub);
    // Row prices and activities need no entry of their own here, since clearSolution() sizes them
    // anew from the row bounds.
    clearSolution();
}

void KsLpSolverInterface::addRow(const CoinPackedVectorBase& vec, const char rowsen, const double rowrhs,
                                 const double rowrng) {
    double lower = 0.0;
    double upper = 0.0;
    // The sense form is turned into bounds, the only form stored, and the other addRow does the
    // checking.
    convertSenseToBound(rowsen, rowrhs, rowrng, lower, upper);
    addRow(vec, lower, upper);
}

void KsLpSolverInterface::deleteRows(const int num, const int* rowIndices) {
    for (int k = 0; k < num; ++k) checkRow(rowIndices[k], "deleteRows");
    m_matrix.deleteRows(num, rowIndices);
    eraseIndices(m_rowLower, num, rowIndices);
    eraseIndices(m_rowUpper, num, rowIndices);
    // The row prices are not erased by index, because clearSolution() sets all of them back to 0.
    clearSolution();
}

void KsLpSolverInterface::loadProblem(const CoinPackedMatrix& matrix, const double* collb, const double* colub,
                                      const double* obj, const double* rowlb, const double* rowub) {
    // The held matrix is kept column-ordered, since a solver such as the DyLP one walks it column
    // by column; a row-ordered one is turned round while it is copied.
    if (matrix.isColOrdered()) {
        m_matrix = matrix;
    } else {
        m_matrix.reverseOrderedCopyOf(matrix);
    }
    // Osi's meaning of a null array: columns in [0, inf), no objective, free rows.
    const int n = m_matrix.getNumCols();
    const int m = m_matrix.getNumRows();
    m_colLower = valuesOr(collb, n, 0.0);
    m_colUpper = valuesOr(colub, n, COIN_DBL_MAX);
    m_objective = valuesOr(obj, n, 0.0);
    m_rowLower = valuesOr(rowlb, m, -COIN_DBL_MAX);
    m_rowUpper = valuesOr(rowub, m, COIN_DBL_MAX);
    // Loading forgets earlier integer marks, so setInteger has to be called after it.
    m_integer.assign(static_cast<size_t>(n), 0);
    // Zeroed so that values from the previous model do not become the starting point.
    // clearSolution() then moves them inside the new bounds.
    m_colSolution.assign(static_cast<size_t>(n), 0.0);
    clearSolution();
}

// Takes over the caller's memory: the data are copied, then freed and the caller's pointers set to
// null. The arrays must come from new[] and the matrix from new. The arrays may be null, the
// matrix may not. If loading throws, nothing has been freed and the caller still owns it all.
void KsLpSolverInterface::assignProblem(CoinPackedMatrix*& matrix, double*& collb, double*& colub, double*& obj,
                                        double*& rowlb, double*& rowub) {
    loadProblem(*matrix, collb, colub, obj, rowlb, rowub);
    delete matrix;
    delete[] collb;
    delete[] colub;
    delete[] obj;
    delete[] rowlb;
    delete[] rowub;
    matrix = nullptr;
    collb = colub = obj = rowlb = rowub = nullptr;
}

void KsLpSolverInterface::loadProblem(const CoinPackedMatrix& matrix, const double* collb, const double* colub,
                                      const double* obj, const char* rowsen, const double* rowrhs,
                                      const double* rowrng) {
    const int m = matrix.isColOrdered() ? matrix.getNumRows() : matrix.getNumCols();
    std::vector<double> lower(static_cast<size_t>(m));
    std::vector<double> upper(static_cast<size_t>(m));
    // Osi's meaning of null arrays here: rows "G" with right-hand side 0.
    for (int i = 0; i < m; ++i) {
        // Each null array has its own default, so a caller may give right-hand sides alone and get
        // "G" rows: a right-hand side of 4 means at least 4.
        convertSenseToBound(rowsen != nullptr ? rowsen[i] : 'G', rowrhs != nullptr ? rowrhs[i] : 0.0,
                            rowrng != nullptr ? rowrng[i] : 0.0, lower[static_cast<size_t>(i)],
                            upper[static_cast<size_t>(i)]);
    }
    loadProblem(matrix, collb, colub, obj, lower.data(), upper.data());
}

void KsLpSolverInterface::assignProblem(CoinPackedMatrix*& matrix, double*& collb, double*& colub, double*& obj,
                                        char*& rowsen, double*& rowrhs, double*& rowrng) {
    // The copy has to be complete before the deletes below, as the arguments are read until then.
    loadProblem(*matrix, collb, colub, obj, rowsen, rowrhs, rowrng);
    delete matrix;
    delete[] collb;
    delete[] colub;
    delete[] obj;
    delete[] rowsen;
    delete[] rowrhs;
    delete[] rowrng;
    matrix = nullptr;
    collb = colub = obj = rowrhs = rowrng = nullptr;
    rowsen = nullptr;
}

void KsLpSolverInterface::loadProblem(const int numcols, const int numrows, const CoinBigIndex* start,
                                      const int* index, const double* value, const double* collb,
                                      const double* colub, const double* obj, const double* rowlb,
                                      const double* rowub) {
    // start is needed even for zero columns, because its last entry gives the number of elements.
    if (numcols < 0 || numrows < 0 || start == nullptr) refuse("loadProblem", "no matrix given");
    // Without a length array the lengths follow from the starts: {0, 2, 3} means two columns with
    // 2 and 1 entries, three elements in all.
    const CoinPackedMatrix matrix(true, numrows, numcols, start[numcols], value, index, start, nullptr);
    loadProblem(matrix, collb, colub, obj, rowlb, rowub);
}

void KsLpSolverInterface::loadProblem(const int numcols, const int numrows, const CoinBigIndex* start,
                                      const int* index, const double* value, const double* collb,
                                      const double* colub, const double* obj, const char* rowsen,
                                      const double* rowrhs, const double* rowrng) {
    if (numcols < 0 || numrows < 0 || start == nullptr) refuse("loadProblem", "no matrix given");
    const CoinPackedMatrix matrix(true, numrows, numcols, start[numcols], value, index, start, nullptr);
    // The temporary matrix is copied by the call, so it may go when this method returns.
    loadProblem(matrix, collb, colub, obj, rowsen, rowrhs, rowrng);
}

void KsLpSolverInterface::writeMps(const char* filename, const char* extension, double objSense) const {
    std::string name = filename != nullptr ? filename : "";
    // The dot is added here, so the extension is given without one; a null or empty extension
    // leaves the name as it is.
    if (extension != nullptr && extension[0] != '\0') name += std::string(".") + extension;
    CoinMpsIO writer;
    writer.setInfinity(getInfinity());
    // 0 means that the caller states no sense, and the model's own is used.
    const double sense = objSense != 0.0 ? objSense : m_objSense;
    std::vector<double> objective = m_objective;
    // MPS files hold a minimisation.
    if (sense < 0) {
        // Maximising 3x is written as minimising -3x. Only the local copy changes, so the held
        // model keeps its costs.
        for (double& c : objective) c = -c;
    }
    writer.setMpsData(m_matrix, getInfinity(), m_colLower.data(), m_colUpper.data(), objective.data(),
                      m_integer.empty() ? nullptr : m_integer.data(), m_rowLower.data(), m_rowUpper.data(),
                      static_cast<const char* const*>(nullptr), static_cast<const char* const*>(nullptr));
    // A non-zero return means failure and is raised as a CoinError, so callers need not check a
    // result.
    if (writer.writeMps(name.c_str()) != 0) refuse("writeMps", "the MPS file could not be written");
}

// The cut becomes an ordinary row at the end of the model, and addRow checks its column indices.
void KsLpSolverInterface::applyRowCut(const OsiRowCut& rc) { addRow(rc.row(), rc.lb(), rc.ub()); }

void KsLpSolverInterface::applyColCut(const OsiColCut& cc) {
    const CoinPackedVector& lower = cc.lbs();
    for (int k = 0; k < lower.getNumElements(); ++k) {
        const int j = lower.getIndices()[k];
        checkColumn(j, "applyColCut");
        // A cut may only tighten: with a lower bound of 2, a cut at 1 changes nothing and a cut at
        // 3 raises it to 3. Upper bounds take the smaller value in the same way.
        m_colLower[static_cast<size_t>(j)] = std::max(m_colLower[static_cast<size_t>(j)], lower.getElements()[k]);
    }
    const CoinPackedVector& upper = cc.ubs();
    for (int k = 0; k < upper.getNumElements(); ++k) {
        const int j = upper.getIndices()[k];
        checkColumn(j, "applyColCut");
        m_colUpper[static_cast<size_t>(j)] = std::min(m_colUpper[static_cast<size_t>(j)], upper.getElements()[k]);
    }
    // Called once after both loops, so that the starting point is fitted to the final bounds.
    clearSolution();
}
