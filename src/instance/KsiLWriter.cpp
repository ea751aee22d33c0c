/*
 * Turns an in-memory KsInstance into KsiL text, checking the linear constraint arrays on the way.
 * writeKsiL calls writeDocument twice with the same instance, and one KsiLText per pass travels
 * through the section writers, which append straight to its string. Both passes take the same
 * branches, so the size measured by the first fits the second, and an array that is too short is
 * refused in the first. Equal neighbouring variables, objectives and constraints pass through
 * writeRuns, which hands each group to a section's own lambda as one element with a run length.
 */
#include "KsiLWriter.h"

#include "ErrorClass.h"
#include "KsBase64.h"
#include "KsDocumentText.h"
#include "KsNumberText.h"

#include <cfloat>
#include <cmath>
#include <string_view>

namespace {

// The document is written twice: first only measured, its text dropped piece
// by piece as it fills, then into a string of exactly that size. Writing a
// large model so needs little more memory than its text.
class KsiLText {
public:
    KsiLText(bool whiteSpace, bool base64, bool measuring)
        : m_bWhiteSpace(whiteSpace), m_bWriteBase64(base64), m_bMeasuring(measuring) {}

    // The section writers append here directly. In the measuring pass it holds only the text since
    // the last drop, so the length so far comes from size(), not from s.size().
    std::string s;

    bool base64() const { return m_bWriteBase64; }
    void lf() { appendLineEnd(s, m_bWhiteSpace); }
    // Called between elements.
    void piece() {
        // The text may vanish here, so no writer may keep a position in s across a call or look
        // back at what it wrote.
        if (m_bMeasuring && s.size() >= kPiece) {
            m_measured += s.size();
            s.clear();
        }
    }
    std::size_t size() const { return m_measured + s.size(); }

