/*
 * Turns a result record tree into one XML text. The entry point at the end creates the document,
 * reserves an estimated size and passes it through one writer per section in a fixed order, each
 * appending its part. The general, system, service and job sections go through LazySection and
 * disappear when they have nothing to show, while the optimization section is written whenever its
 * record exists. Long index and value lists are gathered in the block of EntryLines, which has to
 * be flushed before anything else goes into the document. Null records and null array slots are
 * skipped.
 */
#include "KsrLWriter.h"

#include "KsDocumentText.h"
#include "KsNumberText.h"
#include "KsXmlText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A section whose start line is written just before its first child, so that a
// section with nothing to show leaves no trace.
class LazySection {
public:
    // Keeps a reference to the document and a view of the tag, not copies, so both must outlive
    // the section. The callers here pass string literals as tags.
    LazySection(KsDocumentText& out, std::string_view tag) : m_out(out), m_tag(tag) {}

    // The first call writes the start tag, so call it only when a child is certain to follow.
    // Later calls just return the document. It is the same object the section was built with, so
    // after one call the rest of a child can also be written through that object.
    KsDocumentText& open() {
        if (!m_bStarted) {
            m_out.openStartTag(m_tag);
            m_out.line(">");
            m_bStarted = true;
        }
        return m_out;
    }
    // Has to be called once, after the last child, because no destructor does it. m_bStarted stays
    // true afterwards, so a second call would write a second end tag.
    void close() {
        if (!m_bStarted) return;
        m_out.endTagLine(m_tag);
    }

private:
    KsDocumentText& m_out;
    std::string_view m_tag;
    bool m_bStarted = false;
};

// A text field counts as set when it is neither empty nor the marker it holds
// while nothing was stored.
bool isSet(const std::string& value, std::string_view unset) { return !value.empty() && value != unset; }

// The count comes from the list and not from the lines written. Under the rules of the model no
// slot of this array is null, so the two agree.
void writeOtherResults(KsDocumentText& out, const OtherEntryList& list) {
    out.raw("<otherResults");
    out.countAttribute("numberOfOtherResults", list.numberOfEntries);
    out.line(">");
    for (int k = 0; k < list.numberOfEntries; ++k) {
        const OtherEntry* entry = list.entries == nullptr ? nullptr : list.entries[k];
        if (entry == nullptr) continue;
        out.raw("<other");
        out.attributeIfSet("name", entry->name);
        out.attributeIfSet("value", entry->value);
        out.attributeIfSet("description", entry->description);
        out.line(" />");
    }
    out.line("</otherResults>");
}

// The count is tested before open() is called. Otherwise an empty list would be enough to start a
// section that has nothing else to show.
void writeOtherResultsIfAny(LazySection& section, const OtherEntryList* list) {
    if (list != nullptr && list->numberOfEntries > 0) writeOtherResults(section.open(), *list);
}

// Serves StorageAmount and CPUSpeed, which both have a unit, a description and a value. CPUNumber
// has its own function below, which writes no unit. The start tag is closed with raw and not with
// line, so that the number follows it directly.
template <class Amount>
void writeAmount(KsDocumentText& out, std::string_view tag, const Amount& amount) {
    out.openStartTag(tag);
    out.attributeIfSet("unit", amount.unit);
    out.attributeIfSet("description", amount.description);
    out.raw(">");
    out.number(amount.value);
    out.endTagLine(tag);
}

void writeCPUNumber(KsDocumentText& out, std::string_view tag, const CPUNumber& number) {
    out.openStartTag(tag);
    out.attributeIfSet("description", number.description);
    out.raw(">");
    out.number(number.value);
    out.endTagLine(tag);
}

// The measured quantities of the system and job sections, each when present.
void writeResources(LazySection& section, const char* const tags[4], const StorageAmount* disk,
                    const StorageAmount* memory, const CPUSpeed* speed, const CPUNumber* number) {
    // The tags must come in the order disk, memory, speed, number. open() is evaluated only inside
    // a taken branch, so four null pointers leave the section unstarted.
    if (disk != nullptr) writeAmount(section.open(), tags[0], *disk);
    if (memory != nullptr) writeAmount(section.open(), tags[1], *memory);
    if (speed != nullptr) writeAmount(section.open(), tags[2], *speed);
    if (number != nullptr) writeCPUNumber(section.open(), tags[3], *number);
}

