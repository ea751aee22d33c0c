/*
 * Turns an option object into the text of a KsoL XML document. writeKsoL creates one
 * KsDocumentText and passes it to one function per section; each appends to it, so the order of
 * the calls is the order of the elements. The section functions return at once for a null pointer,
 * which leaves the whole element out and lets writeKsoL pass sections untested. Variables,
 * objectives and constraints share their list helpers, with a ComponentTags record supplying the
 * names that differ. Count attributes come from the count fields of the option object, not from
 * counting what is written.
 */
#include "KsoLWriter.h"

#include "KsDocumentText.h"

#include <string>
#include <string_view>

namespace {

// Reads entry k of an array of pointers and gives null when the array itself is missing, so
// callers cover a missing array and a missing entry with one test. It knows no length: the caller
// must keep k below the list's count.
template <class T>
const T* slot(T* const* array, int k) {
    return array == nullptr ? nullptr : array[k];
}

// A null list writes nothing, while a list with zero entries still writes the element with its
// count. The name goes out for each entry present; value and description are optional.
void writeOtherOptions(KsDocumentText& out, const OtherEntryList* list) {
    if (list == nullptr) return;
    out.openStartTag("otherOptions");
    out.countAttribute("numberOfOtherOptions", list->numberOfEntries);
    out.line(">");
    for (int k = 0; k < list->numberOfEntries; ++k) {
        const OtherEntry* entry = slot(list->entries, k);
        if (entry == nullptr) continue;
        out.openStartTag("other");
        out.attribute("name", entry->name);
        out.attributeIfSet("value", entry->value);
        out.attributeIfSet("description", entry->description);
        out.line("/>");
    }
    out.line("</otherOptions>");
}

// <tag unit="..." description="...">value</tag>, the unit left out when it is the default.
template <class Amount>
void writeAmount(KsDocumentText& out, std::string_view tag, const Amount* amount, std::string_view defaultUnit) {
    // Works for any type with unit, description and value members. With the default "byte", an
    // amount in "byte" gets no unit attribute and one in another unit does. An empty unit also
    // differs from the default, so it reaches the attribute call too.
    if (amount == nullptr) return;
    out.openStartTag(tag);
    if (amount->unit != defaultUnit) out.attribute("unit", amount->unit);
    out.attributeIfSet("description", amount->description);
    out.raw(">");
    out.number(amount->value);
    out.endTagLine(tag);
}

// <tag attribute="..."?>text</tag> of instanceLocation and contact.
void writeLocated(KsDocumentText& out, std::string_view tag, std::string_view typeAttribute, const std::string& type,
                  const std::string& text) {
    // The type attribute is optional, but the element itself is written whenever this is called;
    // the null test on the location or contact is made in writeGeneral.
    out.openStartTag(tag);
    out.attributeIfSet(typeAttribute, type);
    out.raw(">");
    out.text(text);
    out.endTagLine(tag);
}

void writeHeader(KsDocumentText& out, const DocumentHeader* header) {
    if (header == nullptr) return;
    out.line("<optionHeader>");
    // writeDocumentHeader returns finished markup, so it is appended with raw, the call also used
    // for literal markup such as ">", and not with text.
    out.raw(writeDocumentHeader(header, true));
    out.line("</optionHeader>");
}

// The children go out in the order of these calls. Single texts are left out when not set, and
// otherOptions comes last, as it does in the system, service and job sections.
void writeGeneral(KsDocumentText& out, const GeneralOption* general) {
    if (general == nullptr) return;
    out.line("<general>");
    out.textElementIfSet("serviceURI", general->serviceURI);
    out.textElementIfSet("serviceName", general->serviceName);
    out.textElementIfSet("instanceName", general->instanceName);
    if (const InstanceLocation* location = general->instanceLocation)
        writeLocated(out, "instanceLocation", "locationType", location->locationType, location->value);
    out.textElementIfSet("jobID", general->jobID);
    out.textElementIfSet("solverToInvoke", general->solverToInvoke);
    out.textElementIfSet("license", general->license);
    out.textElementIfSet("userName", general->userName);
    out.textElementIfSet("password", general->password);
    if (const Contact* contact = general->contact)
        writeLocated(out, "contact", "transportType", contact->transportType, contact->value);
    writeOtherOptions(out, general->otherOptions);
    out.line("</general>");
}

void writeSystem(KsDocumentText& out, const SystemOption* system) {
    if (system == nullptr) return;
    out.line("<system>");
    writeAmount(out, "minDiskSpace", system->minDiskSpace, "byte");
    writeAmount(out, "minMemorySize", system->minMemorySize, "byte");
    writeAmount(out, "minCPUSpeed", system->minCPUSpeed, "hertz");
    // The CPU count is written without a unit, so it does not go through writeAmount, which reads
    // a unit member and compares it with a default.
    if (const CPUNumber* number = system->minCPUNumber) {
        out.openStartTag("minCPUNumber");
        out.attributeIfSet("description", number->description);
        out.raw(">");
        out.number(number->value);
        out.endTagLine("minCPUNumber");
    }
    writeOtherOptions(out, system->otherOptions);
    out.line("</system>");
}

void writeService(KsDocumentText& out, const ServiceOption* service) {
    if (service == nullptr) return;
    out.line("<service>");
    out.textElementIfSet("type", service->type);
    writeOtherOptions(out, service->otherOptions);
    out.line("</service>");
}

// A count attribute and one <child>text</child> line per string.
void writeStringList(KsDocumentText& out, std::string_view tag, std::string_view countName, std::string_view child,
                     int count, const std::string* strings) {
    out.openStartTag(tag);
    out.countAttribute(countName, count);
    out.line(">");
    // With a null array the element is still written, with its count and no children. Otherwise a
    // count of 2 and the child name "path" give two path elements. The strings are held by value,
    // so there is no null entry to skip, unlike in the lists read through slot.
    if (strings != nullptr) {
        for (int k = 0; k < count; ++k) out.textElement(child, strings[k]);
    }
    out.endTagLine(tag);
}

// Takes the null test away from writeJob, which can hand over each of its path lists as it stands.
void writePathList(KsDocumentText& out, std::string_view tag, const PathList* list) {
    if (list != nullptr) writeStringList(out, tag, "numberOfPaths", "path", list->numberOfPaths, list->path);
}

void writePathPairs(KsDocumentText& out, std::string_view tag, const PathPairList* list) {
    if (list == nullptr) return;
    out.openStartTag(tag);
    out.countAttribute("numberOfPathPairs", list->numberOfPathPairs);
    out.line(">");
    for (int k = 0; k < list->numberOfPathPairs; ++k) {
        const PathPair* pair = slot(list->pathPair, k);
        if (pair == nullptr) continue;
        out.openStartTag("pathPair");
        out.attribute("from", pair->from);
        out.attribute("to", pair->to);
        // Left out when false, which is also the value makeCopy starts with in the parser data. A
        // pair that is to be copied gets makeCopy="true".
        if (pair->makeCopy) out.attribute("makeCopy", "true");
        out.line("/>");
    }
    out.endTagLine(tag);
}

void writeJob(KsDocumentText& out, const JobOption* job) {
    if (job == nullptr) return;
    out.line("<job>");
    // The pointer is not const because the next line may change the object. The const on job does
    // not prevent this, since it does not extend to what the job's pointers refer to.
    if (TimeSpan* maxTime = job->maxTime) {
        // The default unit is stored in the option object itself and not only in the output, so
        // after writing, a maxTime that had an empty unit reads "second". The unit attribute is
        // therefore written for every maxTime.
        if (maxTime->unit.empty()) maxTime->unit = "second";
        out.openStartTag("maxTime");
        out.attribute("unit", maxTime->unit);
        out.raw(">");
        out.number(maxTime->value);
        out.endTagLine("maxTime");
    }
    out.textElementIfSet("requestedStartTime", job->requestedStartTime);
    // The job ID and process lists have their own types and field names, so they are tested for
    // null here and passed to writeStringList directly instead of through writePathList.
    if (const JobIDList* list = job->dependencies)
        writeStringList(out, "dependencies", "numberOfJobIDs", "jobID", list->numberOfJobIDs, list->jobID);
    writePathList(out, "requiredDirectories", job->requiredDirectories);
    writePathList(out, "requiredFiles", job->requiredFiles);
    writePathList(out, "directoriesToMake", job->directoriesToMake);
    writePathList(out, "filesToMake", job->filesToMake);
    writePathPairs(out, "inputDirectoriesToMove", job->inputDirectoriesToMove);
    writePathPairs(out, "inputFilesToMove", job->inputFilesToMove);
    writePathPairs(out, "outputFilesToMove", job->outputFilesToMove);
    writePathPairs(out, "outputDirectoriesToMove", job->outputDirectoriesToMove);
    writePathList(out, "filesToDelete", job->filesToDelete);
    writePathList(out, "directoriesToDelete", job->directoriesToDelete);
    if (const ProcessList* list = job->processesToKill)
        writeStringList(out, "processesToKill", "numberOfProcesses", "process", list->numberOfProcesses,
                        list->process);
    writeOtherOptions(out, job->otherOptions);
    out.line("</job>");
}

// The names that differ between the variables, objectives and constraints.
struct ComponentTags {
    const char* section;     // variables
    const char* otherCount;  // numberOfOtherVariableOptions
    const char* countName;   // numberOfVar
    const char* entryTag;    // var
    bool itemBounds;         // the items of other options carry lbValue and ubValue
};

const ComponentTags kVariableTags = {"variables", "numberOfOtherVariableOptions", "numberOfVar", "var", true};
// The false at the end makes writeOtherComponent drop lbValue and ubValue for objective items,
// even if the item holds them; variables and constraints keep both.
const ComponentTags kObjectiveTags = {"objectives", "numberOfOtherObjectiveOptions", "numberOfObj", "obj", false};
const ComponentTags kConstraintTags = {"constraints", "numberOfOtherConstraintOptions", "numberOfCon", "con", true};

// The type of an entry's value picks the overload: numbers are formatted by numberAttribute,
// strings go out through attribute. Both have to stand before writeValueList, because the template
// looks these names up where it is defined.
void writeEntryValue(KsDocumentText& out, double value) { out.numberAttribute("value", value); }
void writeEntryValue(KsDocumentText& out, const std::string& value) { out.attribute("value", value); }

// One <entryTag idx="i" value="v"/> per entry; the initial objective values put
// the closing "/>" on a line of its own.
template <class List>
void writeValueList(KsDocumentText& out, std::string_view tag, const ComponentTags& tags, const List* list,
                    bool closeOnOwnLine = false) {
    // The list type is a template parameter, so numeric and string value lists share this loop.
    // Only the members numberOfEntries, entries, idx and value are needed. A null list writes
    // nothing, while an empty one writes the element with a count of zero.
    if (list == nullptr) return;
    out.openStartTag(tag);
    out.countAttribute(tags.countName, list->numberOfEntries);
    out.line(">");
    for (int k = 0; k < list->numberOfEntries; ++k) {
        // The auto type follows the list's own entry type, which in turn decides the
        // writeEntryValue overload.
        const auto* entry = slot(list->entries, k);
        if (entry == nullptr) continue;
        out.openStartTag(tags.entryTag);
        out.countAttribute("idx", entry->idx);
        writeEntryValue(out, entry->value);
        if (closeOnOwnLine) out.line("");
        out.line("/>");
    }
    out.endTagLine(tag);
}

// The bound names are parameters because the two users differ: objective bounds use lbValue and
// ubValue, dual values use lbDualValue and ubDualValue. Both bounds are written for each entry
// present; neither is left out for having a default value.
void writeBoundsList(KsDocumentText& out, std::string_view tag, const ComponentTags& tags, const IndexBoundsList* list,
                     std::string_view lbName, std::string_view ubName) {
    if (list == nullptr) return;
    out.openStartTag(tag);
    out.countAttribute(tags.countName, list->numberOfEntries);
    out.line(">");
    for (int k = 0; k < list->numberOfEntries; ++k) {
        const IndexBounds* entry = slot(list->entries, k);
        if (entry == nullptr) continue;
        out.openStartTag(tags.entryTag);
        out.countAttribute("idx", entry->idx);
        out.numberAttribute(lbName, entry->lbValue);
        out.numberAttribute(ubName, entry->ubValue);
        out.line("/>");
    }
    out.endTagLine(tag);
}

// Shared by the three component sections. The inner markup is built by writeBasisStatus as a
// separate string, so the white space and Base64 settings are passed on from out to keep it in
// line with the rest of the document.
void writeBasis(KsDocumentText& out, const BasisStatus* basis) {
    if (basis == nullptr) return;
    out.line("<initialBasisStatus>");
    out.raw(writeBasisStatus(basis, out.whiteSpace(), out.base64()));
    out.line("</initialBasisStatus>");
}

// Writes two levels: the outer count gives the number of sets, and each set carries its own
// numberOfVar for the members inside it. A set with sosIdx 4 and two members becomes one sos
// element with numberOfVar="2" around two var elements.
void writeSOS(KsDocumentText& out, const SOSWeightsList* list) {
    if (list == nullptr) return;
    out.openStartTag("sosVariableBranchingWeights");
    out.countAttribute("numberOfSOS", list->numberOfSOS);
    out.line(">");
    for (int k = 0; k < list->numberOfSOS; ++k) {
        const SOSWeights* set = slot(list->sos, k);
        if (set == nullptr) continue;
        out.openStartTag("sos");
        out.countAttribute("sosIdx", set->sosIdx);
        out.countAttribute("numberOfVar", set->numberOfVar);
        // Written for each set present, also when it is 1, the value the parser data starts with.
        out.numberAttribute("groupWeight", set->groupWeight);
        out.line(">");
        for (int v = 0; v < set->numberOfVar; ++v) {
            const IndexValue* member = slot(set->var, v);
            if (member == nullptr) continue;
            out.openStartTag("var");
            out.countAttribute("idx", member->idx);
            out.numberAttribute("value", member->value);
            out.line("/>");
        }
        out.line("</sos>");
    }
    out.line("</sosVariableBranchingWeights>");
}

// One type serves all three sections, so its members are called numberOfVar and var even for
// objectives and constraints; tags gives the names in the output. An objective option with
// numberOfVar 2 is written with numberOfObj="2" and obj items.
void writeOtherComponent(KsDocumentText& out, const ComponentTags& tags, const OtherComponentOption& other) {
    out.openStartTag("other");
    out.attribute("name", other.name);
    out.countAttribute(tags.countName, other.numberOfVar);
    // Unlike the optional texts after it, this count is written even when it is zero, as is the
    // item count above.
    out.countAttribute("numberOfEnumerations", other.numberOfEnumerations);
    out.attributeIfSet("value", other.value);
    out.attributeIfSet("solver", other.solver);
    out.attributeIfSet("category", other.category);
    out.attributeIfSet("type", other.type);
    out.attributeIfSet("description", other.description);
    out.line(">");
    for (int k = 0; k < other.numberOfVar; ++k) {
        const OtherComponentOptionItem* item = slot(other.var, k);
        if (item == nullptr) continue;
        out.openStartTag(tags.entryTag);
        out.countAttribute("idx", item->idx);
        out.attributeIfSet("value", item->value);
        if (tags.itemBounds) {
            out.attributeIfSet("lbValue", item->lbValue);
            out.attributeIfSet("ubValue", item->ubValue);
        }
        out.line("/>");
    }
    // Enumerations follow all the items. Each arrives from writeOtherOptionEnumeration as finished
    // markup, built with the same white space and Base64 settings as this document.
    for (int k = 0; k < other.numberOfEnumerations; ++k) {
        const OtherOptionEnumeration* enumeration = slot(other.enumeration, k);
        if (enumeration != nullptr)
            out.raw(writeOtherOptionEnumeration(enumeration, out.whiteSpace(), out.base64()));
    }
    out.line("</other>");
}

// The count is a parameter because each section keeps it in a field of a different name. No
// element is put around the options: they stand directly in the section, whose start tag carries
// their count. A count of zero or a null array writes nothing.
void writeOtherComponents(KsDocumentText& out, const ComponentTags& tags, OtherComponentOption* const* other,
                          int count) {
    for (int k = 0; k < count; ++k) {
        if (const OtherComponentOption* option = slot(other, k)) writeOtherComponent(out, tags, *option);
    }
}

// The variables section passes false for countAlways, so with no other options its start tag has
// no count. Objectives and constraints pass true and write the count even as zero. The count given
// here must be the one passed later to writeOtherComponents.
void writeSectionStart(KsDocumentText& out, const ComponentTags& tags, int numberOfOthers, bool countAlways) {
    out.openStartTag(tags.section);
    if (countAlways || numberOfOthers > 0) out.countAttribute(tags.otherCount, numberOfOthers);
    out.line(">");
}

// The value lists, the basis, the branching weights and the other options follow in this fixed
// order. The numeric and the string initial values are two separate lists, and both are written if
// both are present.
void writeVariables(KsDocumentText& out, const VariableOption* variables) {
    if (variables == nullptr) return;
    const ComponentTags& tags = kVariableTags;
    writeSectionStart(out, tags, variables->numberOfOtherVariableOptions, false);
    writeValueList(out, "initialVariableValues", tags, variables->initialVariableValues);
    writeValueList(out, "initialVariableValuesString", tags, variables->initialVariableValuesString);
    writeBasis(out, variables->initialBasisStatus);
    writeValueList(out, "integerVariableBranchingWeights", tags, variables->integerVariableBranchingWeights);
    writeSOS(out, variables->sosVariableBranchingWeights);
    writeOtherComponents(out, tags, variables->other, variables->numberOfOtherVariableOptions);
    out.endTagLine(tags.section);
}

// The final true asks writeValueList to put each closing "/>" on its own line, which no other
// value list does. The bounds take the plain lbValue and ubValue names.
void writeObjectives(KsDocumentText& out, const ObjectiveOption* objectives) {
    if (objectives == nullptr) return;
    const ComponentTags& tags = kObjectiveTags;
    writeSectionStart(out, tags, objectives->numberOfOtherObjectiveOptions, true);
    writeValueList(out, "initialObjectiveValues", tags, objectives->initialObjectiveValues, true);
    writeBoundsList(out, "initialObjectiveBounds", tags, objectives->initialObjectiveBounds, "lbValue", "ubValue");
    writeBasis(out, objectives->initialBasisStatus);
    writeOtherComponents(out, tags, objectives->other, objectives->numberOfOtherObjectiveOptions);
    out.endTagLine(tags.section);
}

// Differs from the objectives in its tags, in the dual bound names and in keeping the default
// layout for its value list.
void writeConstraints(KsDocumentText& out, const ConstraintOption* constraints) {
    if (constraints == nullptr) return;
    const ComponentTags& tags = kConstraintTags;
    writeSectionStart(out, tags, constraints->numberOfOtherConstraintOptions, true);
    writeValueList(out, "initialConstraintValues", tags, constraints->initialConstraintValues);
    writeBoundsList(out, "initialDualValues", tags, constraints->initialDualValues, "lbDualValue", "ubDualValue");
    writeBasis(out, constraints->initialBasisStatus);
    writeOtherComponents(out, tags, constraints->other, constraints->numberOfOtherConstraintOptions);
    out.endTagLine(tags.section);
}

void writeSolverOptions(KsDocumentText& out, const SolverOptionList* list) {
    if (list == nullptr) return;
    out.openStartTag("solverOptions");
    out.countAttribute("numberOfSolverOptions", list->numberOfSolverOptions);
    out.line(">");
    for (int k = 0; k < list->numberOfSolverOptions; ++k) {
        const SolverOption* option = slot(list->solverOption, k);
        if (option == nullptr) continue;
        out.openStartTag("solverOption");
        out.attribute("name", option->name);
        out.attributeIfSet("value", option->value);
        out.attributeIfSet("solver", option->solver);
        out.attributeIfSet("category", option->category);
        out.attributeIfSet("type", option->type);
        out.attributeIfSet("description", option->description);
        // An option without items ends as an empty element and gets no numberOfItems attribute;
        // continue then skips the items and the separate end tag. With one or more items the start
        // tag stays open for the count, and the end tag below closes it.
        if (option->numberOfItems == 0) {
            out.line("/>");
            continue;
        }
        out.countAttribute("numberOfItems", option->numberOfItems);
        out.raw(">");
        // The first item follows the start tag on its line.
        if (option->item != nullptr) {
            for (int i = 0; i < option->numberOfItems; ++i) {
                out.raw("<item>");
                // Only the item's content goes through text; the tags around it are literal markup
                // and go through raw or line.
                out.text(option->item[i]);
                out.line("</item>");
            }
        }
        out.line("</solverOption>");
    }
    out.line("</solverOptions>");
}

void writeOptimization(KsDocumentText& out, const OptimizationOption* optimization) {
    if (optimization == nullptr) return;
    out.openStartTag("optimization");
    const struct {
        const char* name;
        int value;
    } dimensions[] = {
        {"numberOfVariables", optimization->numberOfVariables},
        {"numberOfObjectives", optimization->numberOfObjectives},
        {"numberOfConstraints", optimization->numberOfConstraints},
    };
    for (const auto& dimension : dimensions) {
        // A negative dimension means not given, matching the -1 the parser data starts with, while
        // zero is a real value and is written. Dimensions of 10, 0 and -1 give
        // numberOfVariables="10" and numberOfObjectives="0" and no numberOfConstraints.
        if (dimension.value < 0) continue;
        out.countAttribute(dimension.name, dimension.value);
        out.raw(" ");
    }
    out.line(">");
    writeVariables(out, optimization->variables);
    writeObjectives(out, optimization->objectives);
    writeConstraints(out, optimization->constraints);
    writeSolverOptions(out, optimization->solverOptions);
    out.line("</optimization>");
}

}  // namespace

// The writer's two settings go into the KsDocumentText, from which the helpers read them back when
// they call the shared basis and enumeration writers. The option is taken as non-const, and
// writeJob may fill in its maxTime unit.
std::string KsoLWriter::writeKsoL(KsOption* option) {
    m_document = option;
    // No option object gives an empty string, not a document with an empty root. m_document has
    // been set to null by then.
    if (option == nullptr) return "";
    KsDocumentText out(m_bWhiteSpace, m_bWriteBase64);
    out.raw(KsDocumentSettings::kXmlDeclaration);
    out.stylesheetInstruction("KsoL.xslt");
    out.line("");
    out.rootStartTag("ksol", "KsoL.xsd");
    out.line("");
    // From here to the end tag the order of the calls fixes the order of the sections under the
    // root element. A null section adds nothing, so an option object with none of them still gives
    // a root element with its start and end tags.
    writeHeader(out, option->optionHeader);
    writeGeneral(out, option->general);
    writeSystem(out, option->system);
    writeService(out, option->service);
    writeJob(out, option->job);
    writeOptimization(out, option->optimization);
    out.line("</ksol>");
    return out.release();
}
