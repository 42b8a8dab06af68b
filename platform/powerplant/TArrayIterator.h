// Typed walk over a TArray<T>; the rules of LArrayIterator apply.
#pragma once

#include "platform/powerplant/LArrayIterator.h"
#include "platform/powerplant/TArray.h"

// Adds only types to the base walk: the base writes through the address of outItem, and taking a
// TArray<T> in the constructor makes the item size match T.
template <class T> class TArrayIterator : public LArrayIterator {
public:
    explicit TArrayIterator(const TArray<T>& inArray, ArrayIndexT inPosition = from_Start)
        : LArrayIterator(inArray, inPosition)
    {
    }
    Boolean Current(T& outItem) { return LArrayIterator::Current(&outItem); }
    Boolean Next(T& outItem) { return LArrayIterator::Next(&outItem); }
    Boolean Previous(T& outItem) { return LArrayIterator::Previous(&outItem); }
};
