/*
 * Keeps capability items as 32-bit words in an LArray whose slots count from 1, while callers here
 * use indices from 0. The three writers share one path: GrowTo makes room, SetWordAt overwrites
 * the slots, and the two replacing functions then cut off the surplus. Packed client elements are
 * widened to words on the way in and narrowed to the item type by PackWordItems on the way out.
 */
#include "framework/twain/CapWordList.h"

#include "framework/twain/CCapability.h"
#include "framework/twain/CTwException.h"

#include <cstring>

namespace {
void SetWordAt(LArray& list, UInt32 index, UInt32 word)
{
    std::memcpy(list.GetItemPtr(ArrayIndexT(index + 1)), &word, sizeof word);
}

// Makes room for count items; on failure the list keeps its old items.
void GrowTo(LArray& list, UInt32 count)
{
    const UInt32 old = list.GetCount();
    if (count <= old)
        return;
    try {
        // The null item pointer adds slots without data, so a caller of GrowTo must fill the new
        // ones before the list is read.
        list.InsertItemsAt(count - old, LArray::index_Last, nullptr);
    } catch (...) {
        list.RemoveAllItemsAfter(ArrayIndexT(old));
        CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
    }
}
} // namespace

void AppendWordItems(LArray& list, const UInt32* words, UInt32 count)
{
    const UInt32 old = list.GetCount();
    GrowTo(list, old + count);
    for (UInt32 i = 0; i < count; ++i)
        SetWordAt(list, old + i, words[i]);
}

void ReplaceWordItems(LArray& list, const UInt8* elements, UInt32 count, UInt16 itemType)
{
    const UInt32 size = CCapability::GetCapSize(itemType);
    GrowTo(list, count);
    for (UInt32 i = 0; i < count; ++i)
        SetWordAt(list, i, CCapability::ReadListItem(elements + size_t(i) * size, itemType));
    // Trimming comes last, so a failed GrowTo leaves the old items whole. Replacing 5 items by 3
    // overwrites the first three and drops two here.
    list.RemoveAllItemsAfter(ArrayIndexT(count));
}

void ResetWordItems(LArray& list, const UInt32* words, UInt32 count)
{
    GrowTo(list, count);
    for (UInt32 i = 0; i < count; ++i)
        SetWordAt(list, i, words[i]);
    list.RemoveAllItemsAfter(ArrayIndexT(count));
}

UInt32 WordItemAt(const LArray& list, UInt32 index)
{
    UInt32 word = 0;
    if (index < list.GetCount())
        std::memcpy(&word, list.GetItemPtr(ArrayIndexT(index + 1)), sizeof word);
    return word;
}

UInt32 FindWordItem(const LArray& list, UInt32 word)
{
    const UInt32 count = list.GetCount();
    for (UInt32 i = 0; i < count; ++i)
        if (WordItemAt(list, i) == word)
            return i;
    return count;
}

void PackWordItems(const LArray& list, void* at, UInt16 itemType)
{
    const UInt32 size = CCapability::GetCapSize(itemType);
    const UInt32 count = list.GetCount();
    for (UInt32 i = 0; i < count; ++i)
        CCapability::PutListItem(static_cast<char*>(at) + size_t(i) * size, WordItemAt(list, i),
                                 itemType);
}
