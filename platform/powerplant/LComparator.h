// Comparators order and match the items of an LArray. The base compares the items' bytes;
// subclasses compare by value or against a key.
#pragma once

#include "platform/powerplant/PPTypes.h"

class LComparator {
public:
    LComparator() = default;
    virtual ~LComparator();

    virtual SInt32 Compare(const void* inItemOne, const void* inItemTwo, UInt32 inSizeOne,
                           UInt32 inSizeTwo) const;
    virtual Boolean IsEqualTo(const void* inItemOne, const void* inItemTwo, UInt32 inSizeOne,
                              UInt32 inSizeTwo) const;
    // Key searches: the base has no notion of a key and answers "not equal".
    virtual SInt32 CompareToKey(const void* inItem, UInt32 inSize, const void* inKey) const;
    virtual Boolean IsEqualToKey(const void* inItem, UInt32 inSize, const void* inKey) const;

    virtual LComparator* Clone();

    // The shared byte comparator (never deleted by the arrays that use it).
    static LComparator* GetComparator();
};

// Items that are signed 32-bit numbers.
class LLongComparator : public LComparator {
public:
    SInt32 Compare(const void* inItemOne, const void* inItemTwo, UInt32 inSizeOne,
                   UInt32 inSizeTwo) const override;
    SInt32 CompareToKey(const void* inItem, UInt32 inSize, const void* inKey) const override;
    Boolean IsEqualToKey(const void* inItem, UInt32 inSize, const void* inKey) const override;
    LComparator* Clone() override { return new LLongComparator; }
    static LLongComparator* GetComparator();
};

// Items of type T ordered by their operator<.
template <class T> class TComparator : public LComparator {
public:
    SInt32 Compare(const void* inItemOne, const void* inItemTwo, UInt32, UInt32) const override
    {
        const T& one = *static_cast<const T*>(inItemOne);
        const T& two = *static_cast<const T*>(inItemTwo);
        return one < two ? -1 : (two < one ? 1 : 0);
    }
    LComparator* Clone() override { return new TComparator<T>; }
};
