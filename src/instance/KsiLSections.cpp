/*
 * Reads the header and the regular sections of a KsiL text by hand, moving one cursor forward
 * through the characters and keeping a line counter beside it for error messages. The header goes
 * first and leaves the cursor where the instance data can start. The variables, objectives and
 * constraints then share one templated section reader, driven by tables of tags, messages and
 * attribute rules. Records go straight into the KsInstance, and a section's count grows with each
 * one. The variables must be read before the objectives, whose coefficient checks use the variable
 * count. Faults leave through reportParseError, and the code after such a call relies on it not
 * returning.
 */
#include "KsiLSections.h"

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsNumberText.h"
#include "KsXmlText.h"
#include "KsiLParserData.h"
#include "KsiLRecords.h"
#include "KsiLText.h"

#include <cstring>
#include <string_view>
#include <type_traits>

namespace ksil {

// Expects the cursor just behind the attribute's name and leaves it just behind the closing quote.
// The result points into the document text, so it holds only as long as that text does.
AttributeValue readAttributeValue(const char** cursor, int* line) {
    skipWhite(cursor, line);
    if (**cursor != '=') reportParseError(*cursor, line, "found an attribute not defined");
    ++*cursor;
    skipWhite(cursor, line);
    const char quote = **cursor;
    if (quote != '"' && quote != '\'') reportParseError(*cursor, line, "missing quote on attribute");
    ++*cursor;
    // White space after the opening quote is not part of the value, so name=" x" yields x. White
    // space before the closing quote stays in, and the code that uses the value has to deal with
    // it.
    skipWhite(cursor, line);
    const char* begin = *cursor;
    // The value ends at the next quote of the kind that opened it, so a value in double quotes may
    // contain single quotes and the other way round.
    const char* end = findChar(begin, quote);
    if (end == nullptr) reportParseError(begin, line, "missing quote on attribute");
    *cursor = end + 1;
    return {begin, end};
}

// Also used for the text of header elements. Without an ampersand there can be no entity, so the
// characters are copied as they stand and the decoder is skipped.
std::string attributeText(const AttributeValue& value) {
    const std::string_view text(value.begin, static_cast<std::size_t>(value.end - value.begin));
    if (text.find('&') == std::string_view::npos) return std::string(text);
    return decodeXmlEntities(text);
}

}  // namespace ksil

using namespace ksil;

namespace {

// Moves past tag, white space and ">", or reports message.
void closeTag(const char** cursor, std::string_view tag, int* line, const char* missingTag, const char* missingGt) {
    // White space before the tag is not skipped here, so the caller must have done it. The tag is
    // compared as a prefix: for "</var" the text "</variables>" passes this test and fails at the
    // ">" test below, because an "i" follows.
    if (!startsWith(*cursor, tag)) reportParseError(*cursor, line, missingTag);
    *cursor += tag.size();
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, missingGt);
    ++*cursor;
}

// ---- root and header ----

struct HeaderChild {
    // Both tags are kept without their ">", because white space may stand before it.
    const char* startTag;
    const char* endTag;
    const char* startMessage;
    const char* endMessage;
    // Names the string in DocumentHeader that receives the element's text, so one function can
    // read all the children.
    std::string DocumentHeader::*field;
};

// The order of the entries is the order the elements must have in the document, because the header
// loop tries each entry once and never goes back.
const HeaderChild kHeaderChildren[] = {
    {"<name", "</name", "improperly formed <name> element", "improperly formed </name> element",
     &DocumentHeader::name},
    {"<source", "</source", "improperly formed <source> element", "improperly formed </source> element",
     &DocumentHeader::source},
    {"<description", "</description", "improperly formed <description> element",
     "improperly formed </description> element", &DocumentHeader::description},
    {"<fileCreator", "</fileCreator", "improperly formed <fileCreator> element",
     "improperly formed </fileCreator> element", &DocumentHeader::fileCreator},
    {"<licence", "</licence", "improperly formed <licence> element", "improperly formed </licence> element",
     &DocumentHeader::licence},
};

