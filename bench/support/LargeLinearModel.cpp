/*
 * Generates a random but repeatable sparse linear model and writes it as KsiL or fixed-format MPS
 * text. makeModel fills the column-ordered arrays, and both writers walk them and format numbers
 * through the same function, so the two texts carry the same values. The writers loop to kColumns
 * and kRows, not to the vectors' sizes, so a model passed to them must have these dimensions.
 */
#include "LargeLinearModel.h"

#include "KsBase64.h"
#include "KsNumberText.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace LargeLinearModel {

namespace {

// Values with a few decimals, as models usually carry them.
double shortValue(std::mt19937& random, int scale) {
    // With scale 1000 the remainder 0 to 1999 becomes -999 to 1000, which gives -9.99 to 10.00 in
    // steps of 0.01. The unsigned arithmetic wraps below zero, and the cast to int brings the
    // negative number back.
    return static_cast<int>(random() % (2 * scale) + 1 - scale) / 100.0;
}

std::string number(double x) { return doubleToString(x); }

// Encodes the array's bytes as they lie in memory, so the result follows the machine's byte order.
// The length is passed on as an int; the largest array here is 8,000,000 bytes.
std::string base64Of(const void* data, std::size_t bytes) {
    return encodeBase64(static_cast<const unsigned char*>(data), static_cast<int>(bytes));
}

// One line of fixed-format MPS: the fields start in columns 2, 5, 15 and 25.
std::string mpsLine(const char* code, const std::string& name, const std::string& row, double value) {
    // The widths are minimums, so a longer name would shift the later fields; the longest here,
    // such as x99999, has six characters.
    char line[80];
    std::snprintf(line, sizeof line, " %-2s %-8s  %-8s  %-12s\n", code, name.c_str(), row.c_str(),
                  number(value).c_str());
    return line;
}

}  // namespace

Model makeModel() {
    // The seed is fixed and the C++ standard defines the generator's sequence. The draws are used
    // directly, not through the library's distributions, whose results may differ between
    // implementations. Adding or reordering a draw changes the model from there on.
    std::mt19937 random(20240601);
    Model model;
    // Between 5 and 15 entries a column, 1,000,000 in all.
    std::vector<int> counts(kColumns, kNonzeros / kColumns);
    // Neighbouring columns trade 0 to 5 entries around the average of 10, so the total stays the
    // same: a shift of 3 gives 13 and 7.
    for (int j = 0; j + 1 < kColumns; j += 2) {
        const int shift = static_cast<int>(random() % 6);
        counts[j] += shift;
        counts[j + 1] -= shift;
    }
    // starts gets one entry more than there are columns: counts of 13 and 7 give 0, 13, 20, and
    // the last entry is the number of nonzeros.
    model.starts.push_back(0);
    std::vector<int> column;
    for (int j = 0; j < kColumns; ++j) {
        column.clear();
        while (static_cast<int>(column.size()) < counts[j]) {
            const int row = static_cast<int>(random() % kRows);
            // A row already drawn is skipped and another is drawn, so a column holds no row twice.
            if (std::find(column.begin(), column.end(), row) == column.end()) column.push_back(row);
        }
        // Sorted before the values are drawn, so rows ascend within a column and values are drawn
        // in that order.
        std::sort(column.begin(), column.end());
        for (int row : column) {
            model.rows.push_back(row);
            double v = shortValue(random, 1000);
            // A zero would make the number of true nonzeros fall short of kNonzeros.
            if (v == 0) v = 1;
            model.values.push_back(v);
        }
        model.starts.push_back(static_cast<int>(model.rows.size()));
        model.cost.push_back(shortValue(random, 500));
        model.upper.push_back(static_cast<double>(random() % 100 + 1));
    }
    // Row bounds run from 10 to 1009. As they are positive, x = 0 satisfies the rows, and the
    // finite column bounds keep the objective bounded.
    for (int i = 0; i < kRows; ++i) model.rowUpper.push_back(static_cast<double>(random() % 1000 + 10));
    return model;
}

