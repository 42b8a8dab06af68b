// The typed array: an LArray of items of type T (plain data, copied bytewise), 1-based.
#pragma once

#include "platform/powerplant/LArray.h"

#include <type_traits>

// Holds no data of its own: the typed methods pass the address of a T to LArray, which sees only
// untyped items of sizeof(T) bytes.
template <class T> class TArray : public LArray {
    // Copying bytes runs no copy constructor or destructor, so a T that owns memory, such as
    // std::string, would leave two items owning one buffer.
    static_assert(std::is_trivially_copyable_v<T>, "TArray holds plain data");

public:
    explicit TArray(LComparator* inComparator = nullptr, Boolean inKeepSorted = false)
        : LArray(sizeof(T), inComparator, inKeepSorted)
    {
    }
    TArray(Handle inItemsHandle, UInt32 inItemCount, LComparator* inComparator = nullptr,
           Boolean inIsSorted = false, Boolean inKeepSorted = false)
        : LArray(sizeof(T), inItemsHandle, inItemCount, inComparator, inIsSorted, inKeepSorted)
    {
    }

    // 1-based, unchecked as in the class library: the index must be valid.
    T& operator[](ArrayIndexT inIndex) { return *static_cast<T*>(GetItemPtr(inIndex)); }
    // The reference points at the item in place, so don't keep it across calls that insert or
    // remove items: the same address may then hold another item.
    const T& operator[](ArrayIndexT inIndex) const
    {
        return *static_cast<const T*>(GetItemPtr(inIndex));
    }

    Boolean FetchItemAt(ArrayIndexT inAtIndex, T& outItem) const
    {
        return LArray::FetchItemAt(inAtIndex, &outItem);
    }
    ArrayIndexT FetchIndexOf(const T& inItem) const { return LArray::FetchIndexOf(&inItem); }
    // The LArray:: qualifier is needed because this typed method hides the base's untyped one of
    // the same name.
    Boolean ContainsItem(const T& inItem) const { return LArray::ContainsItem(&inItem); }
    ArrayIndexT FetchInsertIndexOf(const T& inItem) const
    {
        return LArray::FetchInsertIndexOf(&inItem);
    }
    ArrayIndexT AddItem(const T& inItem) { return LArray::AddItem(&inItem); }
    ArrayIndexT InsertItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const T& inItem)
    {
        return LArray::InsertItemsAt(inCount, inAtIndex, &inItem);
    }
    ArrayIndexT AssignItemsAt(UInt32 inCount, ArrayIndexT inAtIndex, const T& inValue)
    {
        return LArray::AssignItemsAt(inCount, inAtIndex, &inValue);
    }
    void Remove(const T& inItem) { LArray::Remove(&inItem); }

    using LArray::AssignItemsAt;
    using LArray::FetchIndexOf;
    using LArray::FetchItemAt;
    using LArray::InsertItemsAt;
};
