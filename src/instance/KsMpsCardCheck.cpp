#include "KsMpsCardCheck.h"

#include "KsXmlText.h"

#include <CoinMpsIO.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

bool allBlank(std::string_view card) {
    for (char c : card) {
        if (!isBlank(c)) return false;
    }
    return true;
}

// Cards are mostly blanks and short fields; eight of their bytes are looked
// at together where the card has them (on little-endian machines, where the
// first byte is the word's lowest).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kWordsAtOnce = true;
#else
constexpr bool kWordsAtOnce = false;
#endif
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// The high bit set in each byte of w that is zero, and only there.
inline std::uint64_t zeroBytes(std::uint64_t w) { return ~(((w & kLows) + kLows) | w | kLows); }

// The high bit set in each of the eight bytes from p that is a blank.
inline std::uint64_t blankBytes(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return zeroBytes(w ^ 0x2020202020202020ULL) | zeroBytes(w ^ 0x0909090909090909ULL);
}

// A field of a card: a view of the card, valid while the card is unchanged.
struct Word {
    std::size_t start;
    std::string_view text;
};

// Where the field from card[p] ends as CoinMpsIO splits fields: at a blank,
// except that a lone "+" or "-" joins the field after it ("- 5" is one number).
std::size_t wordEnd(std::string_view card, std::size_t p, bool* joined = nullptr) {
    while (p < card.size()) {
        const std::size_t wordStart = p;
        while (p < card.size() && !isBlank(card[p])) ++p;
        const bool sign = p - wordStart == 1 && (card[wordStart] == '+' || card[wordStart] == '-');
        if (!sign) break;
        if (joined != nullptr) *joined = true;
        while (p < card.size() && isBlank(card[p])) ++p;
    }
    return p;
}

// The fields of a card as CoinMpsIO splits them, blanks of a joined field kept, into words.
void wordsOf(std::string_view card, std::vector<Word>& words) {
    words.clear();
    std::size_t p = 0;
    while (p < card.size()) {
        while (p < card.size() && isBlank(card[p])) ++p;
        const std::size_t start = p;
        p = wordEnd(card, p);
        if (p > start) words.push_back({start, card.substr(start, p - start)});
    }
}

// CoinMpsIO lays out the tabs of a fixed-format BOUNDS card at columns of its
// own and asserts the result short; here they become blanks up to the next
// field's column, so the reader gets a card without tabs.
std::string withoutTabs(std::string_view card) {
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
std::size_t firstNonText(std::string_view text, std::size_t begin, std::size_t end) {
    // Most cards are printable ASCII throughout: eight bytes at a time tell,
    // a byte below 0x20 (a tab too) or above 0x7E sending the rest of the
    // card, from its eight, to the byte-by-byte test.
    std::size_t i = begin;
    for (; i + 8 <= end; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
        const std::uint64_t above = ((w + kOnes) | w) & kHighs;
        if ((below | above) != 0) break;
    }
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            ++i;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length =
            c >= 0x80 ? xmlCharacterSequence(text.substr(0, end), i, &invalid) : 0;
        if (length == 0) return i;
        i += length;
    }
    return end;
}

std::string hexByte(unsigned char c) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

// A field of a card: card[begin, end) without its blanks, a view of the card
// itself unless blanks stand inside it (only a sign joined to its number, or
// a fixed format name, has them), then of kept.
std::string_view withoutBlanks(std::string_view card, std::size_t begin, std::size_t end, std::string& kept) {
    if (kWordsAtOnce && end - begin == 8) {
        // A name in its 8 columns: blanks, if any, only after its characters.
        const std::uint64_t blanks = blankBytes(card.data() + begin);
        if (blanks == 0) return card.substr(begin, 8);
        const std::size_t length = static_cast<std::size_t>(__builtin_ctzll(blanks)) / 8;
        if (blanks == (kHighs << (8 * length))) return card.substr(begin, length);
    }
    // A short name in its 8 columns ends in blanks.
    while (end > begin && isBlank(card[end - 1])) --end;
    const std::string_view field = card.substr(begin, end - begin);
    std::size_t inside = 0;
    while (inside < field.size() && !isBlank(field[inside])) ++inside;
    if (inside == field.size()) return field;
    kept.assign(field, 0, inside);
    for (std::size_t k = inside; k < field.size(); ++k) {
        if (!isBlank(field[k])) kept += field[k];
    }
    return kept;
}

