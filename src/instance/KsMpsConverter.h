#ifndef KS_INSTANCE_KSMPSCONVERTER_H
#define KS_INSTANCE_KSMPSCONVERTER_H

#include <string>

class CoinMpsIO;
class CoinPackedMatrix;
class KsInstance;

// Turns a linear or mixed-integer model in an MPS file into a KsInstance. The
// instance borrows the coefficient arrays of m_coinPackedMatrix, so it must
// not outlive the converter.
class KsMpsConverter {
public:
    // Reads the file. A file that cannot be read is reported by createKsInstance.
    explicit KsMpsConverter(std::string mpsFileName);
    ~KsMpsConverter();
    KsMpsConverter(const KsMpsConverter&) = delete;
    KsMpsConverter& operator=(const KsMpsConverter&) = delete;

    // Builds m_instance on the first call and returns true. Throws ErrorClass
    // "the MPS file <name> could not be read ..." when the reader failed on
    // the file or its OBJSENSE section names no sense.
    bool createKsInstance();

    KsInstance* m_instance;
    // The file's reader, deleted once the instance exists.
    CoinMpsIO* m_mpsReader;
    CoinPackedMatrix* m_coinPackedMatrix;

private:
    std::string readFile(const std::string& fileName);

    std::string m_sReadError;
    std::string m_sMaxOrMin;
};

#endif
