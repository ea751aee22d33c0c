#ifndef KS_SERVICE_KSHL_H
#define KS_SERVICE_KSHL_H

#include <string>

// A remote solver service: six operations, each one exchange of documents
// as text. KsiL and KsoL go out; KsrL, KspL or a job identifier come back.
class KshL {
public:
    virtual ~KshL() = default;

    virtual std::string solve(const std::string& ksil, const std::string& ksol) = 0;
    virtual std::string getJobID(const std::string& ksol) = 0;
    virtual bool send(const std::string& ksil, const std::string& ksol) = 0;
    virtual std::string kill(const std::string& ksol) = 0;
    virtual std::string retrieve(const std::string& ksol) = 0;
    virtual std::string knock(const std::string& kspl, const std::string& ksol) = 0;
};

#endif
