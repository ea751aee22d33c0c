// Our instance's values and derivatives at the starting point of nl files,
// against Debian's gjh_asl_json, which reads them with the AMPL library and
// writes them as JSON.
#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "KsInstance.h"
#include "KsNlConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The path serves as the program to run and as its own first argument in oracleOf, and
// oracleInstalled looks at the same path to decide whether the tests are skipped.
const char kOracle[] = "/usr/bin/gjh_asl_json";

// Just enough JSON for the oracle's documents, which also write Infinity and NaN.
struct Json {
    // JsonParser also gives kNull to true and false, so a literal cannot be told from a null
    // afterwards.
    enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    // The pointer leads into this node's own map, so it is good for as long as the node lives.
    // Null says that the name is absent, which compareWithOracle uses for a document without an
    // objective function.
    const Json* member(const std::string& name) const {
        auto it = members.find(name);
        return it == members.end() ? nullptr : &it->second;
    }
};

// A recursive descent parser over one position, m_p. Each call of parse() leaves m_p just behind
// the value it read, so the caller's next peek() sees the comma or the closing bracket.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : m_s(text) {}

    // The first character after white space picks the branch: a brace, a bracket, a quote, or else
    // a bare token. Text behind the outermost value is not looked at.
    Json parse() {
        skip();
        Json value;
        const char c = peek();
        if (c == '{') {
            value.kind = Json::kObject;
            ++m_p;
            skip();
            // The empty object is settled before the loop, because the loop begins by reading a
            // key.
            if (peek() == '}') {
                ++m_p;
                return value;
            }
            while (true) {
                skip();
                // The key is read by the same code as any string value, and its text is what
                // counts.
                const std::string key = parse().text;
                skip();
                expect(':');
                // A key that occurs twice keeps its last value.
                value.members[key] = parse();
                skip();
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect('}');
                return value;
            }
        }
        if (c == '[') {
            value.kind = Json::kArray;
            ++m_p;
            skip();
            if (peek() == ']') {
                ++m_p;
                return value;
            }
            while (true) {
                value.items.push_back(parse());
                skip();
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect(']');
                return value;
            }
        }
        if (c == '"') {
            value.kind = Json::kString;
            ++m_p;
            while (peek() != '"') {
                // The backslash is dropped and the character behind it is taken as it stands, so
                // an escaped quote does not end the string.
                if (peek() == '\\') ++m_p;
                value.text += m_s[m_p++];
            }
            ++m_p;
            return value;
        }
        value.kind = Json::kNumber;
        // A bare token runs up to a comma, a closing bracket or brace, or white space, and the end
        // of the text ends it too. For "1.5," the token is 1.5 and m_p stays on the comma.
        const size_t start = m_p;
        while (m_p < m_s.size() && std::string(",]}\n\r\t ").find(m_s[m_p]) == std::string::npos) ++m_p;
        const std::string token = m_s.substr(start, m_p - start);
        if (token == "Infinity") {
            value.number = INFINITY;
        } else if (token == "-Infinity") {
            value.number = -INFINITY;
        } else if (token == "true" || token == "false" || token == "null") {
            value.kind = Json::kNull;
        } else {
            // strtod also accepts the spelling NaN, so that one needs no branch of its own.
            value.number = std::strtod(token.c_str(), nullptr);
        }
        return value;
    }

private:
    // Reading past the end becomes an ErrorClass here, which stops the unbounded loops in parse()
    // on a document that is cut short.
    char peek() const {
        if (m_p >= m_s.size()) throw ErrorClass("the JSON document ends early");
        return m_s[m_p];
    }
    void expect(char c) {
        if (peek() != c) throw ErrorClass(std::string("the JSON document lacks a ") + c);
        ++m_p;
    }
    // Unlike peek(), this may reach the end without an error, since white space can be the last
    // thing in a document. The cast is needed because isspace is undefined for negative character
    // values.
    void skip() {
        while (m_p < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_p]))) ++m_p;
    }

    // The parser keeps a reference, so the text has to outlive it.
    const std::string& m_s;
    size_t m_p = 0;
};