// The substatus name is the attribute name under the general status and type under a solution's.
void writeSubstatuses(KsDocumentText& out, const ResultStatus& status, std::string_view nameAttribute) {
    for (int k = 0; k < status.numberOfSubstatuses; ++k) {
        const ResultSubstatus* sub = status.substatus == nullptr ? nullptr : status.substatus[k];
        if (sub == nullptr) continue;
        out.raw("<substatus");
        out.attributeIfSet(nameAttribute, sub->name);
        out.attributeIfSet("description", sub->description);
        out.line("/>");
    }
}

void writeResultHeader(KsDocumentText& out, const DocumentHeader* header) {
    if (header == nullptr) return;
    // A header record whose five texts are all empty is treated like a missing one, so no empty
    // resultHeader element appears.
    if (header->name.empty() && header->source.empty() && header->description.empty() &&
        header->fileCreator.empty() && header->licence.empty())
        return;
    out.line("<resultHeader>");
    out.raw(writeDocumentHeader(header, true));
    out.line("</resultHeader>");
}

void writeGeneral(KsDocumentText& out, const GeneralResult* general) {
    if (general == nullptr) return;
    LazySection section(out, "general");
    if (const ResultStatus* status = general->generalStatus) {
        // Only this first piece needs open(), which puts the section's start tag in front of it.
        // The attributes that follow go to out, the same document. An existing status record
        // starts the section even if its texts are empty.
        section.open().raw("<generalStatus");
        out.attributeIfSet("type", status->type);
        out.attributeIfSet("description", status->description);
        if (status->numberOfSubstatuses > 0) out.countAttribute("numberOfSubstatuses", status->numberOfSubstatuses);
        out.line(">");
        writeSubstatuses(out, *status, "name");
        out.line("</generalStatus>");
    }
    // The order of the rows is the order of the elements. The rows refer to the strings of the
    // record instead of copying them, so the table is usable only while general exists.
    const struct {
        const char* tag;
        const std::string& text;
    } strings[] = {
        {"message", general->message},       {"serviceURI", general->serviceURI},
        {"serviceName", general->serviceName}, {"instanceName", general->instanceName},
        {"jobID", general->jobID},           {"solverInvoked", general->solverInvoked},
        {"timeStamp", general->timeStamp},
    };
    for (const auto& element : strings) {
        if (!element.text.empty()) section.open().textElement(element.tag, element.text);
    }
    writeOtherResultsIfAny(section, general->otherResults);
    section.close();
}

void writeSystem(KsDocumentText& out, const SystemResult* system) {
    if (system == nullptr) return;
    LazySection section(out, "system");
    if (!system->systemInformation.empty()) section.open().textElement("systemInformation", system->systemInformation);
    static const char* const tags[4] = {"availableDiskSpace", "availableMemory", "availableCPUSpeed",
                                        "availableCPUNumber"};
    writeResources(section, tags, system->availableDiskSpace, system->availableMemory, system->availableCPUSpeed,
                   system->availableCPUNumber);
    writeOtherResultsIfAny(section, system->otherResults);
    section.close();
}

void writeService(KsDocumentText& out, const ServiceResult* service) {
    if (service == nullptr) return;
    LazySection section(out, "service");
    // The tests down to serviceUtilization mirror the defaults of ServiceResult, and a changed
    // default needs a changed test. A job count of 0 is a real value and is written, while -1 is
    // not.
    if (isSet(service->currentState, "unknown")) section.open().textElement("currentState", service->currentState);
    if (service->currentJobCount >= 0) section.open().numberElement("currentJobCount", service->currentJobCount);
    if (service->totalJobsSoFar >= 0) section.open().numberElement("totalJobsSoFar", service->totalJobsSoFar);
    if (isSet(service->timeServiceStarted, kUnsetTimeStamp))
        section.open().textElement("timeServiceStarted", service->timeServiceStarted);
    // Just the exact default -1 counts as unset. The comparison is reliable because -1 has an
    // exact double representation, and a utilization of 0 is written.
    if (service->serviceUtilization != -1)
        section.open().numberElement("serviceUtilization", service->serviceUtilization);
    writeOtherResultsIfAny(section, service->otherResults);
    section.close();
}

