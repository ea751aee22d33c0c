#include "KsMpsCardCheck.h"

#include "KsXmlText.h"

#include <CoinMpsIO.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// CoinMpsIO copies a field into buffers of COIN_MAX_FIELD_LENGTH bytes with
// its terminator, and reads a card with its CR, LF and terminator into
// MAX_CARD_LENGTH bytes; a longer card comes in pieces that it reads as cards.
const std::size_t kMaxFieldLength = COIN_MAX_FIELD_LENGTH - 1;
const std::size_t kMaxCardLength = MAX_CARD_LENGTH - 3;

// The sections the converter carries, in the order a file gives them.
enum Section { kNone, kName, kRows, kColumns, kRhs, kRanges, kBounds, kEndata };
const char* const kSectionNames[] = {"", "NAME", "ROWS", "COLUMNS", "RHS", "RANGES", "BOUNDS", "ENDATA"};

// Sections CoinMpsIO or other writers' dialects know but the converter does
// not carry: reading a file without them would solve another model.
const char* const kUncarriedSections[] = {"QUADOBJ", "QSECTION", "QMATRIX",    "QCMATRIX", "CSECTION", "SOS",
                                          "BASIS",   "OBJNAME",  "INDICATORS", "LAZYCONS", "USERCUTS"};

const char* const kSetsNotCarried =
    "special ordered sets are not read from MPS files, and the model cannot be solved without them";

// What a data card of each section holds, for the message that refuses one.
const char* const kCardForms[] = {
    "",
    "",
    "a ROWS card gives a row type (N, E, L or G) and a row name",
    "a COLUMNS card gives a column name and one or two pairs of a row name and a value",
    "an RHS card gives a set name and one or two pairs of a row name and a value",
    "a RANGES card gives a set name and one or two pairs of a row name and a value",
    ("a BOUNDS card gives a bound type (UP, LO, FX, FR, MI, PL, BV, LI, UI or SC), a set name, a column name and, "
     "for most types, a value"),
};

const char* const kRowTypes[] = {"N", "E", "L", "G"};
const char* const kBoundTypes[] = {"UP", "LO", "FX", "FR", "MI", "PL", "BV", "LI", "UI", "SC"};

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

const char* maxOrMinOf(std::string_view word) {
    for (const SenseWord& s : kSenseWords) {
        if (word == s.word) return s.maxOrMin;
    }
    return nullptr;
}

template <std::size_t N>
bool isOneOf(std::string_view word, const char* const (&words)[N]) {
    for (const char* w : words) {
        if (word == std::string_view(w)) return true;
    }
    return false;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A field of a card: a view of the card, valid while the card is unchanged.
struct Word {
    std::size_t start;
    std::string_view text;
};

// Where the field from card[p] ends as CoinMpsIO splits fields: at a blank,
// except that a lone "+" or "-" joins the field after it ("- 5" is one number).
std::size_t wordEnd(const std::string& card, std::size_t p) {
    while (p < card.size()) {
        const std::size_t wordStart = p;
        while (p < card.size() && !isBlank(card[p])) ++p;
        const bool sign = p - wordStart == 1 && (card[wordStart] == '+' || card[wordStart] == '-');
        if (!sign) break;
        while (p < card.size() && isBlank(card[p])) ++p;
    }
    return p;
}

// The fields of a card as CoinMpsIO splits them, blanks of a joined field kept, into words.
void wordsOf(const std::string& card, std::vector<Word>& words) {
    words.clear();
    const std::string_view text(card);
    std::size_t p = 0;
    while (p < card.size()) {
        while (p < card.size() && isBlank(card[p])) ++p;
        const std::size_t start = p;
        p = wordEnd(card, p);
        if (p > start) words.push_back({start, text.substr(start, p - start)});
    }
}

// CoinMpsIO lays out the tabs of a fixed-format BOUNDS card at columns of its
// own and asserts the result short; here they become blanks up to the next
// field's column, so the reader gets a card without tabs.
std::string withoutTabs(const std::string& card) {
    static const std::size_t kFieldStarts[] = {1, 4, 14, 24, 39, 49};
    std::string laidOut;
    for (char c : card) {
        if (c != '\t') {
            laidOut += c;
            continue;
        }
        std::size_t column = laidOut.size() + 1;
        for (std::size_t start : kFieldStarts) {
            if (start > laidOut.size()) {
                column = start;
                break;
            }
        }
        laidOut.append(column - laidOut.size(), ' ');
    }
    return laidOut;
}

// The first byte of text[begin, end) that is not text: not printable ASCII,
// a tab or UTF-8 of a character an XML document may hold. Returns end when there is none.
std::size_t firstNonText(const std::string& text, std::size_t begin, std::size_t end) {
    // Most cards are printable ASCII throughout: one pass without branches tells.
    bool plain = true;
    for (std::size_t k = begin; k < end; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        plain &= (c >= 0x20 && c < 0x7F) || c == '\t';
    }
    if (plain) return end;
    std::size_t i = begin;
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            ++i;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length =
            c >= 0x80 ? xmlCharacterSequence(std::string_view(text).substr(0, end), i, &invalid) : 0;
        if (length == 0) return i;
        i += length;
    }
    return end;
}

