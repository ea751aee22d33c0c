#ifndef KS_KSPOINTERARRAY_H
#define KS_KSPOINTERARRAY_H

#include <algorithm>

// Helpers for the owned record pointers that the document models use: single
// records created on first use, and arrays of count slots, each either null or
// owning its record.

// The record the pointer owns, created first when the pointer is null.
template <class T>
T* created(T*& record) {
    if (record == nullptr) record = new T();
    return record;
}

// A new array of count null slots; null for a count of 0 or less.
template <class T>
T** newPointerArray(int count) {
    if (count <= 0) return nullptr;
    T** array = new T*[count];
    std::fill(array, array + count, nullptr);
    return array;
}

// Deletes every present record of the first count slots, then the array, and
// leaves the pointer null.
template <class T>
void deletePointerArray(T**& array, int count) {
    if (array == nullptr) return;
    for (int k = 0; k < count; ++k) delete array[k];
    delete[] array;
    array = nullptr;
}

// A new array of count slots, each holding a new default record; nothing is
// left behind when an allocation fails.
template <class T>
T** newFilledPointerArray(int count) {
    T** array = newPointerArray<T>(count);
    try {
        for (int k = 0; k < count; ++k) array[k] = new T();
    } catch (...) {
        deletePointerArray(array, count);
        throw;
    }
    return array;
}

// Puts item into a new slot at the end: the array grows by one, earlier slots
// keep their order, and count is raised. The array takes ownership of item;
// when growing fails, item is deleted.
template <class T>
void appendPointer(T**& array, int& count, T* item) {
    T** grown = nullptr;
    try {
        grown = new T*[count + 1];
    } catch (...) {
        delete item;
        throw;
    }
    std::copy(array, array + count, grown);
    grown[count] = item;
    delete[] array;
    array = grown;
    ++count;
}

#endif