// The caller tests only the pointer, so an existing record without measurements still gives the
// element, with a count of 0, and thereby starts the job section.
void writeTiming(KsDocumentText& out, const TimingInformation& timing) {
    out.raw("<timingInformation");
    out.countAttribute("numberOfTimes", timing.numberOfTimes);
    out.line(">");
    for (int k = 0; k < timing.numberOfTimes; ++k) {
        const TimeMeasurement* time = timing.times == nullptr ? nullptr : timing.times[k];
        if (time == nullptr) continue;
        out.raw("<time");
        out.attributeIfSet("type", time->type);
        out.attributeIfSet("unit", time->unit);
        out.attributeIfSet("category", time->category);
        out.attributeIfSet("description", time->description);
        out.line(" >");
        out.number(time->value);
        out.line("</time>");
    }
    out.line("</timingInformation>");
}

void writeJob(KsDocumentText& out, const JobResult* job) {
    if (job == nullptr) return;
    LazySection section(out, "job");
    if (isSet(job->status, "finished")) section.open().textElement("status", job->status);
    const struct {
        const char* tag;
        const std::string& text;
    } stamps[] = {
        {"submitTime", job->submitTime},
        {"scheduledStartTime", job->scheduledStartTime},
        {"actualStartTime", job->actualStartTime},
        {"endTime", job->endTime},
    };
    // A stamp is left out when it is empty and also when it still holds the marker it was created
    // with. A job record with default texts and null pointers therefore writes no job element at
    // all.
    for (const auto& stamp : stamps) {
        if (isSet(stamp.text, kUnsetTimeStamp)) section.open().textElement(stamp.tag, stamp.text);
    }
    if (job->timingInformation != nullptr) writeTiming(section.open(), *job->timingInformation);
    static const char* const tags[4] = {"usedDiskSpace", "usedMemory", "usedCPUSpeed", "usedCPUNumber"};
    writeResources(section, tags, job->usedDiskSpace, job->usedMemory, job->usedCPUSpeed, job->usedCPUNumber);
    writeOtherResultsIfAny(section, job->otherResults);
    section.close();
}

// Separate from the status block in writeGeneral because the details differ: the tag is another
// one, the substatus count comes before type and description, and the substatuses carry their name
// in the type attribute.
void writeStatus(KsDocumentText& out, const ResultStatus& status) {
    out.raw("<status");
    if (status.numberOfSubstatuses > 0) out.countAttribute("numberOfSubstatuses", status.numberOfSubstatuses);
    out.attributeIfSet("type", status.type);
    out.attributeIfSet("description", status.description);
    out.line(">");
    writeSubstatuses(out, status, "type");
    out.line("</status>");
}

// The names that differ between the variables, objectives and constraints of a solution.
struct ComponentTags {
    const char* section;       // variables
    const char* otherCount;    // numberOfOtherVariableResults
    const char* valuesTag;     // values
    const char* countName;     // numberOfVar
    const char* entryTag;      // var
    bool nameAlways;           // the other-component name attribute even when empty
};

// The initializers must follow the field order of ComponentTags. Five of the six fields are plain
// strings, so two swapped ones would still compile and show up only as wrong names in the output.
const ComponentTags kVariableTags = {"variables", "numberOfOtherVariableResults", "values", "numberOfVar", "var", true};
const ComponentTags kObjectiveTags = {"objectives", "numberOfOtherObjectiveResults", "values", "numberOfObj", "obj",
                                      false};
const ComponentTags kConstraintTags = {"constraints", "numberOfOtherConstraintResults", "dualValues", "numberOfCon",
                                       "con", true};

// The space after the tag is written in every case, so the count attribute is put together by
// hand; countAttribute brings its own leading space. Two other results of the variables give
// numberOfOtherVariableResults="2", and with none the start tag holds just the space.
void writeSectionStart(KsDocumentText& out, const ComponentTags& tags, int numberOfOthers) {
    out.openStartTag(tags.section);
    out.raw(" ");
    if (numberOfOthers > 0) {
        out.raw(tags.otherCount);
        out.raw("=\"");
        out.number(numberOfOthers);
        out.raw("\"");
    }
    out.line(">");
}

