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
// solver from buildSolver; with a service location the solver service solves
// it (with the minimal option document when there is no option text).
void solve();

// The methods of a remote solver service at the service location. Without
// option text, send, knock, retrieve and kill send an option document naming
// the job identifier of the record, made for that call only; send first asks
// for an identifier when there is none, and getJobID and send keep the one
// they receive in the record.
//   send: "Result of send: " and 1 or 0 on standard output.
//   getJobID: the job identifier on standard output.
//   knock, kill: the KspL answer to the KspL output file or standard output.
//   retrieve: the KsrL answer, written like a solve's result.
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
