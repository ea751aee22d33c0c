#ifndef KS_APP_KSSERVICEMETHODS_H
#define KS_APP_KSSERVICEMETHODS_H

#include <string>

// What the driver does for a user. Every method takes its inputs from the
// record g_options points to and keeps there what it receives; a failure
// inside becomes an error result, written where the method's output goes,
// and the method returns normally. Only a failure to write that error result
// leaves a method, as ErrorClass.
namespace KsServiceMethods {

// Solves an instance and writes the result to the KsrL file (opening it in
// the browser when one is set) or to standard output. Locally the instance
// comes from the KsiL text, else the nl file, else the MPS file, and the
// solver from buildSolver.
void solve();

// The methods of a remote solver service. This build has no client for one
// yet: each writes an error result that says so.
void send();
void getJobID();
void knock();
void retrieve();
void kill();

using Method = void (*)();

// The method a serviceMethod value names by its first letters: solve when
// the value is empty; null for a value that names none.
Method chooseServiceMethod(const std::string& serviceMethod);

}  // namespace KsServiceMethods

#endif