// The lines <tag idx="i">value</tag> of one list (tags of a few letters). Lists
// of a hundred thousand values are the bulk of a result, so the lines are put
// together in a block that goes into the document when it is full.
class EntryLines {
public:
    // Builds the unchanging parts of a line once per list instead of once per entry. For the tag
    // var the start has 10 characters and the end, with its line feed, has 7. The start is the
    // longer one at 7 characters plus the tag, so kTagRoom allows tags of up to 25 characters.
    EntryLines(KsDocumentText& out, std::string_view tag) : m_out(out) {
        std::string start = "<";
        start += tag;
        start += " idx=\"";
        std::string end = "</";
        end += tag;
        end += ">\n";
        assert(start.size() <= kTagRoom && end.size() <= kTagRoom);
        m_startLength = start.copy(m_start, sizeof m_start);
        m_endLength = end.copy(m_end, sizeof m_end);
    }
    EntryLines(const EntryLines&) = delete;
    EntryLines& operator=(const EntryLines&) = delete;

    void write(int idx, double value) {
        // Makes room for the longest possible line before the line is begun, so the steps that
        // build it need no checks of their own. The calls then run from the inside out: start and
        // index, number, end tag, each handing on the position where the next one writes.
        if (m_used > sizeof m_block - kLongestLine) flush();
        finish(writeDoubleText(writeStart(idx), value));
    }

    // Short plain texts (numbers, as a rule) go the way of numbers.
    void write(int idx, const std::string& value) {
        if (m_used > sizeof m_block - kLongestLine) flush();
        char* p = writeStart(idx);
        // The size test protects the block, since only kDoubleTextCapacity characters are reserved
        // for a value. The second test admits only text that can be copied unchanged.
        if (value.size() <= kDoubleTextCapacity && isPlainXmlText(value)) {
            finish(std::copy(value.begin(), value.end(), p));
            return;
        }
        // Other values may have any length, so they bypass the block. The start already built is
        // counted as used and flushed first, which keeps it ahead of the value, and then value and
        // end go straight into the document. The block is empty again for the next line.
        m_used = static_cast<size_t>(p - m_block);
        flush();
        m_out.text(value);
        m_out.raw(std::string_view(m_end, m_endLength));
    }

    // The lines written so far into the document.
    void flush() {
        // With nothing gathered this appends an empty view. Setting m_used back to 0 is enough to
        // reuse the block, because later lines overwrite the old bytes.
        m_out.raw(std::string_view(m_block, m_used));
        m_used = 0;
    }

private:
    // Both tag buffers have this length and are filled with zeros at construction, so copying the
    // whole room reads only initialized bytes.
    static constexpr size_t kTagRoom = 32;
    // A start, an index (its digits, sign and the closing "\">"), a value of
    // kDoubleTextCapacity and an end, each copied by kTagRoom.
    static constexpr size_t kLongestLine = kTagRoom + 16 + kDoubleTextCapacity + kTagRoom;

    // The start, idx and "\">"; returns where the value goes.
    char* writeStart(int idx) {
        char* p = m_block + m_used;
        // Copies the full 32 bytes, a constant size, and then advances only by the true length.
        // For var the index is written from byte 10 on, over the surplus.
        std::memcpy(p, m_start, kTagRoom);
        p += m_startLength;
        // An int of 32 bits takes at most 11 characters, as in -2147483648. With the two
        // characters added below that makes 13, within the 16 that kLongestLine sets aside, so the
        // error code of to_chars is not looked at.
        p = std::to_chars(p, p + 16, idx).ptr;
        *p++ = '"';
        *p++ = '>';
        return p;
    }

    // The end tag after the value that ends at valueEnd.
    void finish(char* valueEnd) {
        // This copy may also run past the real end of the line, which is why kLongestLine counts a
        // whole kTagRoom for it. m_used takes only the true length: a first var line with index 7
        // and a value of three characters ends at 10 + 1 + 2 + 3 + 7 = 23, where the next line
        // starts.
        std::memcpy(valueEnd, m_end, kTagRoom);
        m_used = static_cast<size_t>(valueEnd + m_endLength - m_block);
    }

    KsDocumentText& m_out;
    char m_start[kTagRoom] = {};
    char m_end[kTagRoom] = {};
    size_t m_startLength = 0;
    size_t m_endLength = 0;
    // Left uninitialized on purpose of speed alone being irrelevant to correctness: flush reads
    // only the first m_used bytes, and those have been written.
    char m_block[8192];
    size_t m_used = 0;
};

