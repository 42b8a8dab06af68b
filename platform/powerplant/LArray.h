// An ordered list of fixed-size items kept in a Memory Manager handle. Indexes are 1-based:
// item 1 is the first, index_Bad (0) is no item, index_Last stands for "the end". Iterators
// attached to an array follow insertions and removals made while they run.
#pragma once

#include "platform/powerplant/PPTypes.h"

class LArrayIterator;
class LComparator;

class LArray {
public:
    enum : ArrayIndexT { index_Bad = 0, index_First = 1, index_Last = 0x7FFFFFFF };

    explicit LArray(UInt32 inItemSize = sizeof(void*), LComparator* inComparator = nullptr,
                    Boolean inKeepSorted = false);
    // Takes over inItemsHandle, which holds inItemCount items of inItemSize bytes.
    LArray(UInt32 inItemSize, Handle inItemsHandle, UInt32 inItemCount,
           LComparator* inComparator = nullptr, Boolean inIsSorted = false,
           Boolean inKeepSorted = false);
    LArray(const LArray& inOriginal);
    LArray& operator=(const LArray& inRhs);
    virtual ~LArray();

    UInt32 GetCount() const { return m_itemCount; }
    UInt32 GetItemSize(ArrayIndexT = index_First) const { return m_itemSize; }
    // True for 1..count; index_Last becomes the last index (when there are items).
    Boolean ValidIndex(ArrayIndexT& ioIndex) const;
    Handle GetItemsHandle() const { return m_items; }

    // Locking keeps the items from moving, so pointers from GetItemPtr stay good; nested.
    void Lock();
    void Unlock();
    Boolean IsLocked() const { return m_lockCount > 0; }

    // Address of an item, or nullptr for an index outside the array.
    void* GetItemPtr(ArrayIndexT inAtIndex) const;
    Boolean FetchItemAt(ArrayIndexT inAtIndex, void* outItem) const;
    Boolean FetchItemAt(ArrayIndexT inAtIndex, void* outItem, UInt32& ioItemSize) const;
    ArrayIndexT FetchIndexOf(const void* inItem, UInt32 inItemSize = 0) const;
    ArrayIndexT FetchIndexOfKey(const void* inKey) const;
    Boolean ContainsItem(const void* inItem, UInt32 inItemSize = 0) const
    {
        return FetchIndexOf(inItem, inItemSize) != index_Bad;
    }
    // Where a sorted array would put the item (count + 1 after every equal or smaller item).
    ArrayIndexT FetchInsertIndexOf(const void* inItem, UInt32 inItemSize = 0) const;

    // Inserts inCount copies of the item before inAtIndex (at the end for an index past the
    // end; at its sorted place in a keep-sorted array). Answers the index of the first copy.
    virtual ArrayIndexT InsertItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const void* inItem,
                                      UInt32 inItemSize = 0);
    ArrayIndexT AddItem(const void* inItem, UInt32 inItemSize = 0)
    {
        return InsertItemsAt(1, index_Last, inItem, inItemSize);
    }
    virtual void RemoveItemsAt(UInt32 inCount, ArrayIndexT inAtIndex);
    void RemoveAllItemsAfter(ArrayIndexT inAfterIndex);
    void RemoveAllItems() { RemoveAllItemsAfter(index_Bad); }
    // Removes the first item equal to inItem.
    void Remove(const void* inItem, UInt32 inItemSize = 0);
    // Sets inCount items from inAtIndex to the item, adding items past the end. Answers the
    // index of the first item set (its sorted place in a keep-sorted array).
    virtual ArrayIndexT AssignItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const void* inValue,
                                      UInt32 inItemSize = 0);
    void SwapItems(ArrayIndexT inIndexA, ArrayIndexT inIndexB);
    ArrayIndexT MoveItem(ArrayIndexT inFromIndex, ArrayIndexT inToIndex);

    // Stable sort by the comparator.
    virtual void Sort();
    Boolean IsSorted() const { return m_isSorted; }
    Boolean IsKeepSorted() const { return m_keepSorted; }
    void SetKeepSorted(Boolean inKeepSorted);
    LComparator* GetComparator() const { return m_comparator; }
    // The array deletes an owned comparator; nullptr puts the shared byte comparator back.
    void SetComparator(LComparator* inComparator, Boolean inTakeOwnership = true);

    // Makes room for this many more items without moving later.
    void AdjustAllocation(UInt32 inExtraItems);

    void AttachIterator(LArrayIterator* inIterator) const;
    void DetachIterator(LArrayIterator* inIterator) const;

protected:
    virtual void ItemsInserted(UInt32 inCount, ArrayIndexT inAtIndex);
    virtual void ItemsRemoved(UInt32 inCount, ArrayIndexT inAtIndex);

    char* ItemAddress(ArrayIndexT inIndex) const { return *m_items + (inIndex - 1) * m_itemSize; }

private:
    void Reserve(UInt32 inItemCount);
    void StoreItems(UInt32 inCount, ArrayIndexT inAtIndex, const void* inItem);
    void CopyFrom(const LArray& inOriginal);
    void ReleaseComparator();

    UInt32 m_itemSize;
    UInt32 m_itemCount = 0;
    Handle m_items = nullptr;
    SInt32 m_lockCount = 0;
    LComparator* m_comparator = nullptr;
    Boolean m_ownsComparator = false;
    Boolean m_isSorted = false;
    Boolean m_keepSorted = false;
    mutable LArrayIterator* m_iterators = nullptr;
};

constexpr ArrayIndexT arrayIndex_Bad = LArray::index_Bad;
constexpr ArrayIndexT arrayIndex_First = LArray::index_First;
constexpr ArrayIndexT arrayIndex_Last = LArray::index_Last;
