/*
 * Keeps a working list of words, the inherited LArray, beside a copy of the items given at
 * construction. A client's set comes through RunSet, which calls TakeContainer to replace the
 * working list and its item type, and ResetToDefault copies the built-in items back. Current and
 * default answers both go through MakeContainer, fed from one list or the other.
 */
#include "framework/twain/CCapArray.h"

#include "framework/twain/CapWordList.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/StCapContainer.h"

#include <cstring>

CCapArray::CCapArray(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
                     const UInt32* items, UInt32 count)
    : CCapability(id, TWON_ARRAY, itemType, fixed, handler), LArray(sizeof(UInt32)),
      m_tableItems(items, items + count)
{
    AppendWordItems(*this, items, count);
}

Handle CCapArray::MakeContainer(const LArray& items, UInt16 type)
{
    const TW_UINT32 count = items.GetCount();
    const Size size = Size(GetCapSize(type)) * (Size(count) - 1) + Size(sizeof(TW_ARRAY));
    Handle container = NewContainer(size);
    std::memcpy(*container, &type, sizeof type);
    std::memcpy(*container + offsetof(TW_ARRAY, NumItems), &count, sizeof count);
    PackWordItems(items, *container + offsetof(TW_ARRAY, ItemList), type);
    return container;
}

Handle CCapArray::MakeGetContainer()
{
    return MakeContainer(*this, GetItemType());
}

bool CCapArray::GetCurrentItem(TW_CAPABILITY* cap)
{
    cap->hContainer = MakeGetContainer();
    cap->ConType = TWON_ARRAY;
    return false;
}

// The built-in items go out under the built-in item type, since a client's set may have changed
// the current one. They pass through a temporary LArray because that is what MakeContainer packs
// from.
bool CCapArray::GetDefaultItem(TW_CAPABILITY* cap)
{
    LArray table(sizeof(UInt32));
    AppendWordItems(table, m_tableItems.data(), UInt32(m_tableItems.size()));
    cap->hContainer = MakeContainer(table, GetDefaultItemType());
    cap->ConType = TWON_ARRAY;
    return false;
}

void CCapArray::ResetToDefault()
{
    ResetWordItems(*this, m_tableItems.data(), UInt32(m_tableItems.size()));
    CCapability::ResetToDefault();
}

void CCapArray::TakeContainer(TW_CAPABILITY* cap)
{
    const StCapContainer client(cap->hContainer);
    const UInt16 type = client.ItemType();
    const TW_UINT32 count = client.Word(offsetof(TW_ARRAY, NumItems));
    const TW_UINT32 size = CheckWordItemType(type);
    const UInt8* list = client.List(offsetof(TW_ARRAY, ItemList), count, size);
    // Neither list nor type changes before this point, so an exception from the reads above leaves
    // both as they were.
    ReplaceWordItems(*this, list, count, type);
    SetCurrentItemType(type);
}
