/*
 * Keeps a place in an array as three indexes: the item last fetched, the one Next will give and
 * the one Previous will give. Construction attaches the iterator to the array, which reports
 * insertions and removals so that the indexes can be shifted. PtrToNext and PtrToPrevious move the
 * place, and Next and Previous then copy the item out. When the array goes first, ArrayDied cuts
 * the link and later fetches yield nothing.
 */
#include "platform/powerplant/LArrayIterator.h"

LArrayIterator::LArrayIterator(const LArray& inArray, ArrayIndexT inPosition) : m_array(&inArray)
{
    m_array->AttachIterator(this);
    ResetTo(inPosition);
}

LArrayIterator::~LArrayIterator()
{
    if (m_array)
        m_array->DetachIterator(this);
}

void LArrayIterator::ArrayDied()
{
    // With no array left the destructor skips DetachIterator, so the dead array is not touched.
    m_array = nullptr;
    m_nextIterator = nullptr;
    m_currIndex = LArray::index_Bad;
    m_nextIndex = 1;
    m_prevIndex = 0;
}

void LArrayIterator::ResetTo(ArrayIndexT inPosition)
{
    const ArrayIndexT count = m_array ? ArrayIndexT(m_array->GetCount()) : 0;
    m_currIndex = LArray::index_Bad;
    // from_End is -1, so it must be tested before the from_Start branch, which would take it as a
    // start. With 5 items, position 3 gives next 3 and previous 2, and position 6 gives next 6 and
    // previous 5.
    if (inPosition == from_End || inPosition == LArray::index_Last || inPosition > count) {
        m_nextIndex = count + 1;
        m_prevIndex = count;
    } else if (inPosition <= from_Start) {
        m_nextIndex = 1;
        m_prevIndex = 0;
    } else {
        m_nextIndex = inPosition;
        m_prevIndex = inPosition - 1;
    }
}

void* LArrayIterator::PtrToCurrent()
{
    return m_array && m_currIndex != LArray::index_Bad ? m_array->GetItemPtr(m_currIndex) : nullptr;
}

void* LArrayIterator::PtrToNext()
{
    if (!m_array)
        return nullptr;
    void* item = m_array->GetItemPtr(m_nextIndex);
    // At the end nothing moves, so an item appended later is still reached by another call.
    if (item) {
        m_currIndex = m_nextIndex;
        m_prevIndex = m_currIndex - 1;
        m_nextIndex = m_currIndex + 1;
    }
    return item;
}

void* LArrayIterator::PtrToPrevious()
{
    if (!m_array || m_prevIndex < 1)
        return nullptr;
    void* item = m_array->GetItemPtr(m_prevIndex);
    if (item) {
        m_currIndex = m_prevIndex;
        m_prevIndex = m_currIndex - 1;
        m_nextIndex = m_currIndex + 1;
    }
    return item;
}

Boolean LArrayIterator::Current(void* outItem)
{
    return m_array && m_currIndex != LArray::index_Bad && m_array->FetchItemAt(m_currIndex, outItem);
}

Boolean LArrayIterator::Next(void* outItem)
{
    if (!PtrToNext())
        return false;
    return m_array->FetchItemAt(m_currIndex, outItem);
}

Boolean LArrayIterator::Previous(void* outItem)
{
    if (!PtrToPrevious())
        return false;
    return m_array->FetchItemAt(m_currIndex, outItem);
}

// The current item moves with the items before it. Items inserted on the side not walked yet are
// reached: Next reaches those at or after its place, Previous those at or before its place.
void LArrayIterator::ItemsInserted(UInt32 inCount, ArrayIndexT inAtIndex)
{
    const ArrayIndexT count = ArrayIndexT(inCount);
    if (m_currIndex != LArray::index_Bad && m_currIndex >= inAtIndex)
        m_currIndex += count;
    // With current 3, next 4 and previous 2, one item inserted at 3 gives 4, 5 and 3, so Previous
    // meets the new item; inserted at 4 it leaves them as they are and Next meets it.
    if (m_nextIndex > inAtIndex)
        m_nextIndex += count;
    if (m_prevIndex + 1 >= inAtIndex)
        m_prevIndex += count;
}

// A removed current item leaves the iterator between its neighbours: Next gives the item that
// followed it, Previous the one before it.
void LArrayIterator::ItemsRemoved(UInt32 inCount, ArrayIndexT inAtIndex)
{
    const ArrayIndexT count = ArrayIndexT(inCount);
    const ArrayIndexT end = inAtIndex + count;  // first index after the removed run
    if (m_currIndex != LArray::index_Bad && m_currIndex >= inAtIndex) {
        if (m_currIndex < end)
            m_currIndex = LArray::index_Bad;
        else
            m_currIndex -= count;
    }
    // From current 3, next 4 and previous 2, removing three items at 2 gives end 5: no current
    // item, next 2 and previous 1.
    if (m_nextIndex >= end)
        m_nextIndex -= count;
    else if (m_nextIndex > inAtIndex)
        m_nextIndex = inAtIndex;
    if (m_prevIndex >= end)
        m_prevIndex -= count;
    else if (m_prevIndex >= inAtIndex)
        m_prevIndex = inAtIndex - 1;
}
