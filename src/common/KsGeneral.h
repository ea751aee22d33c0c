#ifndef KS_KSGENERAL_H
#define KS_KSGENERAL_H

#include <string>

// Plain records shared by the instance, option and result models and the solver
// adapters. Arrays are allocated with new[] and freed with delete[] by the record
// only while m_bOwnsArrays is true; a record that points into another object's
// storage clears the flag. Records holding arrays cannot be copied: a copy would
// free the same arrays twice.

// An integer array as carried by <el> lists and Base64 blocks.
class IntVector {
public:
    IntVector();
    // n elements with undefined contents; throws ErrorClass when n is negative.
    explicit IntVector(int n);
    ~IntVector();
    IntVector(const IntVector&) = delete;
    IntVector& operator=(const IntVector&) = delete;

    // Replaces the elements by a copy of i[0..ni-1]; the copy is always owned.
    // Returns false, changing nothing, when ni is negative or i is null with ni > 0.
    bool setIntVector(const int* i, int ni);

    bool m_bOwnsArrays;
    int numberOfEl;
    int* el;
};

// A real array (the values of the linear constraint coefficients).
class DoubleVector {
public:
    DoubleVector();
    // n elements with undefined contents; throws ErrorClass when n is negative.
    explicit DoubleVector(int n);
    ~DoubleVector();
    DoubleVector(const DoubleVector&) = delete;
    DoubleVector& operator=(const DoubleVector&) = delete;

    bool m_bOwnsArrays;
    int numberOfEl;
    double* el;
};

// Index/value pairs (the objective coefficients of the instance).
class SparseVector {
public:
    // Allocates both arrays with number entries; throws ErrorClass when number is negative.
    explicit SparseVector(int number);
    ~SparseVector();
    SparseVector(const SparseVector&) = delete;
    SparseVector& operator=(const SparseVector&) = delete;

    bool m_bOwnsArrays;
    int number;
    int* indexes;
    double* values;
};

// A compressed sparse matrix stored by columns (isColumnMajor) or by rows.
// starts[k] is the first position of major vector k; starts[startSize-1] == valueSize.
class SparseMatrix {
public:
    SparseMatrix();
    // Allocates starts[startSize], indexes[valueSize] and values[valueSize];
    // throws ErrorClass when a size is negative.
    SparseMatrix(bool isColumnMajor, int startSize, int valueSize);
    ~SparseMatrix();
    SparseMatrix(const SparseMatrix&) = delete;
    SparseMatrix& operator=(const SparseMatrix&) = delete;

    bool m_bOwnsArrays;
    bool isColumnMajor;
    int startSize;
    int valueSize;
    int* starts;
    int* indexes;
    double* values;
};

// Sparsity pattern and values of the constraint Jacobian, row by row.
class SparseJacobianMatrix {
public:
    SparseJacobianMatrix();
    ~SparseJacobianMatrix();
    SparseJacobianMatrix(const SparseJacobianMatrix&) = delete;
    SparseJacobianMatrix& operator=(const SparseJacobianMatrix&) = delete;

    bool m_bOwnsArrays;
    int startSize;
    int valueSize;
    int* starts;
    // For each row, how many of its leading entries have constant (linear) values.
    int* conVals;
    int* indexes;
    double* values;
};

// Sparsity pattern and values of the Hessian of the Lagrangian, in coordinate form.
class SparseHessianMatrix {
public:
    SparseHessianMatrix();
    ~SparseHessianMatrix();
    SparseHessianMatrix(const SparseHessianMatrix&) = delete;
    SparseHessianMatrix& operator=(const SparseHessianMatrix&) = delete;

    bool m_bOwnsArrays;
    int hessDimension;
    int* hessRowIdx;
    int* hessColIdx;
    double* hessValues;
};

// The quadratic terms of an instance as four parallel arrays, always owned.
class QuadraticTerms {
public:
    QuadraticTerms();
    ~QuadraticTerms();
    QuadraticTerms(const QuadraticTerms&) = delete;
    QuadraticTerms& operator=(const QuadraticTerms&) = delete;

    // Row of each term, negative for objectives.
    int* rowIndexes;
    int* varOneIndexes;
    int* varTwoIndexes;
    double* coefficients;
};

// Indexes grouped by basis status; a list stays null until something is stored in it.
class BasisStatus {
public:
    BasisStatus();
    ~BasisStatus();
    BasisStatus(const BasisStatus&) = delete;
    BasisStatus& operator=(const BasisStatus&) = delete;

    // Replaces the list of the status code (1 basic, 2 atLower, 3 atUpper, 4 isFree,
    // 5 superbasic, 6 unknown) by a copy of i[0..ni-1], creating it when absent.
    // Throws ErrorClass for any other status; returns false, changing nothing, for
    // the arguments IntVector::setIntVector refuses.
    bool setIntVector(int status, const int* i, int ni);

    IntVector* basic;
    IntVector* atLower;
    IntVector* atUpper;
    IntVector* isFree;
    IntVector* superbasic;
    IntVector* unknown;
};

// The general header of instance, option and result documents.
class DocumentHeader {
public:
    bool setHeader(std::string name, std::string source, std::string description,
                   std::string fileCreator, std::string licence);

    std::string name;
    std::string source;
    std::string description;
    std::string fileCreator;
    std::string licence;
};

// One <enumeration> of an <other> option or result: the indexes taking one value.
class OtherOptionEnumeration : public IntVector {
public:
    // Returns false, changing nothing, for the arguments IntVector::setIntVector refuses.
    bool setOtherOptionEnumeration(std::string value, std::string description, const int* i, int ni);

    std::string value;
    std::string description;
};

class StorageAmount {
public:
    std::string unit = "byte";
    std::string description;
    double value = 0;
};

class CPUSpeed {
public:
    std::string unit = "hertz";
    std::string description;
    double value = 0;
};

class CPUNumber {
public:
    std::string description;
    int value = 0;
};

class TimeSpan {
public:
    std::string unit = "second";
    double value = 0;
};

// The matrix stored the other way round: a new owning SparseMatrix with
// isColumnMajor inverted and dimension + 1 starts, owned by the caller.
// isColumnMajor describes the input; dimension is its number of minor vectors.
// Returns null when an array is null, startSize is 1 or less, or the arrays are
// inconsistent (starts not running from 0 to valueSize in order, an index
// outside 0..dimension-1).
SparseMatrix* transposeSparseMatrix(bool isColumnMajor, int startSize, int valueSize, const int* start,
                                    const int* index, const double* value, int dimension);

#endif