// One line <entryTag idx="i">value</entryTag> for every present entry.
template <class Entry>
void writeIndexedEntries(KsDocumentText& out, std::string_view entryTag, Entry* const* entries, int count) {
    if (entries == nullptr) return;
    EntryLines lines(out, entryTag);
    for (int k = 0; k < count; ++k) {
        const Entry* entry = entries[k];
        // The type of the entry's value selects the overload of write, for a number or for a
        // string. A null slot gives no line, and the entries after it stay identifiable because
        // each line carries its own idx.
        if (entry != nullptr) lines.write(entry->idx, entry->value);
    }
    // EntryLines has no destructor that does this. Without the call the last lines of the list
    // would be lost, and it must come before the caller writes the closing tag of the list.
    lines.flush();
}

// The element name is a parameter while the count and entry names come from tags, since values and
// valuesString share the names of the variables. The count attribute gives the number of slots,
// null ones included.
template <class List>
void writeIndexedList(KsDocumentText& out, std::string_view listTag, const ComponentTags& tags, const List* list) {
    if (list == nullptr) return;
    out.openStartTag(listTag);
    out.countAttribute(tags.countName, list->numberOfEntries);
    out.line(">");
    writeIndexedEntries(out, tags.entryTag, list->entries, list->numberOfEntries);
    out.endTagLine(listTag);
}

void writeBasis(KsDocumentText& out, const BasisStatus* basis) {
    if (basis == nullptr) return;
    out.line("<basisStatus>");
    // The basis text is produced by another function, so the document's white space and base64
    // settings are passed along to keep it consistent with its surroundings. The result is
    // finished markup and therefore goes in through raw.
    out.raw(writeBasisStatus(basis, out.whiteSpace(), out.base64()));
    out.line("</basisStatus>");
}

void writeOtherComponent(KsDocumentText& out, const ComponentTags& tags, const OtherComponentResult& other) {
    out.raw("<other");
    // Index entries take precedence: a record that has both kinds shows only these. The same
    // condition is repeated for the children below, and the two must stay alike, or the count
    // attribute would describe the wrong kind. With neither kind there is no count and no child.
    if (other.numberOfVar > 0)
        out.countAttribute(tags.countName, other.numberOfVar);
    else if (other.numberOfEnumerations > 0)
        out.countAttribute("numberOfEnumerations", other.numberOfEnumerations);
    // Variables and constraints show the name attribute even when the name is empty, whereas
    // objectives drop it then.
    if (tags.nameAlways)
        out.attribute("name", other.name);
    else
        out.attributeIfSet("name", other.name);
    out.attributeIfSet("value", other.value);
    out.attributeIfSet("description", other.description);
    out.line(">");
    if (other.numberOfVar > 0) {
        writeIndexedEntries(out, tags.entryTag, other.var, other.numberOfVar);
    } else {
        for (int k = 0; k < other.numberOfEnumerations; ++k) {
            const OtherOptionEnumeration* e = other.enumeration == nullptr ? nullptr : other.enumeration[k];
            if (e != nullptr) out.raw(writeOtherOptionEnumeration(e, out.whiteSpace(), out.base64()));
        }
    }
    out.line("</other>");
}

void writeOtherComponents(KsDocumentText& out, const ComponentTags& tags, OtherComponentResult* const* other,
                          int count) {
    if (other == nullptr) return;
    for (int k = 0; k < count; ++k) {
        if (other[k] != nullptr) writeOtherComponent(out, tags, *other[k]);
    }
}

// Has its own function because only VariableSolution has a valuesString list, which belongs
// between the values and the basis status. Otherwise it takes the same steps as
// writeObjectivesOrConstraints.
void writeVariables(KsDocumentText& out, const VariableSolution& variables) {
    const ComponentTags& tags = kVariableTags;
    writeSectionStart(out, tags, variables.numberOfOtherVariableResults);
    writeIndexedList(out, tags.valuesTag, tags, variables.values);
    writeIndexedList(out, "valuesString", tags, variables.valuesString);
    writeBasis(out, variables.basisStatus);
    writeOtherComponents(out, tags, variables.other, variables.numberOfOtherVariableResults);
    out.endTagLine(tags.section);
}

// The values and the number of other results are passed separately because their fields have
// different names in the two classes, such as values and dualValues. The fields basisStatus and
// other are named alike in both and are read through section.
template <class Section>
void writeObjectivesOrConstraints(KsDocumentText& out, const ComponentTags& tags, const Section& section,
                                  const IndexValueList* values, int numberOfOthers) {
    writeSectionStart(out, tags, numberOfOthers);
    writeIndexedList(out, tags.valuesTag, tags, values);
    writeBasis(out, section.basisStatus);
    writeOtherComponents(out, tags, section.other, numberOfOthers);
    out.endTagLine(tags.section);
}

