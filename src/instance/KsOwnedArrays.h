#ifndef KS_INSTANCE_KSOWNEDARRAYS_H
#define KS_INSTANCE_KSOWNEDARRAYS_H

// Releasing what the instance records own: each helper frees and clears the
// pointer, so nothing is freed twice.

template <class T>
void freeArray(T*& array) {
    delete[] array;
    array = nullptr;
}

template <class T>
void freeObject(T*& object) {
    delete object;
    object = nullptr;
}

// The present elements among entries 0 to count-1, then the array itself.
template <class T>
void freeElements(T**& elements, int count) {
    if (elements == nullptr) return;
    for (int i = 0; i < count; ++i) freeObject(elements[i]);
    freeArray(elements);
}

// Rows 0 to count-1, each an array, then the array of rows.
template <class T>
void freeArrayRows(T**& rows, int count) {
    if (rows == nullptr) return;
    for (int i = 0; i < count; ++i) freeArray(rows[i]);
    freeArray(rows);
}

#endif