std::string hexByte(unsigned char c) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

// card[begin, end) without its blanks, into kept.
void assignWithoutBlanks(std::string& kept, const std::string& card, std::size_t begin, std::size_t end) {
    const auto blank = [](char c) { return isBlank(c); };
    kept.assign(card, begin, end - begin);
    // Only a sign joined to its number holds blanks.
    const auto first = std::find_if(kept.begin(), kept.end(), blank);
    if (first != kept.end()) kept.erase(std::remove_if(first, kept.end(), blank), kept.end());
}

// Reads the fields of a data card one after the other as CoinMpsIO reads
// them. In fixed format, while every name so far has had at most 8
// characters, it takes the name that begins in column 5, 15 or 40 as the 8
// columns from there without their blanks (names may hold blanks), unless the
// character after them is not a blank; then names are split at blanks for the
// rest of the file.
class FieldReader {
public:
    FieldReader(const std::string& card, bool fixedColumns, bool* eightCharacterNames)
        : m_card(card), m_bFixedColumns(fixedColumns), m_pEightCharacterNames(eightCharacterNames) {}

    bool atEnd() {
        skipBlanks();
        return m_position >= m_card.size();
    }

    // The next field split at blanks (see wordsOf), without its blanks, into field.
    void word(std::string& field) {
        skipBlanks();
        const std::size_t start = m_position;
        m_position = wordEnd(m_card, m_position);
        assignWithoutBlanks(field, m_card, start, m_position);
    }

    void name(std::string& field) {
        skipBlanks();
        const std::size_t start = m_position;
        if (!m_bFixedColumns || !*m_pEightCharacterNames || (start != 4 && start != 14 && start != 39)) {
            word(field);
            return;
        }
        if (m_card.size() - start > 8 && m_card[start + 8] != ' ') {
            *m_pEightCharacterNames = false;
            word(field);
            return;
        }
        m_position = std::min(start + 8, m_card.size());
        assignWithoutBlanks(field, m_card, start, m_position);
    }

    // Leaves a set name in columns 5 to 12 blank, as fixed format allows in RHS, RANGES and BOUNDS.
    bool blankSetName() {
        if (!m_bFixedColumns || m_card.size() < 12 || m_card.compare(4, 8, "        ") != 0) return false;
        for (std::size_t i = m_position; i < 4; ++i) {
            if (m_card[i] != ' ') return false;
        }
        m_position = std::max(m_position, std::size_t(12));
        return true;
    }

private:
    void skipBlanks() {
        while (m_position < m_card.size() && isBlank(m_card[m_position])) ++m_position;
    }

    const std::string& m_card;
    bool m_bFixedColumns;
    bool* m_pEightCharacterNames;
    std::size_t m_position = 0;
};

