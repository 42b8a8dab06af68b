/*
 * Stores fixed-size items end to end in one Handle, addressed by 1-based indexes. Changes to the
 * contents go through InsertItemsAt, RemoveItemsAt and StoreItems, with Reserve making room.
 * m_isSorted chooses between binary and linear search, while m_keepSorted makes insertions pick
 * their own place through the comparator. Attached iterators form a linked list and hear of
 * insertions and removals once the storage and count are up to date. Raw item pointers last only
 * until the storage next moves.
 */
#include "platform/powerplant/LArray.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/LArrayIterator.h"
#include "platform/powerplant/LComparator.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// These two comparators are shared by the whole program, so ReleaseComparator must not delete them
// even if an array was told it owns one.
bool IsSharedComparator(const LComparator* comparator)
{
    return comparator == LComparator::GetComparator() ||
           comparator == LLongComparator::GetComparator();
}

} // namespace

// Takes ownership of the comparator; nil selects the shared default one.
LArray::LArray(UInt32 inItemSize, LComparator* inComparator, Boolean inKeepSorted)
    : m_itemSize(inItemSize), m_keepSorted(inKeepSorted)
{
    ThrowIf_(inItemSize == 0);
    SetComparator(inComparator, true);
    m_isSorted = true;  // an empty array is sorted
}

LArray::LArray(UInt32 inItemSize, Handle inItemsHandle, UInt32 inItemCount,
               LComparator* inComparator, Boolean inIsSorted, Boolean inKeepSorted)
    : m_itemSize(inItemSize), m_isSorted(inIsSorted), m_keepSorted(inKeepSorted)
{
    ThrowIf_(inItemSize == 0);
    SetComparator(inComparator, true);
    if (inItemsHandle) {
        const Size size = GetHandleSize(inItemsHandle);
        ThrowIfMemError_();
        // The multiplication is done in 64 bits so a huge count cannot wrap and pass the size
        // check. The handle is adopted only after the checks, so after a throw it still belongs to
        // the caller.
        ThrowIf_(UInt64(inItemCount) * inItemSize > UInt64(size));
        m_items = inItemsHandle;
        m_itemCount = inItemCount;
    }
    if (m_keepSorted && !m_isSorted)
        Sort();
}

LArray::LArray(const LArray& inOriginal) : m_itemSize(inOriginal.m_itemSize)
{
    CopyFrom(inOriginal);
}

LArray& LArray::operator=(const LArray& inRhs)
{
    if (this != &inRhs) {
        // Iterators on this array see every old item go.
        if (m_itemCount > 0) {
            const UInt32 oldCount = m_itemCount;
            // The count drops to zero before iterators are told, so one that looks back at the
            // array finds it empty.
            m_itemCount = 0;
            ItemsRemoved(oldCount, 1);
        }
        ReleaseComparator();
        // A locked handle is kept, since someone may be holding pointers into it; Reserve then
        // reuses it and grows it if needed.
        if (m_items && m_lockCount == 0) {
            DisposeHandle(m_items);
            m_items = nullptr;
        }
        m_itemSize = inRhs.m_itemSize;
        CopyFrom(inRhs);
        if (m_itemCount > 0)
            ItemsInserted(m_itemCount, 1);
    }
    return *this;
}

void LArray::CopyFrom(const LArray& inOriginal)
{
    m_isSorted = inOriginal.m_isSorted;
    m_keepSorted = inOriginal.m_keepSorted;
    // An owned comparator is cloned so that each array deletes its own. One that is not owned is
    // shared by pointer and has to outlive both arrays.
    if (inOriginal.m_ownsComparator && inOriginal.m_comparator)
        SetComparator(inOriginal.m_comparator->Clone(), true);
    else
        SetComparator(inOriginal.m_comparator, false);
    // Reserve may move memory, so both handles are dereferenced only after it. The count is set
    // last, which leaves the array empty if the allocation throws.
    Reserve(inOriginal.m_itemCount);
    if (inOriginal.m_itemCount > 0)
        std::memcpy(*m_items, *inOriginal.m_items, size_t(inOriginal.m_itemCount) * m_itemSize);
    m_itemCount = inOriginal.m_itemCount;
}

LArray::~LArray()
{
    // Iterators may outlive the array, so each is told it is gone. The next link is read
    // beforehand because ArrayDied may change it.
    for (LArrayIterator* it = m_iterators; it;) {
        LArrayIterator* next = it->m_nextIterator;
        it->ArrayDied();
        it = next;
    }
    m_iterators = nullptr;
    if (m_items)
        DisposeHandle(m_items);
    ReleaseComparator();
}