// Reads the fields of a data card one after the other as CoinMpsIO reads
// them. In fixed format, while every name so far has had at most 8
// characters, it takes the name that begins in column 5, 15 or 40 as the 8
// columns from there without their blanks (names may hold blanks), unless the
// character after them is not a blank; then names are split at blanks for the
// rest of the file.
class FieldReader {
public:
    FieldReader(std::string_view card, bool fixedColumns, bool* eightCharacterNames)
        : m_card(card), m_bFixedColumns(fixedColumns), m_pEightCharacterNames(eightCharacterNames) {}

    bool atEnd() {
        skipBlanks();
        return m_position >= m_card.size();
    }

    // The next field split at blanks (see wordsOf), without its blanks; kept
    // holds it when the card's own text cannot.
    std::string_view word(std::string& kept) {
        skipBlanks();
        const std::size_t start = m_position;
        bool joined = false;
        m_position = wordEnd(m_card, m_position, &joined);
        // Only a sign joined to the word after it brings blanks in.
        if (!joined) return m_card.substr(start, m_position - start);
        return withoutBlanks(m_card, start, m_position, kept);
    }

    std::string_view name(std::string& kept) {
        skipBlanks();
        const std::size_t start = m_position;
        if (!m_bFixedColumns || !*m_pEightCharacterNames || (start != 4 && start != 14 && start != 39)) {
            return word(kept);
        }
        if (m_card.size() - start > 8 && m_card[start + 8] != ' ') {
            *m_pEightCharacterNames = false;
            return word(kept);
        }
        m_position = std::min(start + 8, m_card.size());
        return withoutBlanks(m_card, start, m_position, kept);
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
        if (kWordsAtOnce) {
            while (m_position + 8 <= m_card.size()) {
                const std::uint64_t other = ~blankBytes(m_card.data() + m_position) & kHighs;
                if (other != 0) {
                    m_position += static_cast<std::size_t>(__builtin_ctzll(other)) / 8;
                    return;
                }
                m_position += 8;
            }
        }
        while (m_position < m_card.size() && isBlank(m_card[m_position])) ++m_position;
    }

    std::string_view m_card;
    bool m_bFixedColumns;
    bool* m_pEightCharacterNames;
    std::size_t m_position = 0;
};

// The end of the word from card[at]: printable ASCII other than a blank.
std::size_t plainWordEnd(std::string_view card, std::size_t at) {
    if (kWordsAtOnce) {
        // The first of eight bytes below 0x21 or above 0x7E ends the word.
        for (; at + 8 <= card.size(); at += 8) {
            std::uint64_t w;
            std::memcpy(&w, card.data() + at, 8);
            const std::uint64_t other = ((w - kOnes * 0x21) & ~w & kHighs) | (((w + kOnes) | w) & kHighs);
            if (other != 0) return at + static_cast<std::size_t>(__builtin_ctzll(other)) / 8;
        }
    }
    while (at < card.size() && card[at] > ' ' && card[at] < 0x7F) ++at;
    return at;
}

// Whether card[from, to) holds only blanks (not tabs).
bool onlyBlanks(std::string_view card, std::size_t from, std::size_t to) {
    constexpr std::uint64_t kBlanks = kOnes * ' ';
    for (; from + 8 <= to; from += 8) {
        std::uint64_t w;
        std::memcpy(&w, card.data() + from, 8);
        if (w != kBlanks) return false;
    }
    if (from == to) return true;
    if (kWordsAtOnce && to >= 8) {
        // The eight bytes that end at to, of which the last to - from count.
        std::uint64_t w;
        std::memcpy(&w, card.data() + to - 8, 8);
        return ((w ^ kBlanks) >> (8 * (8 - (to - from)))) == 0;
    }
    for (; from < to; ++from) {
        if (card[from] != ' ') return false;
    }
    return true;
}

