#include "KsServiceMethods.h"

#include "ErrorClass.h"
#include "KsBuildSolver.h"
#include "KsDocumentSettings.h"
#include "KsMpsConverter.h"
#include "KsNlConverter.h"
#include "KsOption.h"
#include "KsServiceOutput.h"
#include "KsSolverAgent.h"
#include "KsSolverServiceOptions.h"
#include "KsiLReader.h"
#include "KsiLWriter.h"
#include "KsoLWriter.h"

#include <iostream>
#include <memory>
#include <new>
#include <string>

namespace KsServiceMethods {

namespace {

const char kNoInstanceSource[] =
    "Error: no ksil, GAMS dat, AMPL nl, or mps file given for a local solve --- \n"
    " information in the ksol file is ignored for local solves.";

void solveLocally(KsSolverServiceOptions& options) {
    // Whichever made the instance owns it and deletes it with itself.
    std::unique_ptr<KsiLReader> ksilReader;
    std::unique_ptr<KsNlConverter> nlConverter;
    std::unique_ptr<KsMpsConverter> mpsConverter;
    KsInstance* instance = nullptr;
    if (!options.m_sKsil.empty()) {
        ksilReader = std::make_unique<KsiLReader>();
        instance = ksilReader->readKsiL(options.m_sKsil);
        if (options.m_bDropInstanceText) std::string().swap(options.m_sKsil);
    } else if (!options.m_sNlFile.empty()) {
        nlConverter = std::make_unique<KsNlConverter>(options.m_sNlFile);
        nlConverter->createKsInstance();
        instance = nlConverter->m_instance;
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

// The KsiL text of the model in the file, as the converter makes it; a
// failure is printed before it is passed on.
template <typename Converter>
std::string convertedKsil(const std::string& fileName) {
    try {
        Converter converter(fileName);
        converter.createKsInstance();
        KsiLWriter writer;
        return writer.writeKsiL(converter.m_instance);
    } catch (const ErrorClass& e) {
        std::cout << e.m_sErrorMessage << std::endl;
        throw ErrorClass(e.m_sErrorMessage);
    }
}

std::string getKsilFromNl(const KsSolverServiceOptions& options) {
    return convertedKsil<KsNlConverter>(options.m_sNlFile);
}

std::string getKsilFromMps(const KsSolverServiceOptions& options) {
    return convertedKsil<KsMpsConverter>(options.m_sMpsFile);
}

[[noreturn]] void getKsilFromGams() {
    const char message[] = "trying to convert Gams control file to ksil without GAMSUTILS configured";
    std::cout << message << std::endl;
    throw ErrorClass(message);
}

enum class GamsStep { no, yes };

// The instance text a remote call sends: the user's KsiL, else one converted
// afresh from the nl or MPS file. A converted text is never kept, so a later
// command cannot send a model the files no longer hold. The user's text is
// not copied; a converted one lives in converted.
const std::string& ksilForRemoteCall(const KsSolverServiceOptions& options, GamsStep gams, std::string& converted) {
    if (!options.m_sKsil.empty()) return options.m_sKsil;
    if (!options.m_sNlFile.empty()) {
        converted = getKsilFromNl(options);
    } else if (!options.m_sMpsFile.empty()) {
        converted = getKsilFromMps(options);
    } else if (gams == GamsStep::yes && !options.m_sGamsControlFile.empty()) {
        getKsilFromGams();
    }
    return converted;
}

// The option document a remote solve sends when the user gave none.
std::string minimalKsol() {
    using namespace KsDocumentSettings;
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ksol xmlns=\"") + kNamespaceName +
           "\" xmlns:xs=\"" + kSchemaNamespace + "\" xmlns:xsi=\"" + kSchemaInstanceNamespace +
           "\" xsi:schemaLocation=\"" + kNamespaceName + " " + kSchemaBaseUrl + kSchemaVersion +
           "/KsoL.xsd\"></ksol>";
}

// The option document naming the job, made for this call only; without a job
// identifier it names none.
std::string ksolWithJobID(const std::string& jobID) {
    KsOption option;
    if (!jobID.empty() && !option.setJobID(jobID)) throw ErrorClass("setJobID failed");
    KsoLWriter writer;
    return writer.writeKsoL(&option);
}

// The user's option text, else a document made afresh for this call.
std::string ksolOrJobDocument(const KsSolverServiceOptions& options) {
    return options.m_sKsol.empty() ? ksolWithJobID(options.m_sJobID) : options.m_sKsol;
}

void requireServiceLocation(const KsSolverServiceOptions& options) {
    if (options.m_sServiceLocation.empty()) throw ErrorClass("please specify service location (url)");
}

std::string requireJobDocument(const KsSolverServiceOptions& options) {
    if (options.m_sKsol.empty() && options.m_sJobID.empty()) throw ErrorClass("there is no JobID");
    return ksolOrJobDocument(options);
}

// Runs one service method; a failure becomes the error result, written without
// browser (a remote solve's with browser).
template <typename Body>
void runServiceMethod(Body body, RunBrowser browserOnError = RunBrowser::no) {
    KsSolverServiceOptions& options = *g_options;
    try {
        body(options);
    } catch (const ErrorClass& e) {
        writeResultDocument(options, errorResultFor(e.m_sErrorMessage), browserOnError);
    } catch (const std::bad_alloc&) {
        // A reader or converter that ran out of memory before it could say so itself.
        writeResultDocument(options, errorResultFor("there was not enough memory to carry out the request"),
                            browserOnError);
    }
}

void solveRemotely(KsSolverServiceOptions& options) {
    std::string converted;
    const std::string& ksil = ksilForRemoteCall(options, GamsStep::yes, converted);
    KsSolverAgent agent(options.m_sServiceLocation);
    const std::string ksrl = agent.solve(ksil, options.m_sKsol.empty() ? minimalKsol() : options.m_sKsol);
    writeResultDocument(options, ksrl, RunBrowser::yes);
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
    runServiceMethod(
        [](KsSolverServiceOptions& options) {
            if (options.m_sServiceLocation.empty()) {
                solveLocally(options);
            } else {
                solveRemotely(options);
            }
        },
        RunBrowser::yes);
}

void send() {
    runServiceMethod([](KsSolverServiceOptions& options) {
        std::string converted;
        const std::string& ksil = ksilForRemoteCall(options, GamsStep::no, converted);
        requireServiceLocation(options);
        KsSolverAgent agent(options.m_sServiceLocation);
        if (options.m_sKsol.empty() && options.m_sJobID.empty()) options.m_sJobID = agent.getJobID("");
        const bool sent = agent.send(ksil, ksolOrJobDocument(options));
        std::cout << "Result of send: " << (sent ? 1 : 0) << std::endl;
    });
}

void getJobID() {
    runServiceMethod([](KsSolverServiceOptions& options) {
        requireServiceLocation(options);
        KsSolverAgent agent(options.m_sServiceLocation);
        options.m_sJobID = agent.getJobID(options.m_sKsol);
        std::cout << options.m_sJobID << std::endl;
    });
}

void knock() {
    runServiceMethod([](KsSolverServiceOptions& options) {
        requireServiceLocation(options);
        KsSolverAgent agent(options.m_sServiceLocation);
        writeKsplDocument(options, agent.knock(options.m_sKsplInput, ksolOrJobDocument(options)));
    });
}

void retrieve() {
    runServiceMethod([](KsSolverServiceOptions& options) {
        requireServiceLocation(options);
        KsSolverAgent agent(options.m_sServiceLocation);
        writeResultDocument(options, agent.retrieve(requireJobDocument(options)), RunBrowser::yes);
    });
}

void kill() {
    runServiceMethod([](KsSolverServiceOptions& options) {
        requireServiceLocation(options);
        KsSolverAgent agent(options.m_sServiceLocation);
        writeKsplDocument(options, agent.kill(requireJobDocument(options)));
    });
}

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