// Called with the cursor on the start tag, which the caller has already matched. It leaves the
// cursor just behind the element, whether that is closed short or by an end tag.
void readHeaderChild(const char** cursor, const HeaderChild& child, DocumentHeader* header, int* line) {
    *cursor += std::strlen(child.startTag);
    skipWhite(cursor, line);
    // An element closed short, such as <name/>, leaves its field as it was. The ">" must follow
    // the slash directly.
    if (**cursor == '/') {
        ++*cursor;
        if (**cursor != '>') reportParseError(*cursor, line, child.startMessage);
        ++*cursor;
        return;
    }
    if (**cursor != '>') reportParseError(*cursor, line, child.startMessage);
    ++*cursor;
    const char* begin = *cursor;
    // The content is whatever stands before the first matching end tag. It is not searched for
    // nested elements, and white space at both ends is kept.
    const char* end = std::strstr(begin, child.endTag);
    if (end == nullptr) reportParseError(begin, line, child.endMessage);
    // The search jumped over the content without counting, so its line feeds are added here to
    // keep later error messages on the right line.
    countLineFeeds(begin, end, line);
    header->*child.field = attributeText({begin, end});
    *cursor = end + std::strlen(child.endTag);
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, child.endMessage);
    ++*cursor;
}

}  // namespace

// Leaves the cursor behind the header if there is one, otherwise on the <instanceData tag. Either
// way parseInstanceData can go on from there.
bool parseInstanceHeader(const char** cursor, KsInstance* instance, int* line) {
    *line = 1;
    const char* text = *cursor;
    // Whatever stands before the root element is passed over, an XML declaration for example. The
    // root's own attributes are passed over too, up to its first ">".
    const char* root = std::strstr(text, "<ksil");
    if (root == nullptr) reportParseError(text, line, "<ksil> element missing");
    const char* rootEnd = std::strchr(root, '>');
    if (rootEnd == nullptr) reportParseError(root, line, "end of <ksil> element missing");
    ++rootEnd;
    const char* header = std::strstr(rootEnd, "<instanceHeader");
    // The header is optional. Without one, the data element must exist, and the cursor jumps
    // straight to it.
    if (header == nullptr) {
        const char* data = std::strstr(rootEnd, "<instanceData");
        if (data == nullptr) reportParseError(rootEnd, line, "<instanceData> element missing");
        *cursor = data;
        return true;
    }
    countLineFeeds(rootEnd, header, line);
    *cursor = header + std::strlen("<instanceHeader");
    skipWhite(cursor, line);
    // An empty header closed short leaves all header fields as they were.
    if (consume(cursor, "/>")) return true;
    if (**cursor != '>') reportParseError(*cursor, line, "improperly formed <instanceHeader> element");
    ++*cursor;
    skipWhite(cursor, line);
    // Each child may be left out, but may come only once and only in table order. With <source>
    // before <name>, the <name> entry has already been passed when <name> comes up, so closeTag
    // finds it instead of the header's end tag and reports an error.
    for (const HeaderChild& child : kHeaderChildren) {
        if (startsWith(*cursor, child.startTag)) readHeaderChild(cursor, child, instance->instanceHeader, line);
        skipWhite(cursor, line);
    }
    closeTag(cursor, "</instanceHeader", line, "improperly formed </instanceHeader> element",
             "improperly formed </instanceHeader> element");
    return true;
}