// <otherSolutionResult> or <solverOutput> entries with their items.
void writeItemBlocks(KsDocumentText& out, std::string_view tag, const OtherSolutionResults& results) {
    for (int k = 0; k < results.numberOfEntries; ++k) {
        const OtherSolutionResult* result = results.entries == nullptr ? nullptr : results.entries[k];
        if (result == nullptr) continue;
        out.openStartTag(tag);
        out.attribute("name", result->name);
        out.countAttribute("numberOfItems", result->numberOfItems);
        out.attributeIfSet("category", result->category);
        out.attributeIfSet("description", result->description);
        out.line(">");
        // Items are written with textElement and not with textElementIfSet, so an empty string
        // still gets its element and the number of items matches the attribute.
        if (result->item != nullptr) {
            for (int i = 0; i < result->numberOfItems; ++i) out.textElement("item", result->item[i]);
        }
        out.endTagLine(tag);
    }
}

void writeSolution(KsDocumentText& out, const OptimizationSolution& solution) {
    out.raw("<solution");
    // Written in every case. The default -1 is not a marker for an absent value here; in the
    // numbering of objectives it stands for objective 0.
    out.countAttribute("targetObjectiveIdx", solution.targetObjectiveIdx);
    if (solution.weightedObjectives) out.attribute("weightedObjectives", "true");
    out.line(">");
    if (solution.status != nullptr) writeStatus(out, *solution.status);
    out.textElementIfSet("message", solution.message);
    if (solution.variables != nullptr) writeVariables(out, *solution.variables);
    if (const ObjectiveSolution* objectives = solution.objectives)
        writeObjectivesOrConstraints(out, kObjectiveTags, *objectives, objectives->values,
                                     objectives->numberOfOtherObjectiveResults);
    if (const ConstraintSolution* constraints = solution.constraints)
        writeObjectivesOrConstraints(out, kConstraintTags, *constraints, constraints->dualValues,
                                     constraints->numberOfOtherConstraintResults);
    if (const OtherSolutionResults* others = solution.otherSolutionResults) {
        out.raw("<otherSolutionResults");
        out.countAttribute("numberOfOtherSolutionResults", others->numberOfEntries);
        out.line(">");
        writeItemBlocks(out, "otherSolutionResult", *others);
        out.line("</otherSolutionResults>");
    }
    out.line("</solution>");
}

void writeOptimization(KsDocumentText& out, const OptimizationResult* optimization) {
    if (optimization == nullptr) return;
    out.raw("<optimization");
    out.countAttribute("numberOfSolutions", optimization->numberOfSolutions);
    if (optimization->numberOfVariables >= 0) out.countAttribute("numberOfVariables", optimization->numberOfVariables);
    if (optimization->numberOfConstraints >= 0)
        out.countAttribute("numberOfConstraints", optimization->numberOfConstraints);
    if (optimization->numberOfObjectives >= 0)
        out.countAttribute("numberOfObjectives", optimization->numberOfObjectives);
    out.line(">");
    if (optimization->solution != nullptr) {
        for (int i = 0; i < optimization->numberOfSolutions; ++i) {
            // A slot that has not been filled yet is null and gets no solution element, although
            // numberOfSolutions counts it.
            if (optimization->solution[i] != nullptr) writeSolution(out, *optimization->solution[i]);
        }
    }
    if (const OtherSolutionResults* output = optimization->otherSolverOutput) {
        out.raw("<otherSolverOutput");
        out.countAttribute("numberOfSolverOutputs", output->numberOfEntries);
        out.line(">");
        writeItemBlocks(out, "solverOutput", *output);
        out.line("</otherSolverOutput>");
    }
    out.line("</optimization>");
}

// About the written size of a result: the entry lists and basis statuses,
// which make up nearly all of a large one, and the general texts. The
// document is reserved from it so that it is not copied while it grows.
constexpr size_t kSizeOfTheRest = 4096;
// <var idx="12345">-1.2345678901234567e-100</var> and the line end.
constexpr size_t kEntryLineSize = 48;
// An <el> of a basis list that no run takes in.
constexpr size_t kBasisElementSize = 8;

