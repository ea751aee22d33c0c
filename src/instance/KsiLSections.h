#ifndef KS_INSTANCE_KSILSECTIONS_H
#define KS_INSTANCE_KSILSECTIONS_H

// The hand-written half of the KsiL reader: the root start tag, the header and
// the regular sections of instanceData, read by walking a cursor over the
// NUL-terminated text. Every routine advances the cursor, returns true and
// throws ErrorClass through reportParseError on the first fault.

class KsInstance;

// Root start tag and instanceHeader; leaves the cursor at "<instanceData".
bool parseInstanceHeader(const char** cursor, KsInstance* instance, int* line);
// The instanceData start tag and the variables, objectives, constraints and
// linearConstraintCoefficients sections.
bool parseInstanceData(const char** cursor, KsInstance* instance, int* line);
bool parseVariables(const char** cursor, KsInstance* instance, int* line);
bool parseObjectives(const char** cursor, KsInstance* instance, int* line);
bool parseConstraints(const char** cursor, KsInstance* instance, int* line);
// The coef children of the objective at objectiveIndex, declared of them.
void parseObjCoef(const char** cursor, int objectiveIndex, int declared, KsInstance* instance, int* line);

bool parseLinearConstraintCoefficients(const char** cursor, KsInstance* instance, int* line);
// One array each: false (cursor after the white space skipped) when its start
// tag is not at the cursor.
bool parseStart(const char** cursor, KsInstance* instance, int* line);
bool parseRowIdx(const char** cursor, KsInstance* instance, int* line);
bool parseColIdx(const char** cursor, KsInstance* instance, int* line);
bool parseValue(const char** cursor, KsInstance* instance, int* line);
// A base64BinaryData element at the cursor: its sizeOf and a new[] copy of
// its text, which the caller deletes; null, cursor unchanged, when none starts there.
char* parseBase64(const char** cursor, int* sizeOf, int* line);

// The integer of text, which must be followed (after white space) by the
// first character of terminator.
int parseXsdInt(int* line, const char* text, const char* terminator);
// The real number of text, which must end (after white space) at end.
double parseXsdDouble(int* line, const char* text, const char* end);

#endif