// Into card, a card of the first count fields that CoinMpsIO reads back as
// these fields in either of its ways: fields in the standard columns, none
// holding a blank, and no name of more than 8 characters in column 5, 15 or 40.
void cardOf(const std::string& type, const std::vector<std::string>& fields, std::size_t count, std::string& card) {
    static const std::size_t kColumns[] = {4, 14, 24, 39, 49};
    card.assign(1, ' ');
    card += type;
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].empty()) continue;
        std::size_t at = std::max(i < 5 ? kColumns[i] : 0, card.size() + 1);
        if (fields[i].size() > 8 && (at == 4 || at == 14 || at == 39)) ++at;
        card.append(at - card.size(), ' ');
        card += fields[i];
    }
}

class CardChecker {
public:
    explicit CardChecker(std::string& text) : m_text(text) {}

    MpsCardCheck run() {
        std::string checked;
        checked.reserve(m_text.size());
        std::size_t start = 0;
        int line = 0;
        while (start < m_text.size() && m_result.error.empty()) {
            ++line;
            std::size_t end = m_text.find('\n', start);
            const std::size_t next = end == std::string::npos ? m_text.size() : end + 1;
            if (end == std::string::npos) end = m_text.size();
            if (end > start && m_text[end - 1] == '\r') --end;
            m_card.assign(m_text, start, end - start);
            // CoinMpsIO gets nothing after ENDATA: once it has lost its place on a bad card it reads on past it.
            const bool afterEndata = m_section == kEndata;
            checkLine(line);
            if (!afterEndata) {
                if (m_bRhsInserted) checked += "RHS\n";
                m_bRhsInserted = false;
                checked += m_card;
                checked.append(m_text, end, next - end);
            }
            start = next;
        }
        if (m_result.error.empty() && m_section != kEndata) {
            m_result.error = m_section == kNone ? "it holds no NAME card" : "it ends without an ENDATA card";
        }
        if (m_result.error.empty()) m_result.error = m_sSenseError;
        if (m_result.error.empty()) m_text.swap(checked);
        return m_result;
    }

private:
    void fail(int line, const std::string& why) { m_result.error = "line " + std::to_string(line) + ": " + why; }

    // Checks m_card, the card of the line, and rewrites it for CoinMpsIO where needed.
    void checkLine(int line) {
        // After ENDATA nothing is handed on, whatever it holds; only a section
        // the converter does not carry, written after the end, is refused.
        if (m_section == kEndata) {
            wordsOf(m_card, m_words);
            if (!m_words.empty() && !isBlank(m_card[0]) && isOneOf(m_words[0].text, kUncarriedSections)) {
                uncarried(line, m_words[0].text);
            }
            return;
        }
        const std::size_t bad = firstNonText(m_card, 0, m_card.size());
        if (bad != m_card.size()) {
            fail(line, "the byte " + hexByte(static_cast<unsigned char>(m_card[bad])) + " is not text");
            return;
        }
        if (m_section == kBounds && !m_bFreeFormat && m_card.find('\t') != std::string::npos) {
            m_card = withoutTabs(m_card);
        }
        if (m_card.size() > kMaxCardLength) {
            fail(line, "the card is longer than " + std::to_string(kMaxCardLength) + " characters");
            return;
        }
        const std::string& card = m_card;
        wordsOf(card, m_words);
        const std::vector<Word>& words = m_words;
        if (words.empty() || card[0] == '*') return;
        // CoinMpsIO reads "#" as a comment only before the first section.
        if (card[0] == '#') {
            m_card[0] = '*';
            return;
        }
        for (const Word& w : words) {
            if (w.text.size() > kMaxFieldLength) {
                fail(line, "a field of " + std::to_string(w.text.size()) + " characters, longer than the " +
                               std::to_string(kMaxFieldLength) + " a name or number may have");
                return;
            }
        }
        if (objectiveSense(card, words)) {
            m_card[0] = '*';
            return;
        }
        if (card[0] == '\t') {
            fail(line, "the card begins with a tab; a data card begins with a blank, a section card with its name");
        } else if (card[0] != ' ') {
            sectionCard(line, card, words);
        } else {
            dataCard(line, card);
        }
    }