// Reads the regular sections and leaves the cursor on the first text behind them, which the
// scanner and the grammar take over.
bool parseInstanceData(const char** cursor, KsInstance* instance, int* line) {
    skipWhite(cursor, line);
    if (**cursor != '<') reportParseError(*cursor, line, "improperly formed <instanceData element");
    if (!startsWith(*cursor, "<instanceData")) reportParseError(*cursor, line, "improperly formed <instanceData> element");
    const char* start = *cursor;
    *cursor += std::strlen("<instanceData");
    skipWhite(cursor, line);
    if (**cursor != '>') {
        // The grammar reads the element from its start; it accepts only <instanceData/>.
        *cursor = start;
        return true;
    }
    ++*cursor;
    skipWhite(cursor, line);
    // The order of these calls is the order of the sections in the document. A section that is not
    // at the cursor counts as absent. The objectives need the finished variable count, so the
    // variables cannot be moved behind them.
    if (!parseVariables(cursor, instance, line)) throw ErrorClass("error in parseVariables");
    if (!parseObjectives(cursor, instance, line)) throw ErrorClass("error in parseObjectives");
    if (!parseConstraints(cursor, instance, line)) throw ErrorClass("error in parseConstraints");
    if (!parseLinearConstraintCoefficients(cursor, instance, line)) {
        throw ErrorClass("error in parseLinearConstraintCoefficients");
    }
    return true;
}

// ---- numbers ----

namespace ksil {

// Reads white space, an optional sign, digits and white space, and then needs the terminator. On
// success, at points to the terminator itself, not behind it. On failure it returns false and
// leaves value, at and line untouched, so the caller can still report the line where the text
// began.
bool scanXsdInt(int* line, const char* text, char terminator, int* value, const char** at) {
    // Line feeds are collected here first and added to the caller's counter only on success.
    int lines = 0;
    const char* p = text;
    skipWhite(&p, &lines);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // At least one digit is needed, so an empty value, a lone sign and "+-5" fail.
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Negative numbers are built downwards, so the lower limit is reached without first
        // forming its positive counterpart. For "-12", v goes from 0 to -1 and then to -12.
        v = v * 10 + (negative ? -(*p - '0') : *p - '0');
        // Checked after each digit, so v is within the limits before the next multiplication and a
        // long run of digits cannot overflow it.
        if (v > kLargestIntegerRead || v < kSmallestIntegerRead) return false;
    }
    skipWhite(&p, &lines);
    if (*p != terminator) return false;
    *value = static_cast<int>(v);
    *at = p;
    *line += lines;
    return true;
}

// Does not judge the result: reached is set to the first character behind the number and its
// trailing white space, and the caller must check that this is where the number should end.
double scanXsdDouble(int* line, const char* text, const char** reached) {
    char* end = nullptr;
    const double value = stringToDouble(text, &end);
    const char* p = end;
    skipWhite(&p, line);
    *reached = p;
    return value;
}

}  // namespace ksil

// Only the character at terminator is used, not its position. For an attribute this is the closing
// quote, the first such quote after the value's start, so the scan cannot pass the end of the
// value.
int parseXsdInt(int* line, const char* text, const char* terminator) {
    int value = 0;
    const char* at = nullptr;
    if (!scanXsdInt(line, text, *terminator, &value, &at)) reportParseError(text, line, "error in parsing an XSD:int");
    return value;
}

double parseXsdDouble(int* line, const char* text, const char* end) {
    // The value's end is known: the number is read within it.
    char* numberEnd = nullptr;
    const double value = stringToDouble(text, end, &numberEnd);
    const char* reached = numberEnd;
    skipWhite(&reached, line);
    // Trailing white space is allowed, anything else is not. For "1.5 " reached arrives at the
    // closing quote and the number is accepted; for "1.5x" it stops at the x and the error is
    // reported.
    if (reached != end) reportParseError(reached, line, "error in parsing an XSD:double");
    return value;
}

// ---- regular sections ----