// Leaves no comparator at all, so a caller must install another before anything is compared.
void LArray::ReleaseComparator()
{
    if (m_ownsComparator && !IsSharedComparator(m_comparator))
        delete m_comparator;
    m_comparator = nullptr;
    m_ownsComparator = false;
}

void LArray::SetComparator(LComparator* inComparator, Boolean inTakeOwnership)
{
    if (!inComparator) {
        inComparator = LComparator::GetComparator();
        inTakeOwnership = false;
    }
    // Setting the same comparator again changes only the ownership; going through
    // ReleaseComparator could delete the object about to be kept.
    if (inComparator == m_comparator) {
        m_ownsComparator = inTakeOwnership && inComparator;
        return;
    }
    ReleaseComparator();
    m_comparator = inComparator;
    m_ownsComparator = inTakeOwnership;
    // A new comparator means a new order, so the old sorting counts for nothing unless there is at
    // most one item.
    m_isSorted = m_itemCount <= 1;
    if (m_keepSorted)
        Sort();
}

void LArray::SetKeepSorted(Boolean inKeepSorted)
{
    m_keepSorted = inKeepSorted;
    if (m_keepSorted && !m_isSorted)
        Sort();
}

// Replaces index_Last with the real index in the caller's variable, which callers rely on when
// they compute addresses. In an empty array it becomes 0 and is rejected.
Boolean LArray::ValidIndex(ArrayIndexT& ioIndex) const
{
    if (ioIndex == index_Last)
        ioIndex = ArrayIndexT(m_itemCount);
    return ioIndex >= 1 && UInt32(ioIndex) <= m_itemCount;
}

// Locks nest: only the first HLocks the handle and only the matching last Unlock releases it.
// Unlock calls beyond that are ignored.
void LArray::Lock()
{
    if (m_lockCount++ == 0 && m_items)
        HLock(m_items);
}

void LArray::Unlock()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0 && m_items)
        HUnlock(m_items);
}

// Makes room for a total of inItemCount items, not for that many more, and does not shrink the
// handle.
void LArray::Reserve(UInt32 inItemCount)
{
    const UInt64 bytes = UInt64(inItemCount) * m_itemSize;
    if (bytes > UInt64(std::numeric_limits<Size>::max()))
        Throw_(memFullErr);
    if (!m_items) {
        m_items = NewHandle(Size(bytes));
        ThrowIfMemFail_(m_items);
        // The array may have been locked before it had any storage, so the new handle has to catch
        // up with the lock count.
        if (m_lockCount > 0)
            HLock(m_items);
        return;
    }
    const Size have = GetHandleSize(m_items);
    if (UInt64(have) >= bytes)
        return;
    // Grow by half again so appends stay cheap; fall back to the exact size when tight.
    UInt64 want = std::max<UInt64>(bytes, UInt64(have) + UInt64(have) / 2);
    want = std::min<UInt64>(want, UInt64(std::numeric_limits<Size>::max()));
    SetHandleSize(m_items, Size(want));
    if (MemError() != noErr) {
        SetHandleSize(m_items, Size(bytes));
        ThrowIfMemError_();
    }
}

void LArray::AdjustAllocation(UInt32 inExtraItems)
{
    const UInt64 wanted = UInt64(m_itemCount) + inExtraItems;
    if (wanted > 0x7FFFFFFE)
        Throw_(memFullErr);
    Reserve(UInt32(wanted));
}

// Returns a pointer into the handle's block, which goes stale when an insertion or removal moves
// or resizes the storage.
void* LArray::GetItemPtr(ArrayIndexT inAtIndex) const
{
    if (!ValidIndex(inAtIndex))
        return nullptr;
    return ItemAddress(inAtIndex);
}

Boolean LArray::FetchItemAt(ArrayIndexT inAtIndex, void* outItem) const
{
    if (!ValidIndex(inAtIndex))
        return false;
    std::memcpy(outItem, ItemAddress(inAtIndex), m_itemSize);
    return true;
}

Boolean LArray::FetchItemAt(ArrayIndexT inAtIndex, void* outItem, UInt32& ioItemSize) const
{
    if (!ValidIndex(inAtIndex)) {
        ioItemSize = 0;
        return false;
    }
    // Copies the smaller of the buffer and item sizes, and reports the bytes copied through
    // ioItemSize, 0 for a bad index.
    if (ioItemSize > m_itemSize)
        ioItemSize = m_itemSize;
    std::memcpy(outItem, ItemAddress(inAtIndex), ioItemSize);
    return true;
}