    // One base64BinaryData block of count elements; the measuring pass only
    // counts the length of its text.
    template <class T>
    void base64Block(const T* el, int count) {
        appendOpenStartTag(s, "base64BinaryData");
        appendIntegerAttribute(s, "sizeOf", static_cast<int>(sizeof(T)));
        s += "  >";
        if (m_bMeasuring) {
            // Only the length is added, without encoding anything, so the largest arrays cost the
            // measuring pass no time or memory. It has to agree with what appendLittleEndianBase64
            // appends. As the total is used only to reserve space, a difference would change the
            // memory used and not the text.
            m_measured += base64Length(static_cast<std::size_t>(count) * sizeof(T));
        } else {
            appendLittleEndianBase64(s, el, count);
        }
        appendEndTag(s, "base64BinaryData");
        lf();
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;
    bool m_bWhiteSpace;
    bool m_bWriteBase64;
    bool m_bMeasuring;
    std::size_t m_measured = 0;
};

[[noreturn]] void refuse(const std::string& problem) { throw ErrorClass("writeKsiL: " + problem); }

// Entry k of a section's array, null when the array itself is missing.
template <class Entry>
const Entry* entryAt(Entry* const* array, int k) {
    // A missing array thus reads as an array of missing entries, and callers need one null test
    // for both cases.
    return array == nullptr ? nullptr : array[k];
}

// The number of entries from p on that are present and the same as entry p.
template <class Entry, class Same>
int runFrom(Entry* const* array, int p, int count, Same same) {
    // Entry p must be present, since first is dereferenced below without a test; writeRuns has
    // checked it.
    const Entry* first = entryAt(array, p);
    int run = 1;
    while (p + run < count) {
        const Entry* next = entryAt(array, p + run);
        // Each entry is compared with the first of the run, and a gap ends the run, so that equal
        // entries on both sides of a missing one become two runs.
        if (next == nullptr || !same(*first, *next)) break;
        ++run;
    }
    return run;
}

// Writes the present entries of a section as runs of equal neighbours.
template <class Entry, class Same, class WriteRun>
void writeRuns(KsiLText& out, Entry* const* array, int count, Same same, WriteRun writeRun) {
    // The step is taken in the body: one for a missing entry, the whole run otherwise. For A, A,
    // B, missing, B the position goes 0, 2, 3, 4 and the runs written are 2, 1 and 1.
    for (int p = 0; p < count;) {
        const Entry* entry = entryAt(array, p);
        if (entry == nullptr) {
            ++p;
            continue;
        }
        const int run = runFrom(array, p, count, same);
        writeRun(*entry, run);
        out.lf();
        out.piece();
        p += run;
    }
}

// For variables, objectives and constraints the count is that of the entries and not of the
// elements below: three equal variables give a count of 3 and a single var element with a run of
// 3.
void sectionStart(KsiLText& out, const char* tag, const char* countName, int count) {
    appendOpenStartTag(out.s, tag);
    appendIntegerAttribute(out.s, countName, count);
    out.s += '>';
    out.lf();
}

void endTag(KsiLText& out, const char* tag) {
    appendEndTag(out.s, tag);
    out.lf();
}

void writeVariables(KsiLText& out, const Variables* section) {
    if (section == nullptr || section->numberOfVariables < 1) return;
    sectionStart(out, "variables", "numberOfVariables", section->numberOfVariables);
    // Every field that the lambda below writes must be compared here, or variables that differ
    // would be merged into one element. A NaN bound is unequal even to itself, so such a variable
    // stays alone.
    const auto same = [](const Variable& a, const Variable& b) {
        return a.name == b.name && a.type == b.type && a.lb == b.lb && a.ub == b.ub;
    };
    writeRuns(out, section->var, section->numberOfVariables, same, [&out](const Variable& v, int run) {
        appendOpenStartTag(out.s, "var");
        if (!v.name.empty()) appendAttribute(out.s, "name", v.name);
        // The type is a single character without a terminating NUL, hence the view of length 1.
        if (v.type != 'C') appendAttribute(out.s, "type", std::string_view(&v.type, 1));
        // Bounds are left out at the values that an absent attribute stands for, 0 below and
        // DBL_MAX above. An infinite upper bound is not DBL_MAX and is written.
        if (v.lb != 0) appendNumberAttribute(out.s, "lb", v.lb);
        if (v.ub != DBL_MAX) appendNumberAttribute(out.s, "ub", v.ub);
        appendMultAttribute(out.s, run);
        out.s += "/>";
    });
    endTag(out, "variables");
}

// Compares position by position, including entries that are never written. Objectives whose text
// would be alike can therefore still come out as separate elements, for example when only one of
// them holds an extra coefficient with a negative index.
bool sameCoefficients(const Objective& a, const Objective& b) {
    if (a.numberOfObjCoef != b.numberOfObjCoef) return false;
    for (int k = 0; k < a.numberOfObjCoef; ++k) {
        const ObjCoef* x = entryAt(a.coef, k);
        const ObjCoef* y = entryAt(b.coef, k);
        if (x == nullptr || y == nullptr) {
            // At least one of the two is null here, so the pointers differ exactly when only one
            // entry is missing; two missing entries count as equal.
            if (x != y) return false;
        } else if (x->idx != y->idx || x->value != y->value) {
            return false;
        }
    }
    return true;
}

// Coefficients without an entry or with a negative index are not written.
const ObjCoef* writtenCoefficient(const Objective& o, int k) {
    const ObjCoef* c = entryAt(o.coef, k);
    return c != nullptr && c->idx >= 0 ? c : nullptr;
}

void writeObjectives(KsiLText& out, const Objectives* section) {
    if (section == nullptr || section->numberOfObjectives < 1) return;
    sectionStart(out, "objectives", "numberOfObjectives", section->numberOfObjectives);
    const auto same = [](const Objective& a, const Objective& b) {
        return a.name == b.name && a.maxOrMin == b.maxOrMin && a.constant == b.constant && a.weight == b.weight &&
               sameCoefficients(a, b);
    };
    writeRuns(out, section->obj, section->numberOfObjectives, same, [&out](const Objective& o, int run) {
        int written = 0;
        // The count goes into the start tag, so it is taken before the children are written and by
        // the same test as the loop below. Indexes 0, -1 and 4 give 2.
        for (int k = 0; k < o.numberOfObjCoef; ++k) written += writtenCoefficient(o, k) != nullptr;
        appendOpenStartTag(out.s, "obj");
        if (!o.maxOrMin.empty()) appendAttribute(out.s, "maxOrMin", o.maxOrMin);
        if (o.constant != 0) appendNumberAttribute(out.s, "constant", o.constant);
        if (!(o.weight == 1)) appendNumberAttribute(out.s, "weight", o.weight);
        if (!o.name.empty()) appendAttribute(out.s, "name", o.name);
        appendIntegerAttribute(out.s, "numberOfObjCoef", written);
        appendMultAttribute(out.s, run);
        out.s += '>';
        out.lf();
        for (int k = 0; k < o.numberOfObjCoef; ++k) {
            const ObjCoef* c = writtenCoefficient(o, k);
            if (c == nullptr) continue;
            appendOpenStartTag(out.s, "coef");
            appendIntegerAttribute(out.s, "idx", c->idx);
            out.s += '>';
            appendDoubleText(out.s, c->value);
            appendEndTag(out.s, "coef");
            out.lf();
            // One objective may have very many coefficients, so the measuring pass drops text
            // inside the element too, not just between objectives.
            out.piece();
        }
        // No line end follows, because writeRuns adds it after each element.
        appendEndTag(out.s, "obj");
    });
    endTag(out, "objectives");
}

void writeConstraints(KsiLText& out, const Constraints* section) {
    if (section == nullptr || section->numberOfConstraints < 1) return;
    sectionStart(out, "constraints", "numberOfConstraints", section->numberOfConstraints);
    const auto same = [](const Constraint& a, const Constraint& b) {
        return a.name == b.name && a.constant == b.constant && a.lb == b.lb && a.ub == b.ub;
    };
    writeRuns(out, section->con, section->numberOfConstraints, same, [&out](const Constraint& c, int run) {
        appendOpenStartTag(out.s, "con");
        if (!c.name.empty()) appendAttribute(out.s, "name", c.name);
        if (c.constant != 0) appendNumberAttribute(out.s, "constant", c.constant);
        // The lower bound left out here is -DBL_MAX, whereas for a variable it is 0.
        if (c.lb != -DBL_MAX) appendNumberAttribute(out.s, "lb", c.lb);
        if (c.ub != DBL_MAX) appendNumberAttribute(out.s, "ub", c.ub);
        appendMultAttribute(out.s, run);
        out.s += "/>";
    });
    endTag(out, "constraints");
}

bool hasElements(const IntVector* v) { return v != nullptr && v->numberOfEl > 0; }

// Refuses an array that cannot supply count entries.
template <class Vector>
void requireEntries(const Vector* v, int count, const char* array, const std::string& why) {
    // A vector without storage counts as holding nothing, whatever its numberOfEl says. Holding
    // more than count is accepted, and the callers write just the first count entries.
    const int held = v == nullptr || v->el == nullptr ? 0 : v->numberOfEl;
    if (held < count) {
        refuse("the linear constraint coefficients need " + std::to_string(count) + " " + array + " entries (" +
               why + ") but the " + array + " array holds " + std::to_string(held));
    }
}

// Integer arrays as runs whose preferred step is 1 (consecutive indexes and starts).
void writeIndexArray(KsiLText& out, const char* tag, const int* el, int count) {
    appendStartTag(out.s, tag);
    out.lf();
    // The count is 0 when a start array is present but there are no variables or constraints for
    // it to describe. The element then stays empty in both modes.
    if (count > 0 && out.base64()) {
        out.base64Block(el, count);
    } else {
        appendIntRuns(out.s, el, count, 1, [&out] {
            out.lf();
            out.piece();
        });
    }
    endTag(out, tag);
}

// Leading values equal to a[0] and of its sign: a run of 0 must not take in a
// -0, whose text differs.
int valueRun(const double* a, int size) {
    const int equal = getRepeatRun(a, size);
    // Starting at 1 makes sure that the loop in writeValueArray moves on whatever getRepeatRun
    // returns. The values 0, 0, -0, -0 give a run of 2 and then another of 2.
    int run = 1;
    while (run < equal && std::signbit(a[run]) == std::signbit(a[0])) ++run;
    return run;
}

void writeValueArray(KsiLText& out, const double* el, int count) {
    appendStartTag(out.s, "value");
    out.lf();
    if (out.base64()) {
        out.base64Block(el, count);
    } else {
        for (int p = 0; p < count;) {
            const int run = valueRun(el + p, count - p);
            appendRealElRun(out.s, el[p], run);
            out.lf();
            out.piece();
            p += run;
        }
    }
    endTag(out, "value");
}

void writeLinearConstraintCoefficients(KsiLText& out, const LinearConstraintCoefficients* section,
                                       const InstanceData& data) {
    if (section == nullptr || section->numberOfValues < 1) return;
    const int count = section->numberOfValues;
    // Row indexes mean storage by columns, with starts per variable; column indexes mean storage
    // by rows, with starts per constraint. When both arrays have elements, rowIdx wins and colIdx
    // is not written.
    const bool byColumns = hasElements(section->rowIdx);
    if (!byColumns && !hasElements(section->colIdx)) {
        refuse("the linear constraint coefficients hold " + std::to_string(count) +
               " values but neither a rowIdx nor a colIdx array");
    }
    const IntVector* indexes = byColumns ? section->rowIdx : section->colIdx;
    const char* indexTag = byColumns ? "rowIdx" : "colIdx";
    requireEntries(indexes, count, indexTag, "numberOfValues");
    requireEntries(section->value, count, "value", "numberOfValues");
    const Variables* variables = data.variables;
    const Constraints* constraints = data.constraints;
    const int majors = byColumns ? (variables == nullptr ? 0 : variables->numberOfVariables)
                                 : (constraints == nullptr ? 0 : constraints->numberOfConstraints);
    // Each column or row needs its start, and the last entry closes the final one. With 3
    // variables and 5 values the starts could be 0, 2, 2, 5, where the second column is empty.
    const int starts = majors > 0 ? majors + 1 : 0;
    if (majors > 0) {
        // This must come before the last start is read, since it guarantees that el exists and
        // reaches index majors.
        requireEntries(section->start, starts, "start",
                       byColumns ? "one more than the variables" : "one more than the constraints");
        // A reader takes Base64 starts as they come, but el runs must end at the count.
        const int last = section->start->el[majors];
        if (last != count) {
            refuse("the linear constraint coefficients hold " + std::to_string(count) +
                   " values but their last start entry is " + std::to_string(last));
        }
    }

    sectionStart(out, "linearConstraintCoefficients", "numberOfValues", count);
    if (hasElements(section->start)) writeIndexArray(out, "start", section->start->el, starts);
    writeIndexArray(out, indexTag, indexes->el, count);
    writeValueArray(out, section->value->el, count);
    endTag(out, "linearConstraintCoefficients");
}

void writeQuadraticCoefficients(KsiLText& out, const QuadraticCoefficients* section) {
    if (section == nullptr || section->numberOfQuadraticTerms < 1 || section->qTerm == nullptr) return;
    const int count = section->numberOfQuadraticTerms;
    int written = 0;
    // Missing terms are skipped, so the number declared is counted first; when none is left the
    // whole section is omitted.
    for (int k = 0; k < count; ++k) written += section->qTerm[k] != nullptr;
    if (written == 0) return;
    appendOpenStartTag(out.s, "quadraticCoefficients");
    appendIntegerAttribute(out.s, "numberOfQuadraticTerms", written, "  ");
    out.s += " >";
    out.lf();
    for (int k = 0; k < count; ++k) {
        const QuadraticTerm* term = section->qTerm[k];
        if (term == nullptr) continue;
        appendOpenStartTag(out.s, "qTerm");
        appendIntegerAttribute(out.s, "idx", term->idx, "  ");
        appendIntegerAttribute(out.s, "idxOne", term->idxOne, "  ");
        appendIntegerAttribute(out.s, "idxTwo", term->idxTwo, "  ");
        // A term with coefficient 0 is still written and counted, just without the attribute.
        if (term->coef != 0) appendNumberAttribute(out.s, "coef", term->coef, "  ");
        out.s += "/>";
        out.lf();
        out.piece();
    }
    endTag(out, "quadraticCoefficients");
}

// The root element k was read with; once the tree maps are built, the
// element's tree holds what they added. An nl element without a tree would
// not be a valid document; it is left out.
KsnLNode* writtenRoot(const KsInstance& instance, const NonlinearExpressions& section, int k) {
    const Nl* nl = section.nl[k];
    if (nl == nullptr || nl->expressionTree == nullptr) return nullptr;
    const std::vector<KsnLNode*>& asRead = instance.m_vNlDocumentRoots;
    // The size test keeps k within the saved roots. If the two counts disagree, the root now in
    // the tree is used.
    if (instance.m_bExpressionTreesBuilt &&
        asRead.size() == static_cast<std::size_t>(section.numberOfNonlinearExpressions)) {
        return asRead[k];
    }
    return nl->expressionTree->m_rootNode;
}

void writeNonlinearExpressions(KsiLText& out, const KsInstance& instance, const NonlinearExpressions* section) {
    if (section == nullptr || section->numberOfNonlinearExpressions < 1 || section->nl == nullptr) return;
    const int count = section->numberOfNonlinearExpressions;
    int written = 0;
    // Counting and writing both ask writtenRoot, so the declared number matches the nl elements. A
    // root that is not null also implies that nl[k] is present, which the idx attribute below
    // relies on.
    for (int k = 0; k < count; ++k) written += writtenRoot(instance, *section, k) != nullptr;
    if (written == 0) return;
    appendOpenStartTag(out.s, "nonlinearExpressions");
    appendIntegerAttribute(out.s, "numberOfNonlinearExpressions", written, "  ");
    out.s += " >";
    out.lf();
    for (int k = 0; k < count; ++k) {
        KsnLNode* root = writtenRoot(instance, *section, k);
        if (root == nullptr) continue;
        appendOpenStartTag(out.s, "nl");
        appendIntegerAttribute(out.s, "idx", section->nl[k]->idx, "  ");
        out.s += '>';
        // The text of a whole tree is built as a separate string in both passes, so the largest
        // tree adds its own size to the memory needed.
        out.s += root->getNodeXml();
        appendEndTag(out.s, "nl");
        out.lf();
        out.piece();
    }
    endTag(out, "nonlinearExpressions");
}

void writeDocument(KsiLText& out, const KsInstance& instance, bool whiteSpace) {
    out.s += KsDocumentSettings::kXmlDeclaration;
    out.lf();
    appendRootStartTag(out.s, "ksil", "KsiL.xsd");
    out.lf();
    appendStartTag(out.s, "instanceHeader");
    out.lf();
    appendDocumentHeader(out.s, instance.instanceHeader, whiteSpace);
    endTag(out, "instanceHeader");
    // An instance without data gives a document with just the header.
    if (const InstanceData* data = instance.instanceData) {
        appendStartTag(out.s, "instanceData");
        out.lf();
        writeVariables(out, data->variables);
        writeObjectives(out, data->objectives);
        writeConstraints(out, data->constraints);
        writeLinearConstraintCoefficients(out, data->linearConstraintCoefficients, *data);
        writeQuadraticCoefficients(out, data->quadraticCoefficients);
        writeNonlinearExpressions(out, instance, data->nonlinearExpressions);
        endTag(out, "instanceData");
    }
    endTag(out, "ksil");
    // This line feed is added even when white space is switched off.
    out.s += '\n';
}

}  // namespace

std::string KsiLWriter::writeKsiL(KsInstance* instance) {
    m_document = instance;
    if (instance == nullptr) return std::string();
    KsiLText measure(m_bWhiteSpace, m_bWriteBase64, true);
    writeDocument(measure, *instance, m_bWhiteSpace);
    KsiLText out(m_bWhiteSpace, m_bWriteBase64, false);
    // With the full size reserved up front, the string need not grow by reallocation, which would
    // hold two copies of a large document for a moment.
    out.s.reserve(measure.size());
    writeDocument(out, *instance, m_bWhiteSpace);
    // The string is a member of a local object, so a plain return would copy it; the move hands
    // over its storage.
    return std::move(out.s);
}
