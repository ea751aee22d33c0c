#ifndef KS_BENCH_LARGELINEARMODEL_H
#define KS_BENCH_LARGELINEARMODEL_H

#include <string>
#include <vector>

// The large linear model the benchmarks share: 1,000,000 nonzeros in 100,000
// columns and 50,000 rows, the same every time, written as KsiL or as MPS.
namespace LargeLinearModel {

constexpr int kColumns = 100000;
constexpr int kRows = 50000;
constexpr int kNonzeros = 1000000;

// Column-ordered: min cost'x, rows <= rowUpper, 0 <= x <= upper.
struct Model {
    std::vector<int> starts;
    std::vector<int> rows;
    std::vector<double> values;
    std::vector<double> cost;
    std::vector<double> upper;
    std::vector<double> rowUpper;
};

Model makeModel();

// The model as a KsiL document: its coefficients as <el> values, or as Base64 blocks.
std::string writeKsiL(const Model& model, bool base64);

// The model as a fixed-format MPS file.
std::string writeMps(const Model& model);

}  // namespace LargeLinearModel

#endif