// An inItemSize of 0 means the array's own item size. The sorted path relies on Compare and the
// linear one on IsEqualTo, so a comparator must have the two agree on what is equal.
ArrayIndexT LArray::FetchIndexOf(const void* inItem, UInt32 inItemSize) const
{
    if (inItemSize == 0)
        inItemSize = m_itemSize;
    if (m_isSorted && m_itemCount > 0) {
        // Binary search for the first equal item.
        ArrayIndexT low = 1, high = ArrayIndexT(m_itemCount), found = index_Bad;
        while (low <= high) {
            const ArrayIndexT mid = low + (high - low) / 2;
            const SInt32 order = m_comparator->Compare(ItemAddress(mid), inItem, m_itemSize,
                                                       inItemSize);
            if (order < 0) {
                low = mid + 1;
            } else {
                // A match does not end the search; it goes on to the left for an earlier equal
                // item. In 3, 5, 5, 9 a search for 5 hits index 2, then checks index 1 and returns
                // 2.
                if (order == 0)
                    found = mid;
                high = mid - 1;
            }
        }
        return found;
    }
    for (UInt32 i = 1; i <= m_itemCount; ++i)
        if (m_comparator->IsEqualTo(ItemAddress(ArrayIndexT(i)), inItem, m_itemSize, inItemSize))
            return ArrayIndexT(i);
    return index_Bad;
}

// Scans every item even in a sorted array, because the comparator is asked only whether a key is
// equal, not which side it lies on.
ArrayIndexT LArray::FetchIndexOfKey(const void* inKey) const
{
    for (UInt32 i = 1; i <= m_itemCount; ++i)
        if (m_comparator->IsEqualToKey(ItemAddress(ArrayIndexT(i)), m_itemSize, inKey))
            return ArrayIndexT(i);
    return index_Bad;
}

