#include "KsNumberText.h"
#include "KsResult.h"
#include "QuillonRun.h"
#include "QuillonSolver.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A small linear model: columns with type letter, bounds and cost; rows with
// bounds; a dense coefficient table (row by column), zeros left out.
struct Column {
    char type;
    double lb, ub, cost;
};

struct Row {
    double lb, ub;
};

struct Model {
    std::string sense;
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<std::vector<double>> a;
};

std::string ksilOf(const Model& model) {
    const size_t n = model.columns.size();
    std::string text = "<ksil><instanceData><variables numberOfVariables=\"" + std::to_string(n) + "\">";
    std::string costs;
    int costCount = 0;
    for (size_t j = 0; j < n; ++j) {
        const Column& c = model.columns[j];
        text += "<var type=\"" + std::string(1, c.type) + "\" lb=\"" + doubleToString(c.lb) + "\" ub=\"" +
                doubleToString(c.ub) + "\"/>";
        if (c.cost == 0) continue;
        costs += "<coef idx=\"" + std::to_string(j) + "\">" + doubleToString(c.cost) + "</coef>";
        ++costCount;
    }
    text += "</variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"" + model.sense +
            "\" numberOfObjCoef=\"" + std::to_string(costCount) + "\">" + costs + "</obj></objectives>";
    text += "<constraints numberOfConstraints=\"" + std::to_string(model.rows.size()) + "\">";
    for (const Row& r : model.rows) {
        text += "<con lb=\"" + doubleToString(r.lb) + "\" ub=\"" + doubleToString(r.ub) + "\"/>";
    }
    text += "</constraints>";
    std::string starts = "<el>0</el>";
    std::string rows;
    std::string values;
    int count = 0;
    for (size_t j = 0; j < n; ++j) {
        for (size_t i = 0; i < model.rows.size(); ++i) {
            if (model.a[i][j] == 0) continue;
            rows += "<el>" + std::to_string(i) + "</el>";
            values += "<el>" + doubleToString(model.a[i][j]) + "</el>";
            ++count;
        }
        starts += "<el>" + std::to_string(count) + "</el>";
    }
    if (count > 0) {
        text += "<linearConstraintCoefficients numberOfValues=\"" + std::to_string(count) + "\"><start>" + starts +
                "</start><rowIdx>" + rows + "</rowIdx><value>" + values + "</value></linearConstraintCoefficients>";
    }
    return text + "</instanceData></ksil>";
}

// 1 to 6 columns (continuous, integer, binary; fixed, fractional, free and
// empty ones among them) and 0 to 4 rows of every kind.
Model randomModel(std::mt19937& random) {
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Model model;
    model.sense = pick(0, 1) == 0 ? "min" : "max";
    const int n = pick(1, 6);
    const int m = pick(0, 4);
    for (int j = 0; j < n; ++j) {
        Column c{"CIB"[pick(0, 2)], 0, 0, static_cast<double>(pick(-5, 5))};
        switch (pick(0, 3)) {
            case 0: c.lb = c.ub = pick(-3, 3); break;
            case 1: c.lb = pick(-4, 2) + 0.5 * pick(0, 1); c.ub = c.lb + pick(0, 4) + 0.5; break;
            case 2: c.lb = -DBL_MAX; c.ub = DBL_MAX; break;
            default: c.lb = 0; c.ub = pick(1, 8); break;
        }
        if (c.type == 'B') {
            c.lb = 0;
            c.ub = 1;
        }
        // Integer columns stay bounded so that every model has an answer both solvers agree on.
        if (c.type == 'I' && c.lb == -DBL_MAX) {
            c.lb = -20;
            c.ub = 20;
        }
        model.columns.push_back(c);
    }
    for (int i = 0; i < m; ++i) {
        std::vector<double> row(static_cast<size_t>(n), 0.0);
        for (int j = 0; j < n; ++j) {
            if (pick(0, 9) < 6) row[j] = pick(-5, 5) + (pick(0, 9) == 0 ? 0.5 : 0.0);
        }
        model.a.push_back(row);
        const double bound = 1.5 * pick(-5, 5);
        switch (pick(0, 3)) {
            case 0: model.rows.push_back({-DBL_MAX, bound}); break;
            case 1: model.rows.push_back({bound, DBL_MAX}); break;
            case 2: model.rows.push_back({bound, bound + 2}); break;
            default: model.rows.push_back({bound, bound}); break;
        }
    }
    return model;
}