namespace {

// What one element has said beyond its record's fields.
struct ElementRead {
    // Without a mult attribute an element stands for one record.
    int mult = 1;
    int declaredObjCoef = 0;
};

template <class Record>
struct AttributeRule {
    // The letters that choose the rule; the first rule whose key starts the text wins.
    const char* key;
    // The full name that must stand in the text once the key has chosen the rule. A wrong spelling
    // is then reported with nameMessage, which names the attribute that was probably meant.
    const char* name;
    const char* nameMessage;
    const char* repeatedMessage;
    // Converts and checks the value, then puts it into the record, or into element if it only
    // steers the reading.
    void (*store)(Record& record, ElementRead& element, const AttributeValue& value, KsInstance* instance,
                  int* line);
};

// The tables below fill this struct by position, so a field added or moved here must be added or
// moved in all three of them. Tags are kept without their ">".
struct SectionText {
    const char* sectionTag;
    const char* sectionEndTag;
    const char* countAttribute;
    // If true, the section tag may close without the count attribute, and the count is then 1.
    bool countOptional;
    const char* elementTag;
    const char* elementEndTag;
    const char* wrongCount;
    const char* negativeCount;
    const char* noClosing;
    const char* noFirstElement;
    const char* badEmptySection;
    const char* missingSectionEnd;
    const char* missingSectionEndGt;
    const char* moreElements;
    const char* fewerElements;
    const char* badElementEnd;
    const char* missingElementEnd;
    const char* missingElementEndGt;
};

double doubleOf(const AttributeValue& value, int* line) { return parseXsdDouble(line, value.begin, value.end); }

template <class Record>
void storeName(Record& record, ElementRead&, const AttributeValue& value, KsInstance*, int*) {
    record.name = attributeText(value);
}

// The field is a template argument, so each bound or constant gets its own plain function whose
// address fits the store pointer of a rule.
template <class Record, double Record::*field>
void storeDouble(Record& record, ElementRead&, const AttributeValue& value, KsInstance*, int* line) {
    record.*field = doubleOf(value, line);
}

// The copies are made by parseRegularSection once the whole element has been read, because
// attributes or content may still follow.
template <class Record>
void storeMult(Record&, ElementRead& element, const AttributeValue& value, KsInstance*, int* line) {
    element.mult = parseXsdInt(line, value.begin, value.end);
    if (element.mult < 1) reportParseError(value.begin, line, "the mult attribute must be at least 1");
}

// The type's code is looked up in the instance, and a code of 0 means that the character is
// unknown.
void storeVariableType(Variable& record, ElementRead&, const AttributeValue& value, KsInstance* instance,
                       int* line) {
    const char type = *value.begin;
    if (instance->getVariableTypeCode(type) == 0) reportParseError(value.begin, line, "variable type not recognized");
    record.type = type;
    // Attributes are stored in the order of the text, so a ub attribute that follows the type
    // replaces this 1.
    if (type == 'B') record.ub = 1.0;
}

void storeMaxOrMin(Objective& record, ElementRead&, const AttributeValue& value, KsInstance*, int* line) {
    const std::string_view text(value.begin, static_cast<std::size_t>(value.end - value.begin));
    // The whole value is compared, so "max " with a trailing blank is rejected, while leading
    // white space was already skipped by readAttributeValue.
    if (text != "max" && text != "min") {
        reportParseError(value.begin, line, "maxOrMin attribute in objective must be a max or min");
    }
    record.maxOrMin = std::string(text);
}

void storeNumberOfObjCoef(Objective&, ElementRead& element, const AttributeValue& value, KsInstance* instance,
                          int* line) {
    const int declared = parseXsdInt(line, value.begin, value.end);
    if (declared < 0) reportParseError(value.begin, line, "cannot have a negative number of objective coefficients");
    // Relies on the variables section having been read already. With no variables, no coefficient
    // index could be in range.
    if (declared >= 1 && instance->instanceData->variables->numberOfVariables == 0) {
        reportParseError(value.begin, line, "we have zero variables, but have objective function coefficients");
    }
    // Kept beside the record, because the record's own numberOfObjCoef counts the coefficients
    // built so far and has to start at zero.
    element.declaredObjCoef = declared;
}

const AttributeRule<Variable> kVariableAttributes[] = {
    {"l", "lb", "error in variables lower bound attribute", "too many variable lb attributes",
     storeDouble<Variable, &Variable::lb>},
    {"m", "mult", "error in variables mult attribute", "too many variable mult attributes", storeMult<Variable>},
    {"n", "name", "error in variables name attribute", "too many variable name attributes", storeName<Variable>},
    {"t", "type", "error in variables type attribute", "too many variable type attributes", storeVariableType},
    {"u", "ub", "error in variables upper bound attribute", "too many variable ub attributes",
     storeDouble<Variable, &Variable::ub>},
};

// The longer keys must stand before the shorter ones: "ma" before "m" and "nu" before "n". For
// "mult" the key "ma" fails and "m" matches. If "m" came first, maxOrMin would be taken for a
// misspelt mult.
const AttributeRule<Objective> kObjectiveAttributes[] = {
    {"c", "constant", "error in objective constant attribute", "too many obj constant attributes",
     storeDouble<Objective, &Objective::constant>},
    {"ma", "maxOrMin", "error in objective maxOrMin attribute", "too many obj maxOrMin attributes", storeMaxOrMin},
    {"m", "mult", "error in objective mult attribute", "too many obj mult attributes", storeMult<Objective>},
    {"nu", "numberOfObjCoef", "error in objective numberOfObjCoef attribute",
     "too many obj numberOfObjCoef attributes", storeNumberOfObjCoef},
    {"n", "name", "error in objective name attribute", "too many obj name attributes", storeName<Objective>},
    {"w", "weight", "error in objective weight attribute", "too many obj weight attributes",
     storeDouble<Objective, &Objective::weight>},
};

// The first letters all differ here, so the order of the rules does not matter.
const AttributeRule<Constraint> kConstraintAttributes[] = {
    {"c", "constant", "error in constraint constant attribute", "too many con constant attributes",
     storeDouble<Constraint, &Constraint::constant>},
    {"l", "lb", "error in constraint lb attribute", "too many con lb attributes",
     storeDouble<Constraint, &Constraint::lb>},
    {"m", "mult", "error in constraints mult attribute", "too many con mult attributes", storeMult<Constraint>},
    {"n", "name", "error in constraints name attribute", "too many con name attributes", storeName<Constraint>},
    {"u", "ub", "error in constraint ub attribute", "too many con ub attributes",
     storeDouble<Constraint, &Constraint::ub>},
};

const SectionText kVariablesText = {
    "<variables",
    "</variables",
    "numberOfVariables",
    false,
    "<var",
    "</var",
    "incorrect numberOfVariables attribute in <variables tag>",
    "there must be a nonnegative number of variables",
    "variables element does not have a proper closing >",
    "there must be at least one <var> element",
    "improperly closed variables tag",
    "cannot find </variables> tag",
    "improperly formed </variables> tag",
    "attribute numberOfVariables is less than actual number found",
    "attribute numberOfVariables is greater than actual number found",
    "incorrect end of <var> element",
    "</var> element missing",
    "</var> element missing >",
};

// The one section whose count may be left out: a bare <objectives> must hold exactly one
// objective.
const SectionText kObjectivesText = {
    "<objectives",
    "</objectives",
    "numberOfObjectives",
    true,
    "<obj",
    "</obj",
    "incorrect numberOfObjectives attribute in <objectives> tag",
    "cannot have a negative number of objectives",
    "the objectives element does not have a proper closing",
    "there must be at least one <obj> element",
    "improperly closed objectives tag",
    "cannot find </objectives> tag",
    "improperly formed </objectives> tag",
    "attribute numberOfObjectives is less than actual number found",
    "attribute numberOfObjectives is greater than actual number found",
    "incorrect end of <obj> element",
    "</obj> element missing",
    "</obj> element missing",
};

const SectionText kConstraintsText = {
    "<constraints",
    "</constraints",
    "numberOfConstraints",
    false,
    "<con",
    "</con",
    "incorrect numberOfConstraints attribute in <constraints> tag",
    "cannot have a negative number of constraints",
    "the constraints element does not have a proper closing",
    "there must be at least one <con> element",
    "improperly closed constraints tag",
    "cannot find </constraints> tag",
    "improperly formed </constraints> tag",
    "attribute numberOfConstraints is less than actual number found",
    "attribute numberOfConstraints is greater than actual number found",
    "incorrect end of <con> element",
    "</con> element missing",
    "</con> element missing >",
};

// What differs between the three sections beyond their texts.
struct VariablesSection {
    using Record = Variable;
    static const SectionText& text() { return kVariablesText; }
    static const auto& attributes() { return kVariableAttributes; }
    static Variables* section(KsInstance* instance) { return instance->instanceData->variables; }
    // Returned by reference, because appendRecord replaces the array when it grows and the section
    // must see the new one. The count is a reference for the same reason.
    static Variable**& records(Variables* s) { return s->var; }
    static int& count(Variables* s) { return s->numberOfVariables; }
    static void startRecord(Variable&) {}
    // This element has no content, so readElement goes on to the end tag at once and reports
    // anything else it finds there.
    static void readContent(const char**, Variable&, const ElementRead&, KsInstance*, int*) {}
    static void closeShort(const char*, const ElementRead&, int*) {}
    static void copy(const Variable& from, Variable& to) { to = from; }
};

// Differs from the other two sections in having a default to set, content to read and an array to
// copy.
struct ObjectivesSection {
    using Record = Objective;
    static const SectionText& text() { return kObjectivesText; }
    static const auto& attributes() { return kObjectiveAttributes; }
    static Objectives* section(KsInstance* instance) { return instance->instanceData->objectives; }
    static Objective**& records(Objectives* s) { return s->obj; }
    static int& count(Objectives* s) { return s->numberOfObjectives; }
    // The writers leave out a weight of 1, so a document without one means 1.
    static void startRecord(Objective& o) { o.weight = 1.0; }
    static void readContent(const char** cursor, Objective&, const ElementRead& element, KsInstance* instance,
                            int* line) {
        // The objective being read is already counted and its copies are not made yet, so it is
        // the last one in the array.
        const int p = instance->instanceData->objectives->numberOfObjectives - 1;
        parseObjCoef(cursor, p, element.declaredObjCoef, instance, line);
    }
    // An element closed short has no content, so a positive numberOfObjCoef contradicts it.
    static void closeShort(const char* position, const ElementRead& element, int* line) {
        if (element.declaredObjCoef > 0) {
            reportParseError(position, line, "numberOfObjCoef positive, but there are no objective coefficients");
        }
    }
    // Copies field by field, because a memberwise assignment would leave two objectives pointing
    // to one coefficient array. With mult="3" and two coefficients, each of the two further
    // objectives gets two ObjCoef records of its own.
    static void copy(const Objective& from, Objective& to) {
        to.name = from.name;
        to.maxOrMin = from.maxOrMin;
        to.constant = from.constant;
        to.weight = from.weight;
        for (int j = 0; j < from.numberOfObjCoef; ++j) {
            ObjCoef* coef = appendRecord(to.coef, to.numberOfObjCoef, from.numberOfObjCoef);
            *coef = *from.coef[j];
        }
    }
};

struct ConstraintsSection {
    using Record = Constraint;
    static const SectionText& text() { return kConstraintsText; }
    static const auto& attributes() { return kConstraintAttributes; }
    static Constraints* section(KsInstance* instance) { return instance->instanceData->constraints; }
    static Constraint**& records(Constraints* s) { return s->con; }
    static int& count(Constraints* s) { return s->numberOfConstraints; }
    static void startRecord(Constraint&) {}
    static void readContent(const char**, Constraint&, const ElementRead&, KsInstance*, int*) {}
    static void closeShort(const char*, const ElementRead&, int*) {}
    static void copy(const Constraint& from, Constraint& to) { to = from; }
};

// The rule whose key starts text, or -1.
template <class Rule, std::size_t N>
int ruleIndexAt(const char* text, const Rule (&rules)[N]) {
    // The first match wins, so the order of the table decides between keys that share a beginning.
    for (std::size_t i = 0; i < N; ++i) {
        if (startsWith(text, rules[i].key)) return static_cast<int>(i);
    }
    return -1;
}

// Reads the attributes and the content of the element at the cursor (just
// after its tag) into record.
template <class Section>
void readElement(const char** cursor, typename Section::Record& record, ElementRead& element, KsInstance* instance,
                 int* line) {
    const SectionText& text = Section::text();
    const auto& rules = Section::attributes();
    // One flag for each rule of the section's table, so the size follows when a rule is added.
    bool seen[std::extent_v<std::remove_reference_t<decltype(Section::attributes())>>] = {};
    // Attributes may come in any order. The loop ends only at "/>" or behind the end tag; anything
    // that matches no rule is an error.
    for (;;) {
        skipWhite(cursor, line);
        const char c = **cursor;
        if (c == '/') {
            ++*cursor;
            if (**cursor != '>') reportParseError(*cursor, line, text.badElementEnd);
            Section::closeShort(*cursor, element, line);
            ++*cursor;
            return;
        }
        if (c == '>') {
            ++*cursor;
            // Runs after all attributes have been stored, so the number of coefficients is known
            // when the content is read.
            Section::readContent(cursor, record, element, instance, line);
            skipWhite(cursor, line);
            closeTag(cursor, text.elementEndTag, line, text.missingElementEnd, text.missingElementEndGt);
            return;
        }
        const int i = ruleIndexAt(*cursor, rules);
        if (i < 0) reportParseError(*cursor, line, "invalid attribute character");
        const auto& rule = rules[i];
        // The key has only picked a candidate; the full name is checked before the cursor moves
        // past it.
        if (!startsWith(*cursor, rule.name)) reportParseError(*cursor, line, rule.nameMessage);
        if (seen[i]) reportParseError(*cursor, line, rule.repeatedMessage);
        seen[i] = true;
        *cursor += std::strlen(rule.name);
        const AttributeValue value = readAttributeValue(cursor, line);
        rule.store(record, element, value, instance, line);
    }
}

// Reads one whole section, end tag included. If the section's tag is not at the cursor, it returns
// true and adds nothing, so the next section can be tried at the same place.
template <class Section>
bool parseRegularSection(const char** cursor, KsInstance* instance, int* line) {
    const SectionText& text = Section::text();
    skipWhite(cursor, line);
    if (!startsWith(*cursor, text.sectionTag)) return true;
    *cursor += std::strlen(text.sectionTag);
    skipWhite(cursor, line);
    // Stands when the count is optional and the tag closes at once.
    int declared = 1;
    if (!(text.countOptional && **cursor == '>')) {
        if (!startsWith(*cursor, text.countAttribute)) reportParseError(*cursor, line, text.wrongCount);
        *cursor += std::strlen(text.countAttribute);
        const AttributeValue value = readAttributeValue(cursor, line);
        declared = parseXsdInt(line, value.begin, value.end);
    }
    // A count of zero allows both <variables numberOfVariables="0"/> and a start tag directly
    // followed by its end tag. An element inside such a section is reported as a missing end tag.
    if (declared < 1) {
        if (declared < 0) reportParseError(*cursor, line, text.negativeCount);
        skipWhite(cursor, line);
        if (**cursor == '/') {
            ++*cursor;
            if (**cursor != '>') reportParseError(*cursor, line, text.badEmptySection);
            ++*cursor;
        } else if (**cursor == '>') {
            ++*cursor;
            skipWhite(cursor, line);
            closeTag(cursor, text.sectionEndTag, line, text.missingSectionEnd, text.missingSectionEndGt);
        } else {
            reportParseError(*cursor, line, text.badEmptySection);
        }
        return true;
    }
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, text.noClosing);
    ++*cursor;
    skipWhite(cursor, line);
    if (!startsWith(*cursor, text.elementTag)) reportParseError(*cursor, line, text.noFirstElement);

