#ifndef KS_INSTANCE_KSILRECORDS_H
#define KS_INSTANCE_KSILRECORDS_H

// Record arrays that the KsiL reader fills as the document describes their
// entries. A section's count is the number of entries built so far, so the
// section stays consistent for its destructor whenever the read fails, and a
// declared count is never trusted with memory before the entries are there.

#include <algorithm>

namespace ksil {

// The length of the array that holds count entries of at most declared:
// powers of two from 16, never beyond declared.
inline int recordCapacity(int count, int declared) {
    if (count == 0) return 0;
    long long capacity = 16;
    while (capacity < count) capacity *= 2;
    return static_cast<int>(std::min<long long>(capacity, declared));
}

// Appends record to array, which holds count entries, count < declared.
template <class T>
T* appendRecord(T**& array, int& count, int declared, T* record) {
    if (count == recordCapacity(count, declared)) {
        T** grown = new T*[recordCapacity(count + 1, declared)];
        std::copy(array, array + count, grown);
        delete[] array;
        array = grown;
    }
    array[count++] = record;
    return record;
}

// Appends a record carrying its defaults.
template <class T>
T* appendRecord(T**& array, int& count, int declared) {
    T* record = new T();
    try {
        return appendRecord(array, count, declared, record);
    } catch (...) {
        delete record;
        throw;
    }
}

}  // namespace ksil

#endif
