#ifndef KS_APP_KSSOLVERSERVICEOPTIONS_H
#define KS_APP_KSSOLVERSERVICEOPTIONS_H

#include <string>

// Every setting of one run of the driver: what the command line, the
// configuration file and the shell's option lines set, the texts of the files
// they name, and the option documents and job identifier the service methods
// keep for later commands.
class KsSolverServiceOptions {
public:
    std::string m_sConfigFile;
    std::string m_sKsilFile;
    std::string m_sKsil;
    std::string m_sKsolFile;
    std::string m_sKsol;
    std::string m_sKsrlFile;
    std::string m_sKsrl;
    std::string m_sInsListFile;
    std::string m_sInsList;
    std::string m_sServiceLocation;
    std::string m_sServiceMethod;
    std::string m_sKsplInputFile;
    std::string m_sKsplOutputFile;
    std::string m_sKsplInput;
    std::string m_sKsplOutput;
    std::string m_sMpsFile;
    std::string m_sMps;
    std::string m_sNlFile;
    std::string m_sNl;
    std::string m_sDatFile;
    std::string m_sDat;
    std::string m_sGamsControlFile;
    std::string m_sSolverName;
    std::string m_sBrowser;
    bool m_bInvokeHelp = false;
    bool m_bWriteVersion = false;
    bool m_bQuit = false;
    bool m_bExit = false;
    // The command line solves once and lets the instance's text go as soon as
    // the instance exists; the shell keeps it for its later commands.
    bool m_bDropInstanceText = false;
    std::string m_sJobID;
};

// The one record of the run: created by main, null before and after.
extern KsSolverServiceOptions* g_options;

// Empties every string of the record g_options points to and clears its
// flags; does nothing while there is no record.
void resetOptions();

#endif