    auto* section = Section::section(instance);
    auto**& records = Section::records(section);
    // A reference to the section's own count, so it goes up with every append and is also the
    // index of the next record.
    int& built = Section::count(section);
    const std::size_t elementTagLength = std::strlen(text.elementTag);
    bool next = true;
    while (next) {
        *cursor += elementTagLength;
        const int p = built;
        // The array holds pointers, so record stays valid when the array is replaced by a larger
        // one, here or while the copies are appended.
        auto* record = appendRecord(records, built, declared);
        // Defaults are set before the attributes are read, so that an attribute in the text can
        // replace them.
        Section::startRecord(*record);
        ElementRead element;
        readElement<Section>(cursor, *record, element, instance, line);
        skipWhite(cursor, line);
        next = startsWith(*cursor, text.elementTag);
        // The places left, counting this element's own. With declared 5 and p 2 there are 3: mult
        // 3 fills the section if no element follows, mult 3 with another element is too many, and
        // so is mult 4.
        const int room = declared - p;
        // Must come before the copies. It guarantees the free place that appendRecord requires,
        // both for each copy and for the next element.
        if (element.mult > room || (element.mult == room && next)) {
            reportParseError(*cursor, line, text.moreElements);
        }
        for (int i = 1; i < element.mult; ++i) Section::copy(*record, *appendRecord(records, built, declared));
    }
    // More records than declared cannot occur here, because the check in the loop has ruled them
    // out.
    if (built < declared) reportParseError(*cursor, line, text.fewerElements);
    closeTag(cursor, text.sectionEndTag, line, text.missingSectionEnd, text.missingSectionEndGt);
    return true;
}

}  // namespace