// The sign is tested before the cast, because a negative int would turn into a huge size_t and so
// into a huge reservation. 100000 entries give 4800000 bytes.
size_t entriesSize(int count) { return count > 0 ? static_cast<size_t>(count) * kEntryLineSize : 0; }

template <class List>
size_t listSize(const List* list) {
    return list == nullptr ? 0 : entriesSize(list->numberOfEntries);
}

// Each index is counted as an element of its own, although runs can make the real text shorter. A
// list of 1000 indexes adds 8000 bytes.
size_t basisSize(const BasisStatus* basis) {
    if (basis == nullptr) return 0;
    size_t size = 0;
    for (const IntVector* v :
         {basis->basic, basis->atLower, basis->atUpper, basis->isFree, basis->superbasic, basis->unknown}) {
        if (v != nullptr && v->numberOfEl > 0) size += static_cast<size_t>(v->numberOfEl) * kBasisElementSize;
    }
    return size;
}

// Only index entries are counted. Enumerations and the name, value and description texts have to
// fit into the fixed allowance.
size_t otherComponentsSize(OtherComponentResult* const* other, int count) {
    size_t size = 0;
    for (int k = 0; other != nullptr && k < count; ++k) {
        if (other[k] != nullptr) size += entriesSize(other[k]->numberOfVar);
    }
    return size;
}

// Follows the lists that writeSolution writes. A list added there belongs here as well; if it is
// forgotten the output stays correct, but the document may have to grow while it is written.
size_t solutionSize(const OptimizationSolution& solution) {
    size_t size = solution.message.size();
    if (const VariableSolution* v = solution.variables) {
        size += listSize(v->values) + listSize(v->valuesString) + basisSize(v->basisStatus) +
                otherComponentsSize(v->other, v->numberOfOtherVariableResults);
    }
    if (const ObjectiveSolution* o = solution.objectives) {
        size += listSize(o->values) + basisSize(o->basisStatus) +
                otherComponentsSize(o->other, o->numberOfOtherObjectiveResults);
    }
    if (const ConstraintSolution* c = solution.constraints) {
        size += listSize(c->dualValues) + basisSize(c->basisStatus) +
                otherComponentsSize(c->other, c->numberOfOtherConstraintResults);
    }
    return size;
}

// The result only guides the reservation, so it need not be exact. With empty texts and one
// solution that holds nothing but 1000 variable values it is 4096 + 48000 = 52096.
size_t estimatedSize(const KsResult& result) {
    size_t size = kSizeOfTheRest;
    if (const GeneralResult* general = result.general) {
        size += general->message.size() + general->serviceName.size() + general->instanceName.size() +
                general->solverInvoked.size();
    }
    const OptimizationResult* optimization = result.optimization;
    if (optimization != nullptr && optimization->solution != nullptr) {
        for (int i = 0; i < optimization->numberOfSolutions; ++i) {
            if (optimization->solution[i] != nullptr) size += solutionSize(*optimization->solution[i]);
        }
    }
    return size;
}

// Leaves the root element open. writeKsrL writes the matching end tag itself after the last
// section, so a changed root name has to be changed there too.
void writeProlog(KsDocumentText& out) {
    out.line(KsDocumentSettings::kXmlDeclaration);
    out.stylesheetInstruction("KsrL.xslt");
    out.line("");
    out.rootStartTag("ksrl", "KsrL.xsd");
    out.line("");
}

}  // namespace

std::string KsrLWriter::writeKsrL(const KsResult* result) {
    // Stored before the null test, so a call with null also replaces the pointer of an earlier
    // call.
    m_document = result;
    // A null result gives an empty string, whereas a result without any sections still gives the
    // prolog and an empty root element.
    if (result == nullptr) return "";
    // The two settings are read here for the whole document, so changing them has an effect only
    // before the call.
    KsDocumentText out(m_bWhiteSpace, m_bWriteBase64);
    out.reserve(estimatedSize(*result));
    writeProlog(out);
    writeResultHeader(out, result->resultHeader);
    writeGeneral(out, result->general);
    writeSystem(out, result->system);
    writeService(out, result->service);
    writeJob(out, result->job);
    writeOptimization(out, result->optimization);
    out.line("</ksrl>");
    // Hands the finished text over to the caller, which is why it must be the last use of out.
    return out.release();
}