// What a run of the adapter gave: the solution status or "error: " and the
// message, and the objective value.
struct Outcome {
    std::string status;
    double objective = NAN;
};

Outcome solvedWith(const std::string& solverName, const std::string& ksil) {
    QuillonSolver solver;
    solver.m_sSolverName = solverName;
    solver.m_sKsil = ksil;
    try {
        solver.solve();
    } catch (const ErrorClass&) {
        const KsResult* result = solver.m_result;
        return {"error: " + (result != nullptr && result->general != nullptr ? result->general->message : "")};
    }
    const OptimizationSolution* solution = kstest::firstSolution(solver.m_result);
    if (solution == nullptr || solution->status == nullptr) return {"no solution"};
    Outcome outcome{solution->status->type};
    if (solution->objectives != nullptr && solution->objectives->values != nullptr &&
        solution->objectives->values->numberOfEntries > 0) {
        outcome.objective = solution->objectives->values->entries[0]->value;
    }
    return outcome;
}

// The SYMPHONY run in a child process, so that a crash or a hang becomes a
// failed expectation; status is then "ended by signal N".
Outcome solvedWithSymphonyInChild(const std::string& ksil) {
    int channel[2];
    if (pipe(channel) != 0) return {"no pipe"};
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(60);
        const Outcome outcome = solvedWith("symphony", ksil);
        const std::string reply = doubleToString(outcome.objective) + " " + outcome.status;
        const ssize_t written = write(channel[1], reply.data(), reply.size());
        _exit(written == static_cast<ssize_t>(reply.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string reply;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        reply.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return {"ended by signal " + std::to_string(WTERMSIG(status))};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {"ended with exit code " + std::to_string(WEXITSTATUS(status))};
    }
    const size_t blank = reply.find(' ');
    return {reply.substr(blank + 1), stringToDouble(reply.substr(0, blank).c_str())};
}

// SYMPHONY's own preprocessing from level 3 on crashes on some of these, and
// integer columns with fractional bounds or without coefficients and
// maximisations take its other paths wrong; every model must solve as Cbc
// solves it.
TEST(QuillonSymphony, SmallIntegerProgramsSolveAsCbcSolvesThem) {
    std::vector<Model> models = {
        // min -x, x <= 2.5, x integer in [0, 10]: crashed in the preprocessor.
        {"min", {{'I', 0, 10, -1}}, {{-DBL_MAX, 2.5}}, {{1}}},
        // An integer column in no row.
        {"min", {{'C', 0, 3, -3}, {'I', 0, 1, -4}, {'C', 0, 5, 1}}, {{-DBL_MAX, 4}}, {{2, 0, 1}}},
        // Fractional bounds of integer columns: 7.5 allows 7 only, [0.2, 0.8] nothing.
        {"min", {{'I', 4, 7.5, 1}, {'I', -20, 20, 3}}, {{1.5, 3.5}}, {{-2, -1}}},
        {"max", {{'I', 0.2, 0.8, 1}, {'C', 0, 3, 1}}, {{-DBL_MAX, 5}}, {{1, 1}}},
        // max -x, x >= 1: SYMPHONY reported 1.
        {"max", {{'I', 0, 5, -1}}, {{1, DBL_MAX}}, {{1}}},
    };
    std::mt19937 random(20240531);
    for (int k = 0; k < 200; ++k) models.push_back(randomModel(random));

    for (size_t k = 0; k < models.size(); ++k) {
        const std::string ksil = ksilOf(models[k]);
        SCOPED_TRACE("model " + std::to_string(k) + ": " + ksil);
        const Outcome symphony = solvedWithSymphonyInChild(ksil);
        if (symphony.status.rfind("error: ", 0) == 0) {
            EXPECT_EQ(symphony.status, "error: Quillon solver:symphony needs a positive number of variables");
            continue;
        }
        const Outcome cbc = solvedWith("cbc", ksil);
        EXPECT_EQ(symphony.status, cbc.status);
        if (cbc.status == "optimal") {
            EXPECT_NEAR(symphony.objective, cbc.objective, 1e-6 * (1 + std::fabs(cbc.objective)));
        }
    }
}

}  // namespace
