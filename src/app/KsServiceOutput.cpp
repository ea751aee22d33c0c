/*
 * Delivers the documents the service methods produce: to the file the options name, else to
 * standard output. Failure messages are first made into error results, so errors take the same way
 * out as answers.
 */
#include "KsServiceOutput.h"

#include "KsFileUtil.h"
#include "KsPlatform.h"
#include "KsResult.h"
#include "KsrLWriter.h"

#include <iostream>

std::string newErrorResult(const std::string& message) {
    KsResult result;
    result.setGeneralMessage(message);
    result.setGeneralStatusType("error");
    KsrLWriter writer;
    return writer.writeKsrL(&result);
}

std::string errorResultFor(const std::string& message) {
    // A message containing "<ksrl" is already a whole result document, so it passes unchanged
    // instead of being wrapped in a second one.
    return message.find("<ksrl") != std::string::npos ? message : newErrorResult(message);
}

void writeResultDocument(const KsSolverServiceOptions& options, const std::string& ksrl, RunBrowser browser) {
    if (options.m_sKsrlFile.empty()) {
        std::cout << ksrl << std::endl;
        return;
    }
    KsFileUtil fileUtil;
    // Written first, because the browser is handed only the file's name.
    fileUtil.writeStringToFile(options.m_sKsrlFile, ksrl);
    // What the browser makes of the file is its own affair.
    if (browser == RunBrowser::yes && !options.m_sBrowser.empty()) runBrowser(options.m_sBrowser, options.m_sKsrlFile);
}

void writeKsplDocument(const KsSolverServiceOptions& options, const std::string& kspl) {
    if (options.m_sKsplOutputFile.empty()) {
        std::cout << kspl << std::endl;
        return;
    }
    KsFileUtil fileUtil;
    fileUtil.writeStringToFile(options.m_sKsplOutputFile, kspl);
}
