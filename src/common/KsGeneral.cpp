/*
 * Sets up, fills and frees the array records, and transposes compressed sparse matrices. One flag
 * per record decides whether its destructor frees its arrays, so all arrays of a record must be
 * owned or borrowed together. The basis lists and the option enumeration pass their index lists on
 * to the integer vector's setter, after testing the arguments themselves so that a refusal leaves
 * them untouched. The transposition checks its whole input before it allocates a result.
 */
#include "KsGeneral.h"

#include "ErrorClass.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The elements stay uninitialised. A size of 0 gives a non-null pointer that still has to be
// released with delete[].
template <class T>
T* newArray(int size, const char* owner) {
    if (size < 0) throw ErrorClass(std::string("negative array size in ") + owner + " constructor");
    return new T[size];
}

// The element lists IntVector::setIntVector accepts.
bool isElementList(const int* i, int ni) { return ni == 0 || (ni > 0 && i != nullptr); }

}  // namespace

IntVector::IntVector() : m_bOwnsArrays(true), numberOfEl(0), el(nullptr) {}

IntVector::IntVector(int n) : m_bOwnsArrays(true), numberOfEl(n), el(newArray<int>(n, "IntVector")) {}

IntVector::~IntVector() {
    if (m_bOwnsArrays) delete[] el;
}

bool IntVector::setIntVector(const int* i, int ni) {
    if (!isElementList(i, ni)) return false;
    // Copy before releasing, so a failed allocation leaves the old elements in place.
    int* copy = new int[ni];
    std::copy(i, i + ni, copy);
    // The flag still describes the old array here, so this test must come before the flag is set
    // below: borrowed storage is dropped without being freed. Since the copy is already complete,
    // i may point into el itself.
    if (m_bOwnsArrays) delete[] el;
    el = copy;
    numberOfEl = ni;
    m_bOwnsArrays = true;
    return true;
}

DoubleVector::DoubleVector() : m_bOwnsArrays(true), numberOfEl(0), el(nullptr) {}

DoubleVector::DoubleVector(int n)
    : m_bOwnsArrays(true), numberOfEl(n), el(newArray<double>(n, "DoubleVector")) {}

DoubleVector::~DoubleVector() {
    if (m_bOwnsArrays) delete[] el;
}

SparseVector::SparseVector(int number)
    : m_bOwnsArrays(true), number(number), indexes(newArray<int>(number, "SparseVector")), values(nullptr) {
    try {
        values = new double[number];
    } catch (...) {
        // The destructor does not run when a constructor throws, so the first array has to be
        // released here.
        delete[] indexes;
        throw;
    }
}

SparseVector::~SparseVector() {
    if (m_bOwnsArrays) {
        delete[] indexes;
        delete[] values;
    }
}

// With startSize 0 there is no starts array, so the closing entry starts[startSize - 1] does not
// exist in this state.
SparseMatrix::SparseMatrix()
    : m_bOwnsArrays(true), isColumnMajor(true), startSize(0), valueSize(0), starts(nullptr), indexes(nullptr),
      values(nullptr) {}

SparseMatrix::SparseMatrix(bool isColumnMajor, int startSize, int valueSize)
    : m_bOwnsArrays(true), isColumnMajor(isColumnMajor), startSize(startSize), valueSize(valueSize),
      starts(nullptr), indexes(nullptr), values(nullptr) {
    if (startSize < 0 || valueSize < 0) throw ErrorClass("negative array size in SparseMatrix constructor");
    try {
        starts = new int[startSize];
        indexes = new int[valueSize];
        values = new double[valueSize];
    } catch (...) {
        // Pointers not yet assigned are still null from the initialiser list, so deleting them
        // does nothing. values is allocated last and needs no release here.
        delete[] starts;
        delete[] indexes;
        throw;
    }
}

SparseMatrix::~SparseMatrix() {
    if (m_bOwnsArrays) {
        delete[] starts;
        delete[] indexes;
        delete[] values;
    }
}

SparseJacobianMatrix::SparseJacobianMatrix()
    : m_bOwnsArrays(true), startSize(0), valueSize(0), starts(nullptr), conVals(nullptr), indexes(nullptr),
      values(nullptr) {}

SparseJacobianMatrix::~SparseJacobianMatrix() {
    // No constructor allocates these arrays; code that fills them while the flag is true must use
    // new[] for all four.
    if (m_bOwnsArrays) {
        delete[] starts;
        delete[] conVals;
        delete[] indexes;
        delete[] values;
    }
}

SparseHessianMatrix::SparseHessianMatrix()
    : m_bOwnsArrays(true), hessDimension(0), hessRowIdx(nullptr), hessColIdx(nullptr), hessValues(nullptr) {}