// Finds the place after all equal items, so equal items keep their order of insertion: 5 goes to
// index 4 of 3, 5, 5, 9. An unsorted array has no such place, and the answer is the end.
ArrayIndexT LArray::FetchInsertIndexOf(const void* inItem, UInt32 inItemSize) const
{
    if (inItemSize == 0)
        inItemSize = m_itemSize;
    if (!m_isSorted)
        return ArrayIndexT(m_itemCount + 1);
    ArrayIndexT low = 1, high = ArrayIndexT(m_itemCount);
    while (low <= high) {
        const ArrayIndexT mid = low + (high - low) / 2;
        if (m_comparator->Compare(ItemAddress(mid), inItem, m_itemSize, inItemSize) <= 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return low;
}

void LArray::StoreItems(UInt32 inCount, ArrayIndexT inAtIndex, const void* inItem)
{
    char* at = ItemAddress(inAtIndex);
    for (UInt32 i = 0; i < inCount; ++i)
        std::memcpy(at + size_t(i) * m_itemSize, inItem, m_itemSize);
}

// Inserts inCount copies of one item and returns the index of the first, or index_Bad for a count
// of 0.
ArrayIndexT LArray::InsertItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const void* inItem,
                                  UInt32 inItemSize)
{
    if (inCount == 0)
        return index_Bad;
    // The limit keeps the count plus one, used as the append index, within a signed 32-bit value.
    if (UInt64(m_itemCount) + inCount > 0x7FFFFFFE)
        Throw_(memFullErr);
    // The item may live inside this array: keep a copy before the storage moves.
    std::vector<char> item(m_itemSize, 0);
    if (inItem)
        std::memcpy(item.data(), inItem, std::min(inItemSize ? inItemSize : m_itemSize, m_itemSize));

    // In a kept-sorted array the requested index is ignored. Otherwise it is pulled into range:
    // with 3 items, 0 becomes 1 and 9 becomes 4.
    if (m_keepSorted)
        inAtIndex = FetchInsertIndexOf(item.data());
    else if (inAtIndex < 1)
        inAtIndex = 1;
    else if (UInt32(inAtIndex) > m_itemCount)
        inAtIndex = ArrayIndexT(m_itemCount + 1);

    // This can throw, and up to here neither the items nor the count have changed.
    Reserve(m_itemCount + inCount);
    // Counts the items that must move up: inserting at 3 among 5 items shifts 5 - 2 = 3 of them.
    // The ranges may overlap, hence memmove.
    const UInt32 after = m_itemCount - UInt32(inAtIndex - 1);
    char* at = *m_items + size_t(inAtIndex - 1) * m_itemSize;
    if (after > 0)
        std::memmove(at + size_t(inCount) * m_itemSize, at, size_t(after) * m_itemSize);
    m_itemCount += inCount;
    StoreItems(inCount, inAtIndex, item.data());
    // All the new items are equal, so checking the first against its left neighbour and the last
    // against its right one is enough.
    if (!m_keepSorted && m_isSorted && m_itemCount > 1) {
        // Still sorted only when the new items sit between their neighbours.
        const bool beforeOk = inAtIndex == 1 ||
                              m_comparator->Compare(ItemAddress(inAtIndex - 1), item.data(),
                                                    m_itemSize, m_itemSize) <= 0;
        const ArrayIndexT next = inAtIndex + ArrayIndexT(inCount);
        const bool afterOk = UInt32(next) > m_itemCount ||
                             m_comparator->Compare(item.data(), ItemAddress(next), m_itemSize,
                                                   m_itemSize) <= 0;
        m_isSorted = beforeOk && afterOk;
    }
    ItemsInserted(inCount, inAtIndex);
    return inAtIndex;
}

void LArray::RemoveItemsAt(UInt32 inCount, ArrayIndexT inAtIndex)
{
    if (inCount == 0 || !ValidIndex(inAtIndex))
        return;
    const UInt32 available = m_itemCount - UInt32(inAtIndex - 1);
    // A count running past the end is cut down: removing 9 items at index 4 of 5 removes 2.
    // Iterators are later given this reduced count.
    if (inCount > available)
        inCount = available;
    const UInt32 after = available - inCount;
    char* at = ItemAddress(inAtIndex);
    if (after > 0)
        std::memmove(at, at + size_t(inCount) * m_itemSize, size_t(after) * m_itemSize);
    m_itemCount -= inCount;
    if (m_itemCount <= 1)
        m_isSorted = true;
    // Give memory back when the array shrinks to a quarter of its room (not while locked).
    if (m_lockCount == 0 && m_items) {
        const Size have = GetHandleSize(m_items);
        const Size used = Size(m_itemCount * m_itemSize);
        // Small handles are left alone. A 400-byte handle shrinks when fewer than 100 bytes are in
        // use, and the gap between this point and the growth step in Reserve avoids resizing back
        // and forth.
        if (have > 64 && used < have / 4)
            SetHandleSize(m_items, used);
    }
    ItemsRemoved(inCount, inAtIndex);
}

// Index 0 or below removes everything; after index 2 of 5, three items go, starting at 3.
void LArray::RemoveAllItemsAfter(ArrayIndexT inAfterIndex)
{
    if (inAfterIndex < 0)
        inAfterIndex = 0;
    if (UInt32(inAfterIndex) >= m_itemCount)
        return;
    RemoveItemsAt(m_itemCount - UInt32(inAfterIndex), inAfterIndex + 1);
}

void LArray::Remove(const void* inItem, UInt32 inItemSize)
{
    // Removes only one item, the first equal one, and does nothing if there is none.
    const ArrayIndexT index = FetchIndexOf(inItem, inItemSize);
    if (index != index_Bad)
        RemoveItemsAt(1, index);
}

ArrayIndexT LArray::AssignItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const void* inValue,
                                  UInt32 inItemSize)
{
    if (inCount == 0)
        return index_Bad;
    if (inAtIndex == index_Last)
        inAtIndex = m_itemCount > 0 ? ArrayIndexT(m_itemCount) : 1;
    if (inAtIndex < 1)
        return index_Bad;
    // The value is copied first because it may lie inside this array, where the removal or
    // overwriting below would change it. Unlike in InsertItemsAt, it must not be nil.
    std::vector<char> value(m_itemSize, 0);
    std::memcpy(value.data(), inValue, std::min(inItemSize ? inItemSize : m_itemSize, m_itemSize));

    // The result here is the index the items were sorted into, which may differ from the one asked
    // for.
    if (m_keepSorted) {
        // Replaced items leave; the new ones go to their sorted place.
        if (UInt32(inAtIndex) <= m_itemCount)
            RemoveItemsAt(inCount, inAtIndex);
        return InsertItemsAt(inCount, index_Last, value.data());
    }
    if (UInt32(inAtIndex) > m_itemCount)
        return InsertItemsAt(inCount, index_Last, value.data());

    // Splits the run at the end of the array. Assigning 4 items at index 4 of 5 gives end = 7, so
    // 2 are overwritten and the other 2 go to InsertItemsAt. Iterators are not told about the
    // overwritten ones, as no index shifts.
    const UInt64 end = UInt64(inAtIndex) + inCount - 1;
    const UInt32 overwrite = UInt32(std::min<UInt64>(end, m_itemCount) - UInt32(inAtIndex) + 1);
    StoreItems(overwrite, inAtIndex, value.data());
    m_isSorted = m_itemCount <= 1;
    if (overwrite < inCount)
        InsertItemsAt(inCount - overwrite, index_Last, value.data());
    return inAtIndex;
}

