#include "KsMpsConverter.h"

#include "ErrorClass.h"
#include "KsInstance.h"

#include <CoinError.hpp>
#include <CoinFileIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct SenseWord {
    const char* word;
    const char* maxOrMin;
};

const SenseWord kSenseWords[] = {
    {"MAX", "max"},
    {"MAXIMIZE", "max"},
    {"MIN", "min"},
    {"MINIMIZE", "min"},
};

// What the OBJSENSE section of a file says: "max", "min" or nothing, or why it says neither.
struct ObjectiveSense {
    std::string maxOrMin;
    std::string error;
};

std::vector<std::string> wordsOf(const char* line) {
    std::vector<std::string> words;
    const char* p = line;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        if (p > start) words.emplace_back(start, p);
    }
    return words;
}

const char* maxOrMinOf(const std::string& word) {
    for (const SenseWord& s : kSenseWords) {
        if (word == s.word) return s.maxOrMin;
    }
    return nullptr;
}

// Hands the reader the file line by line with the OBJSENSE section turned into
// comment lines, keeping the sense it gives. CoinMpsIO drops a sense that
// stands on the line after OBJSENSE and, when the sense stands on the OBJSENSE
// line itself, loses the first line of the next section.
class ObjectiveSenseFilter : public CoinFileInput {
public:
    ObjectiveSenseFilter(CoinFileInput* input, ObjectiveSense* sense)
        : CoinFileInput(input->getFileName()), m_input(input), m_sense(sense) {}
    ~ObjectiveSenseFilter() override { delete m_input; }
    ObjectiveSenseFilter(const ObjectiveSenseFilter&) = delete;
    ObjectiveSenseFilter& operator=(const ObjectiveSenseFilter&) = delete;

    int read(void* buffer, int size) override { return m_input->read(buffer, size); }

    char* gets(char* buffer, int size) override {
        char* line = m_input->gets(buffer, size);
        if (line == nullptr) return nullptr;
        // A line longer than the reader's buffer comes in pieces; only a line's first piece is a card.
        const bool cardStart = m_bAtLineStart;
        const size_t length = std::strlen(line);
        m_bAtLineStart = length > 0 && line[length - 1] == '\n';
        if (cardStart) inspectCard(line);
        return line;
    }

private:
    void inspectCard(char* line) {
        // Nearly every card is passed on at the first character.
        if (!m_bSenseExpected && line[0] != 'O') return;
        if (line[0] == '*') return;
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty()) return;
        const bool sectionCard = line[0] != ' ' && line[0] != '\t';
        if (m_bSenseExpected) {
            m_bSenseExpected = false;
            // A section card that is not a sense word starts the next section: no sense was given.
            if (sectionCard && (words.size() != 1 || maxOrMinOf(words[0]) == nullptr)) return;
            takeSense(words, 0);
            line[0] = '*';
            return;
        }
        if (sectionCard && words[0] == "OBJSENSE") {
            if (words.size() == 1) {
                m_bSenseExpected = true;
            } else {
                takeSense(words, 1);
            }
            line[0] = '*';
        }
    }

    void takeSense(const std::vector<std::string>& words, size_t first) {
        const char* maxOrMin = words.size() == first + 1 ? maxOrMinOf(words[first]) : nullptr;
        if (maxOrMin != nullptr) {
            m_sense->maxOrMin = maxOrMin;
            return;
        }
        std::string given;
        for (size_t i = first; i < words.size(); ++i) given += (i > first ? " " : "") + words[i];
        m_sense->error = "its OBJSENSE section gives " + given + " where MAX, MAXIMIZE, MIN or MINIMIZE belongs";
    }

    CoinFileInput* m_input;
    ObjectiveSense* m_sense;
    bool m_bAtLineStart = true;
    bool m_bSenseExpected = false;
};

// Prints like the default handler and keeps the first warning or error, for
// the message that tells why a file was not read.
class FirstProblemHandler : public CoinMessageHandler {
public:
    int print() override {
        if (m_sFirstProblem.empty() && currentMessage().externalNumber() >= 3000) m_sFirstProblem = messageBuffer();
        return CoinMessageHandler::print();
    }
    CoinMessageHandler* clone() const override { return new FirstProblemHandler(*this); }

    std::string m_sFirstProblem;
};

// Comes before CoinMpsIO among the bases, so the handler outlives the reader that prints through it.
struct MessageHandlerHolder {
    FirstProblemHandler m_handler;
};

// CoinMpsIO reading through ObjectiveSenseFilter.
class FilteredMpsReader : private MessageHandlerHolder, public CoinMpsIO {
public:
    FilteredMpsReader() { passInMessageHandler(&m_handler); }

    // What readMps would return for the file: 0, the number of errors, or -1 when it cannot be opened.
    int readThroughFilter(const std::string& fileName) {
        // CoinMpsIO reads standard input for "-" and "stdin"; the driver means files of these names.
        const std::string name = fileName == "-" || fileName == "stdin" ? "./" + fileName : fileName;
        CoinFileInput* input = nullptr;
        if (dealWithFileName(name.c_str(), "mps", input) < 0 || input == nullptr) return -1;
        CoinMpsCardReader* cards = new CoinMpsCardReader(new ObjectiveSenseFilter(input, &m_sense), this);
        delete cardReader_;
        cardReader_ = cards;
        return readMps();
    }

    const ObjectiveSense& sense() const { return m_sense; }
    const std::string& firstProblem() const { return m_handler.m_sFirstProblem; }

private:
    ObjectiveSense m_sense;
};

