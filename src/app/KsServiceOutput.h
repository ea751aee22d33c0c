#ifndef KS_APP_KSSERVICEOUTPUT_H
#define KS_APP_KSSERVICEOUTPUT_H

#include "KsSolverServiceOptions.h"

#include <string>

// A new result document with general status "error" and the message.
std::string newErrorResult(const std::string& message);

// The error result for a failure caught by a service method: a message that
// already is a result document (an adapter's) is the result itself.
std::string errorResultFor(const std::string& message);

enum class RunBrowser { no, yes };

// Writes a result document to the KsrL file the options name and, when asked
// and a browser is set, opens that file in the browser; without a KsrL file
// prints the document and a line end on standard output. A file that cannot
// be written throws ErrorClass.
void writeResultDocument(const KsSolverServiceOptions& options, const std::string& ksrl, RunBrowser browser);

// Writes a KspL document to the KspL output file the options name, or prints
// it and a line end on standard output. A file that cannot be written throws
// ErrorClass.
void writeKsplDocument(const KsSolverServiceOptions& options, const std::string& kspl);

#endif