// Whether the word card[from, to) is a word of its own that fits a field: not
// empty, not a lone sign (which joins the word after it, or is refused).
bool plainField(std::string_view card, std::size_t from, std::size_t to, std::size_t most) {
    return to > from && to - from <= most && !(to - from == 1 && (card[from] == '+' || card[from] == '-'));
}

// Whether a COLUMNS, RHS or RANGES card stands in the standard columns, as
// most files' cards do: blanks in columns 1 to 4, names of at most 8
// characters from columns 5 and 15, a number from column 25, perhaps a second
// name and number from columns 40 and 50, blanks only between and after them,
// printable ASCII throughout. CoinMpsIO reads such a card as its words in
// either of its ways, the full check would accept it and write it anew as
// itself (see RewrittenCard), so it goes as it stands. Cards that mention a
// marker, and any other layout, take the full check.
bool inStandardColumns(std::string_view card) {
    if (card.size() < 25 || card.size() > kMaxCardLength || !onlyBlanks(card, 0, 4)) return false;
    const std::size_t name = plainWordEnd(card, 4);
    if (!plainField(card, 4, name, 8) || !onlyBlanks(card, name, 14)) return false;
    const std::size_t row = plainWordEnd(card, 14);
    if (!plainField(card, 14, row, 8) || !onlyBlanks(card, row, 24)) return false;
    const std::size_t value = plainWordEnd(card, 24);
    if (!plainField(card, 24, value, kMaxFieldLength)) return false;
    if (!onlyBlanks(card, value, card.size())) {
        if (value > 38 || card.size() < 50 || !onlyBlanks(card, value, 39)) return false;
        const std::size_t secondRow = plainWordEnd(card, 39);
        if (!plainField(card, 39, secondRow, 8) || !onlyBlanks(card, secondRow, 49)) return false;
        const std::size_t secondValue = plainWordEnd(card, 49);
        if (!plainField(card, 49, secondValue, kMaxFieldLength) || !onlyBlanks(card, secondValue, card.size())) {
            return false;
        }
    }
    return card.find("MARKER") == std::string_view::npos;
}

// The same for a ROWS or BOUNDS card: its type (of those the section takes)
// from column 2, blanks up to column 5, then a name from column 5 (for ROWS,
// the row) or a set name, a column name from column 15 and perhaps a number
// from column 25 (for BOUNDS). Only COLUMNS cards are read as markers.
bool typedCardInStandardColumns(std::string_view card, bool bounds) {
    if (card.size() < 5 || card.size() > kMaxCardLength || card[0] != ' ') return false;
    const std::size_t typeEnd = plainWordEnd(card, 1);
    if (typeEnd > 3 || !onlyBlanks(card, typeEnd, 4)) return false;
    const std::string_view type = card.substr(1, typeEnd - 1);
    if (bounds ? !isOneOf(type, kBoundTypes) : !isOneOf(type, kRowTypes)) return false;
    const std::size_t name = plainWordEnd(card, 4);
    if (!plainField(card, 4, name, 8)) return false;
    if (!bounds) return onlyBlanks(card, name, card.size());
    if (card.size() <= 14 || !onlyBlanks(card, name, 14)) return false;
    const std::size_t column = plainWordEnd(card, 14);
    if (!plainField(card, 14, column, 8)) return false;
    if (onlyBlanks(card, column, card.size())) return true;
    if (card.size() <= 24 || !onlyBlanks(card, column, 24)) return false;
    const std::size_t value = plainWordEnd(card, 24);
    return plainField(card, 24, value, kMaxFieldLength) && onlyBlanks(card, value, card.size());
}

// A card of a type and fields that CoinMpsIO reads back as these fields in
// either of its ways: fields in the standard columns, none holding a blank,
// and no name of more than 8 characters in column 5, 15 or 40. It is written
// into a buffer kept at a size that any card fits.
class RewrittenCard {
public:
    // Room for a blank, a type and six fields of the longest length in the
    // columns, or a blank after each.
    static constexpr std::size_t kRoom = 64 + 8 * (kMaxFieldLength + 2);