    // Takes the OBJSENSE section's cards, which the caller turns into comments.
    bool objectiveSense(const std::string& card, const std::vector<Word>& words) {
        const bool sectionCard = !isBlank(card[0]);
        if (m_bSenseExpected) {
            m_bSenseExpected = false;
            // A section card that is not a sense word starts the next section: no sense was given.
            if (sectionCard && (words.size() != 1 || maxOrMinOf(words[0].text) == nullptr)) return false;
            takeSense(words, 0);
            return true;
        }
        if (!sectionCard || words[0].text != "OBJSENSE") return false;
        if (words.size() == 1) {
            m_bSenseExpected = true;
        } else {
            takeSense(words, 1);
        }
        return true;
    }

    void takeSense(const std::vector<Word>& words, std::size_t first) {
        const char* maxOrMin = words.size() == first + 1 ? maxOrMinOf(words[first].text) : nullptr;
        if (maxOrMin != nullptr) {
            m_result.maxOrMin = maxOrMin;
            return;
        }
        std::string given;
        for (std::size_t i = first; i < words.size(); ++i) {
            if (i > first) given += ' ';
            given += words[i].text;
        }
        m_sSenseError = "its OBJSENSE section gives " + given + " where MAX, MAXIMIZE, MIN or MINIMIZE belongs";
    }

    void uncarried(int line, std::string_view name) {
        fail(line, "the " + std::string(name) + " section is not read from MPS files, and the model cannot be solved without it");
    }

    void sectionCard(int line, const std::string& card, const std::vector<Word>& words) {
        const std::string name(words[0].text);
        Section section = kNone;
        for (int s = kName; s <= kEndata; ++s) {
            if (name == kSectionNames[s]) section = static_cast<Section>(s);
        }
        if (section == kNone) {
            if (isOneOf(name, kUncarriedSections)) {
                uncarried(line, name);
            } else {
                fail(line, "the card begins with " + name + ", which is no section of an MPS file");
            }
            return;
        }
        if (section <= m_section) {
            fail(line, section == m_section
                           ? "the " + name + " section is given twice"
                           : "the " + name + " section comes after the " + kSectionNames[m_section] + " section");
            return;
        }
        // NAME, ROWS and COLUMNS begin every file in this order; the others may be left out.
        const Section required = section <= kColumns ? static_cast<Section>(section - 1) : kColumns;
        if (m_section < required) {
            fail(line, m_section == kNone
                           ? "the file begins with " + name + " where the NAME card belongs"
                           : "the " + name + " section comes before the " + kSectionNames[required] + " section");
            return;
        }
        // A file may leave RHS out, its right-hand sides all 0, but CoinMpsIO
        // then refuses the card after COLUMNS: an empty RHS section goes before it.
        m_bRhsInserted = m_section == kColumns && section > kRhs;
        m_section = section;
        if (section == kName) nameCard(line, card, words);
    }

    // CoinMpsIO reads free format when the rest of the NAME card after the
    // problem name holds "FREE" or "VALUES", and numbers coded as IEEE bytes when it holds "IEEE".
    void nameCard(int line, const std::string& card, const std::vector<Word>& words) {
        if (words.size() < 3) return;
        const std::string rest = card.substr(words[1].start + words[1].text.size());
        if (rest.find("IEEE") != std::string::npos) {
            fail(line, "numbers coded as IEEE bytes are not read");
            return;
        }
        m_bFreeFormat = rest.find("FREE") != std::string::npos || rest.find("VALUES") != std::string::npos;
    }