std::string writeKsiL(const Model& model, bool base64) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksil>\n<instanceHeader><name>bench</name>"
        "</instanceHeader>\n<instanceData>\n";
    text += "<variables numberOfVariables=\"" + std::to_string(kColumns) + "\">\n";
    for (int j = 0; j < kColumns; ++j) {
        text += "<var name=\"x" + std::to_string(j) + "\" ub=\"" + number(model.upper[j]) + "\"/>\n";
    }
    text += "</variables>\n<objectives numberOfObjectives=\"1\">\n<obj maxOrMin=\"min\" numberOfObjCoef=\"" +
            std::to_string(kColumns) + "\">\n";
    for (int j = 0; j < kColumns; ++j) {
        text += "<coef idx=\"" + std::to_string(j) + "\">" + number(model.cost[j]) + "</coef>\n";
    }
    text += "</obj>\n</objectives>\n<constraints numberOfConstraints=\"" + std::to_string(kRows) + "\">\n";
    for (int i = 0; i < kRows; ++i) {
        text += "<con name=\"r" + std::to_string(i) + "\" ub=\"" + number(model.rowUpper[i]) + "\"/>\n";
    }
    text += "</constraints>\n<linearConstraintCoefficients numberOfValues=\"" + std::to_string(kNonzeros) + "\">\n";
    // sizeOf states the bytes of one element, 4 for the int arrays and 8 for the doubles, and must
    // agree with the sizeof used for the block's length.
    if (base64) {
        text += "<start><base64BinaryData sizeOf=\"4\">" +
                base64Of(model.starts.data(), model.starts.size() * sizeof(int)) + "</base64BinaryData></start>\n";
        text += "<rowIdx><base64BinaryData sizeOf=\"4\">" +
                base64Of(model.rows.data(), model.rows.size() * sizeof(int)) + "</base64BinaryData></rowIdx>\n";
        text += "<value><base64BinaryData sizeOf=\"8\">" +
                base64Of(model.values.data(), model.values.size() * sizeof(double)) + "</base64BinaryData></value>\n";
    } else {
        text += "<start>\n";
        for (int s : model.starts) text += "<el>" + std::to_string(s) + "</el>\n";
        text += "</start>\n<rowIdx>\n";
        for (int r : model.rows) text += "<el>" + std::to_string(r) + "</el>\n";
        text += "</rowIdx>\n<value>\n";
        for (double v : model.values) text += "<el>" + number(v) + "</el>\n";
        text += "</value>\n";
    }
    text += "</linearConstraintCoefficients>\n</instanceData>\n</ksil>\n";
    return text;
}

std::string writeMps(const Model& model) {
    std::string text = "NAME          BENCH\nROWS\n N  COST\n";
    for (int i = 0; i < kRows; ++i) text += " L  r" + std::to_string(i) + "\n";
    text += "COLUMNS\n";
    for (int j = 0; j < kColumns; ++j) {
        const std::string name = "x" + std::to_string(j);
        // A zero cost can be left out, since MPS takes a missing entry as zero. writeKsiL writes
        // it, because it declares kColumns coefficients.
        if (model.cost[j] != 0) text += mpsLine("", name, "COST", model.cost[j]);
        for (int k = model.starts[j]; k < model.starts[j + 1]; ++k) {
            text += mpsLine("", name, "r" + std::to_string(model.rows[k]), model.values[k]);
        }
    }
    text += "RHS\n";
    for (int i = 0; i < kRows; ++i) text += mpsLine("", "RHS", "r" + std::to_string(i), model.rowUpper[i]);
    text += "BOUNDS\n";
    // Just the upper bounds are written, as an MPS column without a lower bound starts at 0.
    for (int j = 0; j < kColumns; ++j) text += mpsLine("UP", "BND", "x" + std::to_string(j), model.upper[j]);
    text += "ENDATA\n";
    return text;
}

}  // namespace LargeLinearModel
