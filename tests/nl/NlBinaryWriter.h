#ifndef KS_TESTS_NL_NLBINARYWRITER_H
#define KS_TESTS_NL_NLBINARYWRITER_H

#include "NlModel.h"

#include <string>

// Test helper: writes a model read from a text nl file as a binary nl file.
struct NlBinaryForm {
    // Integral constants as 16-bit "s" or 32-bit "l" tokens where they fit.
    bool integerConstants = false;
    // Big-endian fields, announced by arithmetic kind 2 in the header.
    bool bigEndian = false;
};

// textFile: the text the model was read from; its header lines are kept,
// with the format letter (and, for big-endian, the arithmetic kind) changed.
std::string writeBinaryNl(const ksnl::NlModel& model, const std::string& textFile, NlBinaryForm form = {});

// The file's content as a binary nl text.
std::string binaryNlOfFile(const std::string& textFileName, NlBinaryForm form = {});

#endif
