// Walks an LArray forwards or backwards and stays right while items are inserted or removed
// during the walk: removing the current item goes on with the item after it (or before it,
// walking backwards), and items inserted on the side not walked yet are reached.
#pragma once

#include "platform/powerplant/LArray.h"

class LArrayIterator {
public:
    enum : ArrayIndexT { from_Start = 0, from_End = -1 };

    explicit LArrayIterator(const LArray& inArray, ArrayIndexT inPosition = from_Start);
    LArrayIterator(const LArrayIterator&) = delete;
    LArrayIterator& operator=(const LArrayIterator&) = delete;
    virtual ~LArrayIterator();

    // Places the iterator before the item at inPosition (from_Start, from_End or an index).
    void ResetTo(ArrayIndexT inPosition);
    // Index of the item last fetched; index_Bad when none or when it was removed.
    ArrayIndexT GetCurrentIndex() const { return m_currIndex; }
    const LArray* GetArray() const { return m_array; }

    Boolean Current(void* outItem);
    Boolean Next(void* outItem);
    Boolean Previous(void* outItem);
    void* PtrToCurrent();
    void* PtrToNext();
    void* PtrToPrevious();

    // Called by the array.
    virtual void ItemsInserted(UInt32 inCount, ArrayIndexT inAtIndex);
    virtual void ItemsRemoved(UInt32 inCount, ArrayIndexT inAtIndex);
    void ArrayDied();

    LArrayIterator* m_nextIterator = nullptr;  // the array's list of its iterators

protected:
    const LArray* m_array;
    ArrayIndexT m_currIndex = LArray::index_Bad;
    ArrayIndexT m_nextIndex = 1;
    ArrayIndexT m_prevIndex = 0;
};
