/*
 * Holds one short item as a 32-bit word and moves it in and out of containers. A set arrives
 * through RunSet, and TakeContainer accepts either a one-value container or an enumeration, from
 * which it takes just the current item. The item type follows the client's, and later gets report
 * it.
 */
#include "framework/twain/CCapOneValue.h"

#include "framework/twain/CTwException.h"
#include "framework/twain/StCapContainer.h"

#include <cstring>

CCapOneValue::CCapOneValue(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
                           UInt32 value)
    : CCapability(id, TWON_ONEVALUE, itemType, fixed, handler), m_default(value), m_current(value)
{
}

Handle CCapOneValue::MakeGetContainer()
{
    Handle container = NewContainer(sizeof(TW_ONEVALUE));
    const UInt16 type = GetItemType();
    std::memcpy(*container, &type, sizeof type);
    PutSlotItem(*container + offsetof(TW_ONEVALUE, Item), m_current, type);
    return container;
}

void CCapOneValue::TakeContainer(TW_CAPABILITY* cap)
{
    const StCapContainer client(cap->hContainer);
    const UInt16 type = client.ItemType();
    UInt32 value;
    if (cap->ConType == TWON_ONEVALUE) {
        value = ReadSlotItem(client.Bytes(offsetof(TW_ONEVALUE, Item), 4), GetItemType());
    } else {
        const TW_UINT32 count = client.Word(offsetof(TW_ENUMERATION, NumItems));
        const TW_UINT32 index = client.Word(offsetof(TW_ENUMERATION, CurrentIndex));
        // The index is used to step into the list below, so it must name an item; an empty
        // enumeration always fails here.
        ThrowIfTwNot_(index < count, TWRC_FAILURE, TWCC_BADVALUE);
        const TW_UINT32 size = CheckWordItemType(type);
        const UInt8* list = client.List(offsetof(TW_ENUMERATION, ItemList), count, size);
        value = ReadListItem(list + size_t(index) * size, type);
    }
    // A fixed capability tolerates only a set that repeats its current type and value.
    if (GetFixed())
        ThrowIfTwNot_(type == GetItemType() && NormalizeValue(value, type) == m_current,
                      TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
    // A short item cannot take a type that does not fit its 4-byte slot.
    CheckWordItemType(type);
    SetCurrentItemType(type);
    // The word is kept sign-extended from the item's width: 0xFFFF as a 2-byte type is stored as
    // 0xFFFFFFFF.
    m_current = NormalizeValue(value, type);
}
