// DeleteOwnedPointers: frees the objects a vector of owning pointers holds.
#pragma once
#include <vector>

// Deletes every element through its (virtual) destructor and nulls its slot; the vector keeps its size,
// so indices that other code holds stay valid.
template <class T> void DeleteOwnedPointers(std::vector<T*>& pointers)
{
    for (T*& pointer : pointers) {
        delete pointer;
        pointer = nullptr;
    }
}