void LArray::SwapItems(ArrayIndexT inIndexA, ArrayIndexT inIndexB)
{
    if (!ValidIndex(inIndexA) || !ValidIndex(inIndexB) || inIndexA == inIndexB)
        return;
    std::vector<char> temp(m_itemSize);
    std::memcpy(temp.data(), ItemAddress(inIndexA), m_itemSize);
    std::memcpy(ItemAddress(inIndexA), ItemAddress(inIndexB), m_itemSize);
    std::memcpy(ItemAddress(inIndexB), temp.data(), m_itemSize);
    // The swap may break the order, so searches fall back to the linear scan.
    m_isSorted = m_itemCount <= 1;
}

// An invalid target means the last place. Iterators see a move as a removal followed by an
// insertion.
ArrayIndexT LArray::MoveItem(ArrayIndexT inFromIndex, ArrayIndexT inToIndex)
{
    if (!ValidIndex(inFromIndex))
        return index_Bad;
    if (!ValidIndex(inToIndex))
        inToIndex = ArrayIndexT(m_itemCount);
    if (inFromIndex == inToIndex)
        return inToIndex;
    std::vector<char> item(m_itemSize);
    std::memcpy(item.data(), ItemAddress(inFromIndex), m_itemSize);
    const Boolean keep = m_keepSorted;
    m_keepSorted = false;  // a move places the item where asked
    RemoveItemsAt(1, inFromIndex);
    // inToIndex is the item's final index, so it needs no correction for the removal. Moving item
    // 1 of A, B, C, D to 3 leaves B, C, D and then gives B, C, A, D.
    InsertItemsAt(1, inToIndex, item.data());
    m_keepSorted = keep;
    m_isSorted = m_itemCount <= 1;
    return inToIndex;
}

void LArray::Sort()
{
    if (m_itemCount > 1) {
        // The item size is known only at run time, so a list of indexes is sorted instead of the
        // items: 7, 3, 5 gives the order 2, 3, 1. The items stay put while they are compared, then
        // are gathered in a buffer and copied back. The stable sort keeps equal items in their
        // present order.
        std::vector<UInt32> order(m_itemCount);
        std::iota(order.begin(), order.end(), 1u);
        std::stable_sort(order.begin(), order.end(), [this](UInt32 a, UInt32 b) {
            return m_comparator->Compare(ItemAddress(ArrayIndexT(a)), ItemAddress(ArrayIndexT(b)),
                                         m_itemSize, m_itemSize) < 0;
        });
        std::vector<char> sorted(size_t(m_itemCount) * m_itemSize);
        for (UInt32 i = 0; i < m_itemCount; ++i)
            std::memcpy(sorted.data() + size_t(i) * m_itemSize, ItemAddress(ArrayIndexT(order[i])),
                        m_itemSize);
        std::memcpy(*m_items, sorted.data(), sorted.size());
    }
    m_isSorted = true;
}

// Works on a const array because the iterator list is not part of its contents. The newest
// iterator becomes the head, and it must not already be in the list.
void LArray::AttachIterator(LArrayIterator* inIterator) const
{
    inIterator->m_nextIterator = m_iterators;
    m_iterators = inIterator;
}

void LArray::DetachIterator(LArrayIterator* inIterator) const
{
    // Walking the links themselves lets the head be unhooked like any other entry. An iterator
    // that is not in the list is ignored.
    for (LArrayIterator** link = &m_iterators; *link; link = &(*link)->m_nextIterator) {
        if (*link == inIterator) {
            *link = inIterator->m_nextIterator;
            inIterator->m_nextIterator = nullptr;
            return;
        }
    }
}

void LArray::ItemsInserted(UInt32 inCount, ArrayIndexT inAtIndex)
{
    // The next link is read after the call, so an iterator must not detach or delete itself while
    // being notified; ItemsRemoved has the same rule.
    for (LArrayIterator* it = m_iterators; it; it = it->m_nextIterator)
        it->ItemsInserted(inCount, inAtIndex);
}

void LArray::ItemsRemoved(UInt32 inCount, ArrayIndexT inAtIndex)
{
    for (LArrayIterator* it = m_iterators; it; it = it->m_nextIterator)
        it->ItemsRemoved(inCount, inAtIndex);
}
