#include "KsEntryLists.h"

#include "KsPointerArray.h"

#include <iostream>
#include <utility>

namespace {

// Fills an entry array that is not there yet with n entries (idx[k], data[k]).
// The count is set before the entries are made, so a failed allocation leaves a
// list of null slots that its destructor still releases.
template <class Entry, class Data>
bool fillEntries(Entry**& entries, int& count, int n, const int* idx, const Data* data) {
    if (entries != nullptr || n < 0) return false;
    if (n > 0 && (idx == nullptr || data == nullptr)) return false;
    entries = newPointerArray<Entry>(n);
    count = n;
    for (int k = 0; k < n; ++k) {
        entries[k] = new Entry();
        entries[k]->idx = idx[k];
        entries[k]->value = data[k];
    }
    return true;
}

}  // namespace

IndexValueList::~IndexValueList() { deletePointerArray(entries, numberOfEntries); }

bool IndexValueList::setIndexValues(int n, const int* idx, const double* v) {
    return fillEntries(entries, numberOfEntries, n, idx, v);
}

IndexStringList::~IndexStringList() { deletePointerArray(entries, numberOfEntries); }

bool IndexStringList::setIndexStrings(int n, const int* idx, const std::string* s) {
    return fillEntries(entries, numberOfEntries, n, idx, s);
}

OtherEntryList::~OtherEntryList() { deletePointerArray(entries, numberOfEntries); }

bool OtherEntryList::addOtherOption(std::string name, std::string value, std::string description) {
    if (name.empty()) {
        std::cout << "the name of an option cannot be empty." << std::endl;
        return false;
    }
    OtherEntry* entry = new OtherEntry();
    entry->name = std::move(name);
    entry->value = std::move(value);
    entry->description = std::move(description);
    appendPointer(entries, numberOfEntries, entry);
    return true;
}
