#include "KsServiceMethods.h"

#include "ErrorClass.h"
#include "KsBuildSolver.h"
#include "KsMpsConverter.h"
#include "KsServiceOutput.h"
#include "KsSolverServiceOptions.h"
#include "KsiLReader.h"

#include <memory>
#include <string>

namespace KsServiceMethods {

namespace {

const char kNoInstanceSource[] =
    "Error: no ksil, GAMS dat, AMPL nl, or mps file given for a local solve --- \n"
    " information in the ksol file is ignored for local solves.";

[[noreturn]] void throwNoRemoteClient(const std::string& what) {
    throw ErrorClass(what + " needs the remote solver service client, which is not built yet");
}

void solveLocally(KsSolverServiceOptions& options) {
    // Whichever made the instance owns it and deletes it with itself.
    std::unique_ptr<KsiLReader> ksilReader;
    std::unique_ptr<KsMpsConverter> mpsConverter;
    KsInstance* instance = nullptr;
    if (!options.m_sKsil.empty()) {
        ksilReader = std::make_unique<KsiLReader>();
        instance = ksilReader->readKsiL(options.m_sKsil);
        if (options.m_bDropInstanceText) std::string().swap(options.m_sKsil);
    } else if (!options.m_sNlFile.empty()) {
        throw ErrorClass("the AMPL nl file " + options.m_sNlFile +
                         " cannot be read: the nl converter is not built yet");
    } else if (!options.m_sMpsFile.empty()) {
        mpsConverter = std::make_unique<KsMpsConverter>(options.m_sMpsFile);
        mpsConverter->createKsInstance();
        instance = mpsConverter->m_instance;
    } else if (!options.m_sGamsControlFile.empty()) {
        throw ErrorClass("a Gams Control specified locally but GAMSIP not present");
    } else {
        throw ErrorClass(kNoInstanceSource);
    }
    writeResultDocument(options, buildSolver(options.m_sSolverName, options.m_sKsol, instance), RunBrowser::yes);
}

// The steps every remote method takes before it would call the service.
void remoteMethod(const char* name) {
    KsSolverServiceOptions& options = *g_options;
    try {
        if (options.m_sServiceLocation.empty()) throw ErrorClass("please specify service location (url)");
        throwNoRemoteClient(std::string("the ") + name + " service method");
    } catch (const ErrorClass& e) {
        writeResultDocument(options, errorResultFor(e.m_sErrorMessage), RunBrowser::no);
    }
}

struct MethodPrefix {
    const char* prefix;
    Method method;
};

// By first letters, the first match deciding; the scanner admits only the
// six method words, so each value reaches its own method.
const MethodPrefix kMethodPrefixes[] = {
    {"so", solve}, {"g", getJobID}, {"ki", kill}, {"k", knock}, {"r", retrieve}, {"s", send},
};

}  // namespace

void solve() {
    KsSolverServiceOptions& options = *g_options;
    try {
        if (!options.m_sServiceLocation.empty()) throwNoRemoteClient("a remote solve");
        solveLocally(options);
    } catch (const ErrorClass& e) {
        writeResultDocument(options, errorResultFor(e.m_sErrorMessage), RunBrowser::yes);
    }
}

void send() { remoteMethod("send"); }
void getJobID() { remoteMethod("getJobID"); }
void knock() { remoteMethod("knock"); }
void retrieve() { remoteMethod("retrieve"); }
void kill() { remoteMethod("kill"); }

Method chooseServiceMethod(const std::string& serviceMethod) {
    if (serviceMethod.empty()) return solve;
    for (const MethodPrefix& entry : kMethodPrefixes) {
        if (serviceMethod.compare(0, std::char_traits<char>::length(entry.prefix), entry.prefix) == 0) {
            return entry.method;
        }
    }
    return nullptr;
}

}  // namespace KsServiceMethods
