#ifndef KS_KSENTRYLISTS_H
#define KS_KSENTRYLISTS_H

#include <string>

// Count-and-array list records shared by the result and option models. The
// entry array holds exactly numberOfEntries slots, each null or owning its
// entry; the list deletes them. Lists cannot be copied: a copy would delete the
// same entries twice.

class IndexValue {
public:
    int idx = -1;
    double value = 0;
};

class IndexValueList {
public:
    IndexValueList() = default;
    ~IndexValueList();
    IndexValueList(const IndexValueList&) = delete;
    IndexValueList& operator=(const IndexValueList&) = delete;

    // Fills a list that has no entry array yet with n entries (idx[k], v[k]).
    // False, changing nothing, when the entry array is already present, n is
    // negative, or an array is null while n is above 0.
    bool setIndexValues(int n, const int* idx, const double* v);

    int numberOfEntries = 0;
    IndexValue** entries = nullptr;
};

class IndexString {
public:
    int idx = -1;
    std::string value;
};

class IndexStringList {
public:
    IndexStringList() = default;
    ~IndexStringList();
    IndexStringList(const IndexStringList&) = delete;
    IndexStringList& operator=(const IndexStringList&) = delete;

    // As IndexValueList::setIndexValues, with the entries (idx[k], s[k]).
    bool setIndexStrings(int n, const int* idx, const std::string* s);

    int numberOfEntries = 0;
    IndexString** entries = nullptr;
};

class OtherEntry {
public:
    std::string name;
    std::string value;
    std::string description;
};

class OtherEntryList {
public:
    OtherEntryList() = default;
    ~OtherEntryList();
    OtherEntryList(const OtherEntryList&) = delete;
    OtherEntryList& operator=(const OtherEntryList&) = delete;

    // Appends one entry. An empty name prints "the name of an option cannot be
    // empty." on standard output and returns false with nothing added.
    bool addOtherOption(std::string name, std::string value, std::string description);

    int numberOfEntries = 0;
    OtherEntry** entries = nullptr;
};

#endif
