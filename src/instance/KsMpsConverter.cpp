#include "KsMpsConverter.h"

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsMpsCardCheck.h"

#include <CoinError.hpp>
#include <CoinFileIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Hands CoinMpsIO the cards the check chose for the file, line by line as
// fgets would: the file's text where it stands, and the cards written anew.
class TextInput : public CoinFileInput {
public:
    TextInput(const std::string& fileName, std::string text, std::vector<MpsCardPiece> pieces,
              std::string written)
        : CoinFileInput(fileName),
          m_text(std::move(text)),
          m_pieces(std::move(pieces)),
          m_written(std::move(written)) {}

    int read(void* buffer, int size) override {
        return static_cast<int>(take(static_cast<char*>(buffer), size, false));
    }

    char* gets(char* buffer, int size) override {
        if (size <= 0) return nullptr;
        size_t count = take(buffer, size - 1, true);
        if (count == 0) return nullptr;
        // CoinMpsIO drops the blanks a line ends in; they go before it has to pass them.
        if (buffer[count - 1] == '\n') {
            size_t end = count - 1;
            while (end >= 8 && eightBlanks(buffer + end - 8)) end -= 8;
            while (end > 0 && buffer[end - 1] == ' ') --end;
            buffer[end] = '\n';
            count = end + 1;
        }
        buffer[count] = '\0';
        return buffer;
    }

private:
    static bool eightBlanks(const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word == 0x2020202020202020ULL;
    }

    // Copies up to size bytes of the cards into buffer, up to and with the
    // next line end if toLineEnd, and returns how many.
    size_t take(char* buffer, int size, bool toLineEnd) {
        size_t room = static_cast<size_t>(std::max(size, 0));
        size_t count = 0;
        while (room > 0 && m_piece < m_pieces.size()) {
            const MpsCardPiece& piece = m_pieces[m_piece];
            const char* from = (piece.written ? m_written.data() : m_text.data()) + piece.begin + m_offset;
            size_t part = std::min(room, piece.size - m_offset);
            const void* newline = toLineEnd ? std::memchr(from, '\n', part) : nullptr;
            if (newline != nullptr) part = static_cast<size_t>(static_cast<const char*>(newline) - from) + 1;
            std::memcpy(buffer + count, from, part);
            count += part;
            room -= part;
            m_offset += part;
            if (m_offset == piece.size) {
                ++m_piece;
                m_offset = 0;
            }
            if (newline != nullptr) break;
        }
        return count;
    }

    std::string m_text;
    std::vector<MpsCardPiece> m_pieces;
    std::string m_written;
    size_t m_piece = 0;
    size_t m_offset = 0;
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

// CoinMpsIO reading a file only after its cards have passed checkMpsCards.
class CheckedMpsReader : private MessageHandlerHolder, public CoinMpsIO {
public:
    CheckedMpsReader() { passInMessageHandler(&m_handler); }

    // What readMps would return for the file: 0, the number of errors, or -1
    // when it cannot be opened; -2 when its cards are refused (see cardCheck).
    int readChecked(const std::string& fileName) {
        // CoinMpsIO reads standard input for "-" and "stdin"; the driver means files of these names.
        const std::string name = fileName == "-" || fileName == "stdin" ? "./" + fileName : fileName;
        CoinFileInput* opened = nullptr;
        if (dealWithFileName(name.c_str(), "mps", opened) < 0 || opened == nullptr) return -1;
        std::unique_ptr<CoinFileInput> input(opened);
        std::string text;
        // A plain file is read into a text of its own size (a compressed one grows from there).
        struct stat file;
        if (stat(input->getFileName(), &file) == 0 && S_ISREG(file.st_mode)) {
            text.reserve(static_cast<size_t>(file.st_size) + 1);
        }
        char chunk[65536];
        // Reading stops at a NUL byte, where the check refuses the file anyway; /dev/zero never ends.
        for (int got = input->read(chunk, sizeof chunk); got > 0; got = input->read(chunk, sizeof chunk)) {
            text.append(chunk, static_cast<size_t>(got));
            if (std::memchr(chunk, '\0', static_cast<size_t>(got)) != nullptr) break;
        }
        m_cardCheck = checkMpsCards(text);
        if (!m_cardCheck.error.empty()) return -2;
        auto* textInput = new TextInput(input->getFileName(), std::move(text), std::move(m_cardCheck.pieces),
                                        std::move(m_cardCheck.written));
        auto* cards = new CoinMpsCardReader(textInput, this);
        delete cardReader_;
        cardReader_ = cards;
        return readMps();
    }

    const MpsCardCheck& cardCheck() const { return m_cardCheck; }

    // The matrix read, by columns, now the caller's: taken rather than copied.
    CoinPackedMatrix* takeMatrixByColumn() {
        CoinPackedMatrix* matrix = matrixByColumn_;
        matrixByColumn_ = nullptr;
        return matrix;
    }

    const std::string& firstProblem() const { return m_handler.m_sFirstProblem; }

private:
    MpsCardCheck m_cardCheck;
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
void deleteReader(CoinMpsIO* reader) { delete static_cast<CheckedMpsReader*>(reader); }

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
    auto* reader = new CheckedMpsReader();
    m_mpsReader = reader;
    const std::string unread = "the MPS file " + fileName + " could not be read";
    int status = 0;
    try {
        status = reader->readChecked(fileName);
    } catch (const CoinError& e) {
        return unread + " (" + e.message() + ")";
    } catch (const std::bad_alloc&) {
        return unread + ": out of memory";
    }
    if (status == -2) return unread + ": " + reader->cardCheck().error;
    if (status != 0) return unread + (reader->firstProblem().empty() ? "" : " (" + reader->firstProblem() + ")");
    m_coinPackedMatrix = reader->takeMatrixByColumn();
    if (m_coinPackedMatrix == nullptr) return unread + ": it holds no coefficient matrix";
    // The instance takes the arrays as they are, so positions must run without gaps.
    if (m_coinPackedMatrix->hasGaps()) m_coinPackedMatrix->removeGaps();
    if (!reader->cardCheck().maxOrMin.empty()) m_sMaxOrMin = reader->cardCheck().maxOrMin;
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