void require(bool done, const char* setter) {
    if (!done) throw ErrorClass(std::string("KsMpsConverter::createKsInstance: ") + setter + " failed");
}

char variableType(const CoinMpsIO& reader, int column) {
    switch (reader.isIntegerOrSemiContinuous(column)) {
        case 0:
            return 'C';
        case 1:
            return 'I';
        default:
            // The reader marks semi-continuous columns as integer too.
            return 'D';
    }
}

// CoinMpsIO's destructor is not virtual: the reader goes as what it was made.
void deleteReader(CoinMpsIO* reader) { delete static_cast<FilteredMpsReader*>(reader); }

std::string textOf(const char* name) { return name == nullptr ? std::string() : std::string(name); }

}  // namespace

KsMpsConverter::KsMpsConverter(std::string mpsFileName)
    : m_instance(nullptr), m_mpsReader(nullptr), m_coinPackedMatrix(nullptr), m_sMaxOrMin("min") {
    try {
        m_sReadError = readFile(mpsFileName);
    } catch (...) {
        delete m_coinPackedMatrix;
        deleteReader(m_mpsReader);
        throw;
    }
}

std::string KsMpsConverter::readFile(const std::string& fileName) {
    auto* reader = new FilteredMpsReader();
    m_mpsReader = reader;
    const std::string unread = "the MPS file " + fileName + " could not be read";
    int status = 0;
    try {
        status = reader->readThroughFilter(fileName);
    } catch (const CoinError& e) {
        return unread + " (" + e.message() + ")";
    } catch (const std::bad_alloc&) {
        return unread + ": out of memory";
    }
    if (status != 0) return unread + (reader->firstProblem().empty() ? "" : " (" + reader->firstProblem() + ")");
    if (!reader->sense().error.empty()) return unread + ": " + reader->sense().error;
    const CoinPackedMatrix* matrix = reader->getMatrixByCol();
    if (matrix == nullptr) return unread + ": it holds no coefficient matrix";
    m_coinPackedMatrix = new CoinPackedMatrix(*matrix);
    // The instance takes the arrays as they are, so positions must run without gaps.
    if (m_coinPackedMatrix->hasGaps()) m_coinPackedMatrix->removeGaps();
    if (!reader->sense().maxOrMin.empty()) m_sMaxOrMin = reader->sense().maxOrMin;
    return "";
}

bool KsMpsConverter::createKsInstance() {
    if (m_instance != nullptr) return true;
    if (!m_sReadError.empty()) throw ErrorClass(m_sReadError);
    const CoinMpsIO& reader = *m_mpsReader;
    const int n = reader.getNumCols();
    const int m = reader.getNumRows();
    m_instance = new KsInstance();

    require(m_instance->setInstanceName(textOf(reader.getProblemName())), "setInstanceName");
    require(m_instance->setVariableNumber(n), "setVariableNumber");
    const double* columnLower = reader.getColLower();
    const double* columnUpper = reader.getColUpper();
    for (int i = 0; i < n; ++i) {
        require(m_instance->addVariable(i, textOf(reader.columnName(i)), columnLower[i], columnUpper[i],
                                        variableType(reader, i)),
                "addVariable");
    }

    SparseVector objective(n);
    const double* costs = reader.getObjCoefficients();
    for (int i = 0; i < n; ++i) {
        objective.indexes[i] = i;
        objective.values[i] = costs[i];
    }
    // The reader's offset is the objective row's right-hand side, which the
    // solvers subtract; 0.0 minus it keeps a zero offset +0.
    const double constant = 0.0 - reader.objectiveOffset();
    require(m_instance->setObjectiveNumber(1), "setObjectiveNumber");
    require(m_instance->addObjective(-1, textOf(reader.getObjectiveName()), m_sMaxOrMin, constant, 1.0, &objective),
            "addObjective");

    require(m_instance->setConstraintNumber(m), "setConstraintNumber");
    const double* rowLower = reader.getRowLower();
    const double* rowUpper = reader.getRowUpper();
    for (int i = 0; i < m; ++i) {
        require(m_instance->addConstraint(i, textOf(reader.rowName(i)), rowLower[i], rowUpper[i], 0.0),
                "addConstraint");
    }

    // Lent, not copied: every range begins at 0, and the destructor takes the
    // arrays back from the instance before deleting it.
    const int nz = m_coinPackedMatrix->getNumElements();
    const int majors = m_coinPackedMatrix->getMajorDim();
    require(m_instance->setLinearConstraintCoefficients(
                nz, m_coinPackedMatrix->isColOrdered(), const_cast<double*>(m_coinPackedMatrix->getElements()), 0,
                nz - 1, const_cast<int*>(m_coinPackedMatrix->getIndices()), 0, nz - 1,
                const_cast<int*>(m_coinPackedMatrix->getVectorStarts()), 0, majors),
            "setLinearConstraintCoefficients");
    // The instance holds copies of the rest: the reader's own copies go now.
    deleteReader(m_mpsReader);
    m_mpsReader = nullptr;
    return true;
}

KsMpsConverter::~KsMpsConverter() {
    if (m_instance != nullptr) {
        LinearConstraintCoefficients* linear =
            m_instance->instanceData != nullptr ? m_instance->instanceData->linearConstraintCoefficients : nullptr;
        if (linear != nullptr) linear->forgetLentArrays();
        delete m_instance;
    }
    delete m_coinPackedMatrix;
    deleteReader(m_mpsReader);
}