// Runs the oracle on a copy of the file in a folder of its own; null when it refuses the file.
std::unique_ptr<Json> oracleOf(const std::string& nlFile) {
    // The process id keeps test programs that run at the same time apart. Within one process the
    // calls share the folder, so each one overwrites the model and clears the old result.
    const fs::path folder = fs::path(testing::TempDir()) / ("oracle-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / "model.nl";
    fs::copy_file(nlFile, copy, fs::copy_options::overwrite_existing);
    // Without this, the result of the file before would pass for the result of a file the oracle
    // refuses.
    fs::remove(folder / "model.json");
    const pid_t child = ::fork();
    if (child == 0) {
        // Both output streams of the oracle go to the null device, so its messages do not mix with
        // the test log. If the program cannot be started, the child leaves through _exit, which
        // does not flush the parent's copied buffers a second time, and its status 127 is read
        // below as a refusal.
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execl(kOracle, kOracle, copy.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal, a status other than 0 and a missing result file all count as a refusal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(folder / "model.json")) return nullptr;
    const std::string text = KsFileUtil().readFileToString((folder / "model.json").c_str());
    return std::make_unique<Json>(JsonParser(text).parse());
}

int indexOf(const std::string& key) { return std::stoi(key); }

// The key "3_7" gives the pair 3 and 7, in the order the oracle writes them; for the Jacobian that
// is row, then variable.
std::pair<int, int> pairOf(const std::string& key) {
    const size_t bar = key.find('_');
    return {std::stoi(key.substr(0, bar)), std::stoi(key.substr(bar + 1))};
}

// The instance holds an infinite bound as DBL_MAX or its negative, so an infinity of the oracle
// must match that exactly. Other values get a tolerance that is relative above 1 and absolute
// below: 2000 allows 2e-6 and 0.001 allows 1e-9. A NaN from the oracle fails, because no
// difference from it is within a tolerance.
void expectNear(double ours, double theirs, const std::string& what) {
    if (std::isinf(theirs)) {
        EXPECT_EQ(ours, theirs > 0 ? DBL_MAX : -DBL_MAX) << what;
        return;
    }
    EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::fabs(theirs))) << what;
}

// Sparse entries both ways: every one of theirs is ours, and ours beyond theirs are 0.
void expectSameEntries(const std::map<std::pair<int, int>, double>& ours,
                       const std::map<std::pair<int, int>, double>& theirs, const std::string& what) {
    for (const auto& [at, value] : theirs) {
        auto it = ours.find(at);
        // An entry that we do not store counts as 0, so either side may leave out a zero.
        expectNear(it == ours.end() ? 0.0 : it->second, value,
                   what + " " + std::to_string(at.first) + "," + std::to_string(at.second));
    }
    for (const auto& [at, value] : ours) {
        if (theirs.count(at) == 0) {
            // An extra entry must be exactly 0, with no tolerance: it may be a stored zero, but
            // not a small derivative that the oracle does not know.
            EXPECT_EQ(value, 0.0) << what << " " << at.first << "," << at.second << " is not the oracle's";
        }
    }
}

// Bounds come first, then values, first derivatives and the Hessian, with one point and one set of
// multipliers for each evaluation. The sections named here have to be in the document; just
// "objective function" may be absent.
void compareWithOracle(KsInstance* instance, const Json& oracle) {
    const int n = instance->getVariableNumber();
    const int m = instance->getConstraintNumber();
    const int k = instance->getObjectiveNumber();

    // The oracle's point: the file's values, 1 for every other variable and every multiplier.
    const Json& assumed = *oracle.member("assumed starting points");
    // The assumed value fills the whole vector and the supplied ones then replace single entries,
    // so the order of these two steps matters.
    std::vector<double> x(static_cast<size_t>(n), assumed.member("primal")->number);
    const Json& supplied = *oracle.member("supplied starting points");
    for (const auto& [key, value] : supplied.member("primal")->members) x[indexOf(key)] = value.number;
    // Never empty: the instance wants multiplier arrays even without constraints.
    std::vector<double> conLambda(static_cast<size_t>(std::max(m, 1)), assumed.member("dual")->number);
    for (const auto& [key, value] : supplied.member("dual")->members) conLambda[indexOf(key)] = value.number;
    // Objective multipliers stay at 1; the supplied dual values go to the constraints.
    std::vector<double> objLambda(static_cast<size_t>(std::max(k, 1)), 1.0);

    for (const auto& [key, bounds] : oracle.member("variable bounds")->members) {
        // The first item of a bounds pair is the lower bound and the second the upper one.
        expectNear(instance->getVariableLowerBounds()[indexOf(key)], bounds.items[0].number, "variable lower " + key);
        expectNear(instance->getVariableUpperBounds()[indexOf(key)], bounds.items[1].number, "variable upper " + key);
    }
    for (const auto& [key, bounds] : oracle.member("constraint bounds")->members) {
        expectNear(instance->getConstraintLowerBounds()[indexOf(key)], bounds.items[0].number, "constraint lower " + key);
        expectNear(instance->getConstraintUpperBounds()[indexOf(key)], bounds.items[1].number, "constraint upper " + key);
    }

    const Json& evaluations = *oracle.member("initial evaluations");
    if (m > 0) {
        const double* values =
            instance->calculateAllConstraintFunctionValues(x.data(), objLambda.data(), conLambda.data(), true, 0);
        for (const auto& [key, value] : evaluations.member("constraints")->members) {
            expectNear(values[indexOf(key)], value.number, "constraint " + key);
        }
        SparseJacobianMatrix* jacobian =
            instance->calculateAllConstraintFunctionGradients(x.data(), objLambda.data(), conLambda.data(), true, 1);
        std::map<std::pair<int, int>, double> ours, theirs;
        for (int row = 0; row < m; ++row) {
            for (int p = jacobian->starts[row]; p < jacobian->starts[row + 1]; ++p) {
                // The entries of a row lie from starts[row] up to, but not including, starts[row +
                // 1]. Adding lets a position that is stored twice count as its sum.
                ours[{row, jacobian->indexes[p]}] += jacobian->values[p];
            }
        }
        for (const auto& [key, value] : evaluations.member("constraints' jacobian")->members) {
            theirs[pairOf(key)] = value.number;
        }
        expectSameEntries(ours, theirs, "Jacobian");
    }
    const Json* objectives = evaluations.member("objective function");
    if (k == 0 || objectives == nullptr) return;
    // With several objectives, the one the oracle lists as 0 is compared and the others are not.
    const Json& objective = *objectives->member("0");
    const double* value = instance->calculateAllObjectiveFunctionValues(x.data(), objLambda.data(), conLambda.data(),
                                                                        true, 0);
    expectNear(value[0], objective.member("value")->number, "objective");
    // The instance numbers objectives downwards from -1, so -1 is the objective that the oracle
    // calls 0.
    const double* gradient =
        instance->calculateObjectiveFunctionGradient(x.data(), objLambda.data(), conLambda.data(), -1, true, 1);
    for (const auto& [key, entry] : objective.member("gradient")->members) {
        expectNear(gradient[indexOf(key)], entry.number, "gradient " + key);
    }
    std::map<std::pair<int, int>, double> ours, theirs;
    SparseHessianMatrix* hessian =
        instance->calculateLagrangianHessian(x.data(), objLambda.data(), conLambda.data(), true, 2);
    // A null Hessian is treated as one without entries, so the oracle's entries must then be 0
    // within the tolerance.
    if (hessian != nullptr) {
        for (int p = 0; p < hessian->hessDimension; ++p) {
            const int i = hessian->hessRowIdx[p], j = hessian->hessColIdx[p];
            // Ordering the two indexes puts each entry in the upper triangle: row 3, column 1 is
            // filed under 1,3.
            ours[{std::min(i, j), std::max(i, j)}] += hessian->hessValues[p];
        }
    }
    for (const auto& [key, entry] : objective.member("lagrangian hessian")->members) {
        const std::pair<int, int> at = pairOf(key);
        // Entries of the oracle below the diagonal are left out, to match the upper triangle
        // collected above.
        if (at.first <= at.second) theirs[at] = entry.number;
    }
    expectSameEntries(ours, theirs, "Lagrangian Hessian");
}