    RewrittenCard() : m_text(kRoom, ' ') {}

    std::string_view write(std::string_view type, const std::string_view* fields, std::size_t count) {
        static const std::size_t kColumns[] = {4, 14, 24, 39, 49};
        char* card = &m_text[0];
        std::size_t size = 0;
        card[size++] = ' ';
        size = put(card, size, type);
        for (std::size_t i = 0; i < count; ++i) {
            if (fields[i].empty()) continue;
            std::size_t at = std::max(i < 5 ? kColumns[i] : 0, size + 1);
            if (fields[i].size() > 8 && (at == 4 || at == 14 || at == 39)) ++at;
            std::memset(card + size, ' ', at - size);
            size = put(card, at, fields[i]);
        }
        m_size = size;
        return view();
    }

    std::string_view view() const { return std::string_view(m_text.data(), m_size); }

private:
    static std::size_t put(char* card, std::size_t at, std::string_view part) {
        // An empty view may hold no pointer at all.
        if (!part.empty()) std::memcpy(card + at, part.data(), part.size());
        return at + part.size();
    }

    std::string m_text;
    std::size_t m_size = 0;
};

class CardChecker {
public:
    explicit CardChecker(const std::string& text) : m_text(text) {}

    // Checks the whole text and tells the cards CoinMpsIO gets for it.
    MpsCardCheck run() {
        MpsCardCheck check;
        while (nextCard(check)) {
        }
        finish();
        check.error = m_error;
        check.maxOrMin = m_maxOrMin;
        if (!check.error.empty()) {
            check.pieces.clear();
            check.written.clear();
        }
        return check;
    }

private:
    // Checks the next line and adds its card with its line end to check (after
    // an RHS card where one must go before it); false after ENDATA, at the end
    // of the text and once a card is refused.
    bool nextCard(MpsCardCheck& check) {
        while (m_start < m_text.size() && m_error.empty() && m_section != kEndata) {
            const std::size_t start = m_start;
            const std::size_t next = takeLine();
            const std::string_view card = checkLine();
            if (!m_error.empty()) return false;
            if (m_bRhsInserted) {
                m_bRhsInserted = false;
                handOnWritten(check, "RHS", "\n");
            }
            if (card.data() == m_text.data() + start || readAsWritten(card)) {
                handOn(check, false, start, next - start);
            } else {
                handOnWritten(check, card, std::string_view(m_text).substr(m_lineEnd, next - m_lineEnd));
            }
            return true;
        }
        return false;
    }

    // Whether the line is the card written for it with blanks after it, which
    // CoinMpsIO drops: most files' data cards are, and go as they stand.
    bool readAsWritten(std::string_view card) const {
        return card.data() == m_rewritten.view().data() && m_line.size() >= card.size() &&
               m_line.compare(0, card.size(), card) == 0 &&
               m_line.find_first_not_of(' ', card.size()) == std::string_view::npos;
    }

    static void handOn(MpsCardCheck& check, bool written, std::size_t begin, std::size_t size) {
        if (!check.pieces.empty()) {
            MpsCardPiece& last = check.pieces.back();
            if (last.written == written && last.begin + last.size == begin) {
                last.size += size;
                return;
            }
        }
        check.pieces.push_back({written, begin, size});
    }

    static void handOnWritten(MpsCardCheck& check, std::string_view card, std::string_view lineEnd) {
        const std::size_t begin = check.written.size();
        check.written += card;
        check.written += lineEnd;
        handOn(check, true, begin, card.size() + lineEnd.size());
    }

    // Checks the lines after ENDATA, then whether the file ends as it must.
    void finish() {
        while (m_start < m_text.size() && m_error.empty()) {
            takeLine();
            checkLine();
        }
        if (m_error.empty() && m_section != kEndata) {
            m_error = m_section == kNone ? "it holds no NAME card" : "it ends without an ENDATA card";
        }
        if (m_error.empty()) m_error = m_sSenseError;
    }