    // Reads the fields of a data card as CoinMpsIO would and puts them back
    // into m_card in a layout it cannot misread. The fields and the new card
    // are kept in buffers reused from card to card.
    void dataCard(int line, const std::string& card) {
        if (m_section == kNone || m_section == kName) {
            fail(line, "a data card stands outside the sections ROWS, COLUMNS, RHS, RANGES and BOUNDS");
            return;
        }
        FieldReader reader(card, !m_bFreeFormat, &m_bEightCharacterNames);
        m_type.clear();
        m_fieldCount = 0;
        bool complete = false;
        switch (m_section) {
            case kRows:
                reader.word(m_type);
                reader.name(nextField());
                complete = isOneOf(m_type, kRowTypes) && !m_fields[0].empty();
                break;
            case kColumns:
                if (!columnsCard(line, card, reader)) return;
                complete = m_fieldCount == 3 || m_fieldCount == 5;
                break;
            case kRhs:
            case kRanges:
                setName(reader);
                reader.name(nextField());
                if (!reader.atEnd()) reader.word(nextField());
                if (!reader.atEnd()) reader.name(nextField());
                while (!reader.atEnd() && m_fieldCount < 6) reader.word(nextField());
                complete = (m_fieldCount == 3 || m_fieldCount == 5) && !m_fields[1].empty();
                break;
            case kBounds:
                reader.word(m_type);
                setName(reader);
                reader.name(nextField());
                if (!reader.atEnd()) reader.word(nextField());
                complete = isOneOf(m_type, kBoundTypes) && !m_fields[1].empty();
                break;
            default:
                break;
        }
        if (!complete || !reader.atEnd()) {
            fail(line, kCardForms[m_section]);
            return;
        }
        // A sign joins the field after it; CoinMpsIO loses its place on a card that ends in a lone one.
        for (std::size_t f = 0; f < m_fieldCount; ++f) {
            const std::string& field = m_fields[f];
            if (field.size() == 1 && (field[0] == '+' || field[0] == '-')) {
                fail(line, "the card holds a lone " + field + " where a name or number belongs");
                return;
            }
        }
        cardOf(m_type, m_fields, m_fieldCount, m_rewritten);
        m_card.swap(m_rewritten);
    }

    // The next field's buffer, emptied.
    std::string& nextField() {
        if (m_fieldCount == m_fields.size()) m_fields.emplace_back();
        std::string& field = m_fields[m_fieldCount++];
        field.clear();
        return field;
    }

    // A set name, or none where fixed format leaves it blank.
    void setName(FieldReader& reader) {
        std::string& field = nextField();
        if (!reader.blankSetName()) reader.name(field);
    }

    // A COLUMNS card: a column with one or two coefficients, or a marker.
    bool columnsCard(int line, const std::string& card, FieldReader& reader) {
        // CoinMpsIO reads S1, S2 or S3 before a name as a set's type on a card that mentions MARKER.
        if (card.find("MARKER") != std::string::npos) {
            FieldReader typeReader(card, false, &m_bEightCharacterNames);
            std::string first;
            typeReader.word(first);
            if (first == "S1" || first == "S2" || first == "S3") {
                fail(line, kSetsNotCarried);
                return false;
            }
        }
        reader.name(nextField());
        reader.name(nextField());
        if (m_fields[1].compare(0, 8, "'MARKER'") == 0) {
            reader.word(nextField());
            if (!reader.atEnd() || m_fields[1] != "'MARKER'") {
                fail(line, kCardForms[kColumns]);
                return false;
            }
            return marker(line, m_fields[2]);
        }
        if (!reader.atEnd()) reader.word(nextField());
        if (!reader.atEnd()) reader.name(nextField());
        while (!reader.atEnd() && m_fieldCount < 6) reader.word(nextField());
        return true;
    }

    bool marker(int line, const std::string& kind) {
        if (kind == "'INTORG'" || kind == "'INTEND'") return true;
        if (kind == "'SOSORG'" || kind == "'SOSEND'") {
            fail(line, kSetsNotCarried);
        } else {
            fail(line, "a marker card marks 'INTORG' or 'INTEND'");
        }
        return false;
    }

    std::string& m_text;
    std::string m_card;
    // Buffers of the card in hand: its words, its type and fields, its rewritten form.
    std::vector<Word> m_words;
    std::string m_type;
    std::vector<std::string> m_fields;
    std::size_t m_fieldCount = 0;
    std::string m_rewritten;
    MpsCardCheck m_result;
    Section m_section = kNone;
    bool m_bFreeFormat = false;
    bool m_bEightCharacterNames = true;
    bool m_bSenseExpected = false;
    bool m_bRhsInserted = false;
    std::string m_sSenseError;
};

}  // namespace

MpsCardCheck checkMpsCards(std::string& text) { return CardChecker(text).run(); }
