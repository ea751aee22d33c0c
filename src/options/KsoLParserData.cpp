#include "KsoLParserData.h"

#include "ErrorClass.h"
#include "KsoLScanner.h"

#include <iostream>
#include <string>

void ksolReportError(KsoLParserData* parserData, KsgLParserData* ksglData, const char* message) {
    std::cout << "empty ksol vectors in ksolerror" << std::endl;
    if (parserData != nullptr) {
        releaseArray(parserData->strings);
        releaseArray(parserData->fromPaths);
        releaseArray(parserData->toPaths);
        releaseArray(parserData->makeCopies);
        releaseArray(parserData->indexes);
        releaseArray(parserData->values);
        releaseArray(parserData->lowerBounds);
        releaseArray(parserData->upperBounds);
        releaseArray(parserData->otherOptions);
        releaseArray(parserData->solverOptions);
    }
    std::cout << "empty ksgl vectors in ksolerror" << std::endl;
    if (ksglData != nullptr) releaseArray(ksglData->el);
    std::cout << "emptied all vectors in ksolerror" << std::endl;
    std::cout << "error defined and assigned" << std::endl;

    std::string text = "KsoL input is either not valid or well formed: ";
    text += message;
    text += "\nError occurred when reading: ";
    // Null whenever parserData is null, so the scanner test below also keeps parserData from being
    // dereferenced.
    void* scanner = parserData == nullptr ? nullptr : parserData->scanner;
    // The content of a password never reaches a message.
    if (scanner != nullptr && !parserData->lastTokenHidden) {
        // The token is appended to text at once, so the message holds its own copy and does not
        // depend on the scanner's buffer after the throw.
        const char* last = ksolget_text(scanner);
        if (last != nullptr) text += last;
    }
    text += "\nSee line number: ";
    text += std::to_string(scanner == nullptr ? 0 : ksolget_lineno(scanner));
    text += '\n';

    std::cout << "error: " << text << std::endl;
    std::cout << "throw error" << std::endl;
    throw ErrorClass(text);
}