    // Takes the line at m_start, without its line end (a CR before the LF
    // belongs to it), as m_line; returns where the next line begins.
    std::size_t takeLine() {
        ++m_lineNumber;
        const std::size_t start = m_start;
        const char* newline =
            static_cast<const char*>(std::memchr(m_text.data() + start, '\n', m_text.size() - start));
        std::size_t end = newline == nullptr ? m_text.size() : static_cast<std::size_t>(newline - m_text.data());
        const std::size_t next = newline == nullptr ? end : end + 1;
        if (end > start && m_text[end - 1] == '\r') --end;
        m_line = std::string_view(m_text).substr(start, end - start);
        m_lineEnd = end;
        m_start = next;
        return next;
    }

    void fail(const std::string& why) { m_error = "line " + std::to_string(m_lineNumber) + ": " + why; }

    // Checks m_line and returns the card that CoinMpsIO gets for it: the line
    // itself, or a rewritten card that it cannot misread.
    std::string_view checkLine() {
        std::string_view card = m_line;
        // After ENDATA nothing is handed on, whatever it holds; only a section
        // the converter does not carry, written after the end, is refused.
        if (m_section == kEndata) {
            wordsOf(card, m_words);
            if (!m_words.empty() && !isBlank(card[0]) && isOneOf(m_words[0].text, kUncarriedSections)) {
                uncarried(m_words[0].text);
            }
            return card;
        }
        if (!m_bSenseExpected) {
            const bool plain = m_section == kColumns || m_section == kRhs || m_section == kRanges
                                   ? inStandardColumns(card)
                                   : (m_section == kRows || m_section == kBounds) &&
                                         typedCardInStandardColumns(card, m_section == kBounds);
            if (plain) return card;
        }
        const std::size_t bad = firstNonText(card, 0, card.size());
        if (bad != card.size()) {
            fail("the byte " + hexByte(static_cast<unsigned char>(card[bad])) + " is not text");
            return card;
        }
        const bool tabsToLayOut = m_section == kBounds && !m_bFreeFormat && card.find('\t') != std::string_view::npos;
        // Most cards are data cards too short to hold a field too long: they
        // need no words (a section's or a sense's card does) unless they are blank.
        if (!card.empty() && card[0] == ' ' && card.size() <= kMaxFieldLength && !m_bSenseExpected && !tabsToLayOut) {
            return allBlank(card) ? card : dataCard(card);
        }
        if (tabsToLayOut) {
            m_card = withoutTabs(card);
            card = m_card;
        }
        if (card.size() > kMaxCardLength) {
            fail("the card is longer than " + std::to_string(kMaxCardLength) + " characters");
            return card;
        }
        wordsOf(card, m_words);
        const std::vector<Word>& words = m_words;
        if (words.empty() || card[0] == '*') return card;
        // CoinMpsIO reads "#" as a comment only before the first section.
        if (card[0] == '#') return commented(card);
        for (const Word& w : words) {
            if (w.text.size() > kMaxFieldLength) {
                fail("a field of " + std::to_string(w.text.size()) + " characters, longer than the " +
                     std::to_string(kMaxFieldLength) + " a name or number may have");
                return card;
            }
        }
        if (objectiveSense(card, words)) return commented(card);
        if (card[0] == '\t') {
            fail("the card begins with a tab; a data card begins with a blank, a section card with its name");
        } else if (card[0] != ' ') {
            sectionCard(card, words);
        } else {
            return dataCard(card);
        }
        return card;
    }

    // The card as a comment card.
    std::string_view commented(std::string_view card) {
        if (card.data() != m_card.data()) m_card.assign(card);
        m_card[0] = '*';
        return m_card;
    }