// Reasons a file may be refused for; any other refusal fails the comparison.
bool refusedForAListedReason(const std::string& message) {
    return message.find("not supported") != std::string::npos ||
           message.find("An unsupported operator found") != std::string::npos;
}

// The converter is declared outside the try block because the comparison uses the instance through
// it. A refusal by the converter is judged first, whether or not the oracle takes the file.
void checkFile(const std::string& nlFile) {
    SCOPED_TRACE(nlFile);
    const std::unique_ptr<Json> oracle = oracleOf(nlFile);
    std::unique_ptr<KsNlConverter> converter;
    // The conversion's trace is not wanted here.
    testing::internal::CaptureStdout();
    try {
        converter = std::make_unique<KsNlConverter>(nlFile);
        converter->createKsInstance();
    } catch (const ErrorClass& e) {
        // The capture has to end on this path too, since only one capture of standard output can
        // be open at a time.
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(refusedForAListedReason(e.m_sErrorMessage)) << e.m_sErrorMessage;
        return;
    }
    testing::internal::GetCapturedStdout();
    if (oracle == nullptr) {
        std::cout << nlFile << ": the oracle refuses the file" << std::endl;
        // With nothing to compare against, the file is reported and does not fail the test.
        return;
    }
    try {
        compareWithOracle(converter->m_instance, *oracle);
    } catch (const ErrorClass& e) {
        // An error during evaluation fails this file, and the caller's loop goes on to the next.
        ADD_FAILURE() << e.m_sErrorMessage;
    }
}

bool oracleInstalled() { return ::access(kOracle, X_OK) == 0; }

TEST(KsNlOracle, FixturesAgreeWithTheOracleAtTheStartingPoint) {
    if (!oracleInstalled()) GTEST_SKIP() << "gjh_asl_json is not installed";
    // The path is relative, so the test has to run from a folder that lies beside nl.
    for (const char* name : {"linear.nl", "nonlinear.nl"}) checkFile(std::string("../nl/data/") + name);
}

// The public models beside the source tree, when that folder is there.
TEST(KsNlOracle, SharedModelsAgreeWithTheOracleAtTheStartingPoint) {
    const fs::path shared = KS_SHARED_NL_DIR;
    if (!fs::exists(shared)) GTEST_SKIP() << shared << " does not exist";
    if (!oracleInstalled()) GTEST_SKIP() << "gjh_asl_json is not installed";
    std::vector<fs::path> files;
    for (const char* format : {"text", "binary"}) {
        // Either format folder may be missing without failing the test.
        if (!fs::exists(shared / format)) continue;
        for (const auto& entry : fs::directory_iterator(shared / format)) {
            if (entry.path().extension() == ".nl") files.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order; sorting makes the log the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) checkFile(file.string());
}

}  // namespace