SparseHessianMatrix::~SparseHessianMatrix() {
    if (m_bOwnsArrays) {
        delete[] hessRowIdx;
        delete[] hessColIdx;
        delete[] hessValues;
    }
}

QuadraticTerms::QuadraticTerms()
    : rowIndexes(nullptr), varOneIndexes(nullptr), varTwoIndexes(nullptr), coefficients(nullptr) {}

QuadraticTerms::~QuadraticTerms() {
    delete[] rowIndexes;
    delete[] varOneIndexes;
    delete[] varTwoIndexes;
    delete[] coefficients;
}

BasisStatus::BasisStatus()
    : basic(nullptr), atLower(nullptr), atUpper(nullptr), isFree(nullptr), superbasic(nullptr), unknown(nullptr) {}

// These are single objects, hence delete without brackets; each list then frees its elements
// according to its own flag.
BasisStatus::~BasisStatus() {
    delete basic;
    delete atLower;
    delete atUpper;
    delete isFree;
    delete superbasic;
    delete unknown;
}

bool BasisStatus::setIntVector(int status, const int* i, int ni) {
    IntVector** lists[] = {&basic, &atLower, &atUpper, &isFree, &superbasic, &unknown};
    if (status < 1 || status > 6)
        throw ErrorClass("Unknown basis status encountered in BasisStatus::setIntVector");
    // Tested before the list is created, so refused arguments do not turn a null list into an
    // empty one.
    if (!isElementList(i, ni)) return false;
    // A reference to the member pointer, so the assignment below stores the new list in the
    // object. Status 3 selects lists[2], which is atUpper.
    IntVector*& list = *lists[status - 1];
    if (list == nullptr) list = new IntVector();
    return list->setIntVector(i, ni);
}

bool DocumentHeader::setHeader(std::string name, std::string source, std::string description,
                               std::string fileCreator, std::string licence) {
    this->name = std::move(name);
    this->source = std::move(source);
    this->description = std::move(description);
    this->fileCreator = std::move(fileCreator);
    this->licence = std::move(licence);
    return true;
}

bool OtherOptionEnumeration::setOtherOptionEnumeration(std::string value, std::string description, const int* i,
                                                       int ni) {
    // After this test setIntVector cannot refuse the arguments, so the texts and the indexes
    // change together.
    if (!isElementList(i, ni)) return false;
    this->value = std::move(value);
    this->description = std::move(description);
    return setIntVector(i, ni);
}

// A counting sort by minor index. With start {0,2,3}, index {0,1,1} and dimension 2, the counts
// {0,1,1} sum to... starts {0,1,3}, and the new indexes are {0,0,1}. Entries with the same
// position are kept side by side, not added up.
SparseMatrix* transposeSparseMatrix(bool isColumnMajor, int startSize, int valueSize, const int* start,
                                    const int* index, const double* value, int dimension) {
    // INT_MAX is refused because dimension + 1 would overflow.
    if (start == nullptr || index == nullptr || value == nullptr || startSize <= 1 || dimension < 0 ||
        dimension == INT_MAX)
        return nullptr;
    const int majorCount = startSize - 1;
    // A broken start or index array would make the counting sort write out of bounds.
    if (start[0] != 0 || start[majorCount] != valueSize) return nullptr;
    for (int k = 0; k < majorCount; ++k)
        if (start[k + 1] < start[k]) return nullptr;
    for (int j = 0; j < valueSize; ++j)
        if (index[j] < 0 || index[j] >= dimension) return nullptr;

    SparseMatrix* result = new SparseMatrix(!isColumnMajor, dimension + 1, valueSize);
    int* starts = result->starts;
    std::fill(starts, starts + dimension + 1, 0);
    // Counting one slot higher makes the running sum below yield first positions instead of end
    // positions.
    for (int j = 0; j < valueSize; ++j) ++starts[index[j] + 1];
    for (int r = 1; r <= dimension; ++r) starts[r] += starts[r - 1];
    // starts[r] is now the next free position of new major vector r; filling in
    // increasing old major order keeps each new vector sorted by old major index.
    for (int k = 0; k < majorCount; ++k) {
        for (int j = start[k]; j < start[k + 1]; ++j) {
            const int p = starts[index[j]]++;
            result->indexes[p] = k;
            result->values[p] = value[j];
        }
    }
    // Filling moved each start to the end of its vector, which is where the next one begins.
    // Shifting by one restores them, from the top down so that no entry is overwritten before it
    // is read.
    for (int r = dimension; r >= 1; --r) starts[r] = starts[r - 1];
    starts[0] = 0;
    return result;
}