bool parseVariables(const char** cursor, KsInstance* instance, int* line) {
    return parseRegularSection<VariablesSection>(cursor, instance, line);
}

// Call it after parseVariables: the checks on numberOfObjCoef and on the coefficient indexes use
// the number of variables read so far.
bool parseObjectives(const char** cursor, KsInstance* instance, int* line) {
    return parseRegularSection<ObjectivesSection>(cursor, instance, line);
}

bool parseConstraints(const char** cursor, KsInstance* instance, int* line) {
    return parseRegularSection<ConstraintsSection>(cursor, instance, line);
}

// Reads exactly declared <coef> elements into the objective, which must already be in the array.
// If there are too few, the missing start tag is reported here; one too many is reported by
// readElement, which expects the end tag of the objective. An index that occurs twice is kept as
// two entries.
void parseObjCoef(const char** cursor, int objectiveIndex, int declared, KsInstance* instance, int* line) {
    Objective* objective = instance->instanceData->objectives->obj[objectiveIndex];
    const int variables = instance->instanceData->variables->numberOfVariables;
    for (int j = 0; j < declared; ++j) {
        skipWhite(cursor, line);
        if (!consume(cursor, "<coef")) reportParseError(*cursor, line, "improper <coef> element");
        skipWhite(cursor, line);
        if (!consume(cursor, "idx")) {
            reportParseError(*cursor, line, "incorrect idx attribute in objective function <idx> tag");
        }
        const AttributeValue idxValue = readAttributeValue(cursor, line);
        const int idx = parseXsdInt(line, idxValue.begin, idxValue.end);
        // Indexes start at 0, so with 3 variables the valid ones are 0, 1 and 2.
        if (idx < 0 || idx >= variables) {
            reportParseError(idxValue.begin, line, "objective coefficient index out of range");
        }
        skipWhite(cursor, line);
        if (**cursor != '>') reportParseError(*cursor, line, "incorrect <coef> element");
        ++*cursor;
        const char* end = nullptr;
        const double value = scanXsdDouble(line, *cursor, &end);
        // The number must reach up to the "<" of the end tag. If it does not, the message depends
        // on whether any "<" is left: without one the end tag is missing, with one the text before
        // it is not a plain number, as in "2.5x</coef>".
        if (*end != '<') {
            if (findChar(*cursor, '<') == nullptr) reportParseError(*cursor, line, "improper </coef> tag");
            reportParseError(end, line, "error in parsing an XSD:double");
        }
        *cursor = end;
        if (!consume(cursor, "</coef")) reportParseError(*cursor, line, "improper </coef> element");
        skipWhite(cursor, line);
        if (**cursor != '>') reportParseError(*cursor, line, "incorrect </coef> element");
        ++*cursor;
        // Appended only after the end tag is complete, so numberOfObjCoef never counts an entry
        // that was read halfway.
        ObjCoef* coef = appendRecord(objective->coef, objective->numberOfObjCoef, declared);
        coef->idx = idx;
        coef->value = value;
    }
}