    // Takes the OBJSENSE section's cards, which the caller turns into comments.
    bool objectiveSense(std::string_view card, const std::vector<Word>& words) {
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
            m_maxOrMin = maxOrMin;
            return;
        }
        std::string given;
        for (std::size_t i = first; i < words.size(); ++i) {
            if (i > first) given += ' ';
            given += words[i].text;
        }
        m_sSenseError = "its OBJSENSE section gives " + given + " where MAX, MAXIMIZE, MIN or MINIMIZE belongs";
    }

    void uncarried(std::string_view name) {
        fail("the " + std::string(name) +
             " section is not read from MPS files, and the model cannot be solved without it");
    }

    void sectionCard(std::string_view card, const std::vector<Word>& words) {
        const std::string name(words[0].text);
        Section section = kNone;
        for (int s = kName; s <= kEndata; ++s) {
            if (name == kSectionNames[s]) section = static_cast<Section>(s);
        }
        if (section == kNone) {
            if (isOneOf(name, kUncarriedSections)) {
                uncarried(name);
            } else {
                fail("the card begins with " + name + ", which is no section of an MPS file");
            }
            return;
        }
        if (section <= m_section) {
            fail(section == m_section
                           ? "the " + name + " section is given twice"
                           : "the " + name + " section comes after the " + kSectionNames[m_section] + " section");
            return;
        }
        // NAME, ROWS and COLUMNS begin every file in this order; the others may be left out.
        const Section required = section <= kColumns ? static_cast<Section>(section - 1) : kColumns;
        if (m_section < required) {
            fail(m_section == kNone
                           ? "the file begins with " + name + " where the NAME card belongs"
                           : "the " + name + " section comes before the " + kSectionNames[required] + " section");
            return;
        }
        // A file may leave RHS out, its right-hand sides all 0, but CoinMpsIO
        // then refuses the card after COLUMNS: an empty RHS section goes before it.
        m_bRhsInserted = m_section == kColumns && section > kRhs;
        m_section = section;
        if (section == kName) nameCard(card, words);
    }

    // CoinMpsIO reads free format when the rest of the NAME card after the
    // problem name holds "FREE" or "VALUES", and numbers coded as IEEE bytes when it holds "IEEE".
    void nameCard(std::string_view card, const std::vector<Word>& words) {
        if (words.size() < 3) return;
        const std::string_view rest = card.substr(words[1].start + words[1].text.size());
        if (rest.find("IEEE") != std::string_view::npos) {
            fail("numbers coded as IEEE bytes are not read");
            return;
        }
        m_bFreeFormat = rest.find("FREE") != std::string_view::npos || rest.find("VALUES") != std::string_view::npos;
    }

    // Reads the fields of a data card as CoinMpsIO would and returns them laid
    // out again in a card it cannot misread. The fields and the new card are
    // kept in buffers reused from card to card.
    std::string_view dataCard(std::string_view card) {
        if (m_section == kNone || m_section == kName) {
            fail("a data card stands outside the sections ROWS, COLUMNS, RHS, RANGES and BOUNDS");
            return card;
        }
        FieldReader reader(card, !m_bFreeFormat, &m_bEightCharacterNames);
        m_type = std::string_view();
        m_fieldCount = 0;
        bool complete = false;
        switch (m_section) {
            case kRows:
                m_type = reader.word(m_typeKept);
                nextField(reader.name(keptField()));
                complete = isOneOf(m_type, kRowTypes) && !m_fields[0].empty();
                break;
            case kColumns:
                if (!columnsCard(card, reader)) return card;
                complete = m_fieldCount == 3 || m_fieldCount == 5;
                break;
            case kRhs:
            case kRanges:
                setName(reader);
                nextField(reader.name(keptField()));
                if (!reader.atEnd()) nextField(reader.word(keptField()));
                if (!reader.atEnd()) nextField(reader.name(keptField()));
                while (!reader.atEnd() && m_fieldCount < kMostFields) nextField(reader.word(keptField()));
                complete = (m_fieldCount == 3 || m_fieldCount == 5) && !m_fields[1].empty();
                break;
            case kBounds:
                m_type = reader.word(m_typeKept);
                setName(reader);
                nextField(reader.name(keptField()));
                if (!reader.atEnd()) nextField(reader.word(keptField()));
                complete = isOneOf(m_type, kBoundTypes) && !m_fields[1].empty();
                break;
            default:
                break;
        }
        if (!complete || !reader.atEnd()) {
            fail(kCardForms[m_section]);
            return card;
        }
        // A sign joins the field after it; CoinMpsIO loses its place on a card that ends in a lone one.
        for (std::size_t f = 0; f < m_fieldCount; ++f) {
            const std::string_view field = m_fields[f];
            if (field.size() == 1 && (field[0] == '+' || field[0] == '-')) {
                fail("the card holds a lone " + std::string(field) + " where a name or number belongs");
                return card;
            }
        }
        // A complete card has at most five fields besides its type: in their
        // columns they take far fewer than the reader's kMaxCardLength characters.
        return m_rewritten.write(m_type, m_fields, m_fieldCount);
    }

    // The buffer for the next field, should it hold blanks.
    std::string& keptField() { return m_fieldsKept[m_fieldCount]; }

    void nextField(std::string_view field) { m_fields[m_fieldCount++] = field; }

    // A set name, or none where fixed format leaves it blank.
    void setName(FieldReader& reader) {
        std::string_view name;
        if (!reader.blankSetName()) name = reader.name(keptField());
        nextField(name);
    }

    // A COLUMNS card: a column with one or two coefficients, or a marker.
    bool columnsCard(std::string_view card, FieldReader& reader) {
        // CoinMpsIO reads S1, S2 or S3 before a name as a set's type on a card that mentions MARKER.
        if (card.find("MARKER") != std::string_view::npos) {
            FieldReader typeReader(card, false, &m_bEightCharacterNames);
            std::string kept;
            const std::string_view first = typeReader.word(kept);
            if (first == "S1" || first == "S2" || first == "S3") {
                fail(kSetsNotCarried);
                return false;
            }
        }
        nextField(reader.name(keptField()));
        nextField(reader.name(keptField()));
        if (m_fields[1].compare(0, 8, "'MARKER'") == 0) {
            nextField(reader.word(keptField()));
            if (!reader.atEnd() || m_fields[1] != "'MARKER'") {
                fail(kCardForms[kColumns]);
                return false;
            }
            return marker(m_fields[2]);
        }
        if (!reader.atEnd()) nextField(reader.word(keptField()));
        if (!reader.atEnd()) nextField(reader.name(keptField()));
        while (!reader.atEnd() && m_fieldCount < kMostFields) nextField(reader.word(keptField()));
        return true;
    }

    bool marker(std::string_view kind) {
        if (kind == "'INTORG'" || kind == "'INTEND'") return true;
        if (kind == "'SOSORG'" || kind == "'SOSEND'") {
            fail(kSetsNotCarried);
        } else {
            fail("a marker card marks 'INTORG' or 'INTEND'");
        }
        return false;
    }

    // A card holds at most six fields besides its type: more make it incomplete.
    static constexpr std::size_t kMostFields = 6;

    // The file's text, the position of the line after the one in hand, and
    // that line: its number, its card and where its line end begins.
    const std::string& m_text;
    std::size_t m_start = 0;
    int m_lineNumber = 0;
    std::string_view m_line;
    std::size_t m_lineEnd = 0;
    // Buffers of the card in hand: the line with its tabs laid out, the card
    // rewritten, its words, its type and fields (views of the card, or of
    // their own buffers).
    std::string m_card;
    RewrittenCard m_rewritten;
    std::vector<Word> m_words;
    std::string_view m_type;
    std::string m_typeKept;
    std::string_view m_fields[kMostFields + 1];
    std::string m_fieldsKept[kMostFields + 1];
    std::size_t m_fieldCount = 0;
    Section m_section = kNone;
    bool m_bFreeFormat = false;
    bool m_bEightCharacterNames = true;
    bool m_bSenseExpected = false;
    bool m_bRhsInserted = false;
    std::string m_error;
    std::string m_maxOrMin;
    std::string m_sSenseError;
};

}  // namespace

MpsCardCheck checkMpsCards(const std::string& text) { return CardChecker(text).run(); }
