/*
 * Holds one long capability item in a buffer whose size is fixed at construction, and moves it to
 * and from TWAIN containers. A get copies the item type and the bytes out; a set runs its checks
 * first and replaces type and bytes last, so a refused set changes neither.
 */
#include "framework/twain/CapExtendedOneValue.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/StCapContainer.h"

#include <cstring>

CapExtendedOneValue::CapExtendedOneValue(UInt32 id, UInt16 itemType, UInt8 fixed,
                                         CapHandlerProc handler, const void* data, UInt32 size)
    : CCapOneValue(id, itemType, fixed, handler, 0), m_buffer(nullptr), m_size(size)
{
    m_buffer = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size)));
    ThrowIfTwNil_(m_buffer);
    if (data)
        std::memcpy(m_buffer, data, size);
}

CapExtendedOneValue::~CapExtendedOneValue()
{
    kDisposePtr(reinterpret_cast<char*>(m_buffer));
}

void CapExtendedOneValue::SetCurrentValue(CapValue value)
{
    // A null value leaves the buffer alone. memmove allows for a value that is the buffer's own
    // address, as GetCurrentValue returns it.
    if (value)
        std::memmove(m_buffer, reinterpret_cast<const void*>(value), m_size);
}

Handle CapExtendedOneValue::MakeGetContainer()
{
    // Sized from the offset of Item, because the bytes run on past the 4 that TW_ONEVALUE
    // declares.
    Handle container = NewContainer(Size(m_size) + offsetof(TW_ONEVALUE, Item));
    const UInt16 type = GetItemType();
    std::memcpy(*container, &type, sizeof type);
    std::memcpy(*container + offsetof(TW_ONEVALUE, Item), m_buffer, m_size);
    return container;
}

void CapExtendedOneValue::TakeContainer(TW_CAPABILITY* cap)
{
    const StCapContainer client(cap->hContainer);
    const UInt16 type = client.ItemType();
    const UInt8* item;
    if (cap->ConType == TWON_ONEVALUE) {
        if (GetFixed())
            ThrowIfTwNot_(type == GetItemType(), TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
        item = client.Bytes(offsetof(TW_ONEVALUE, Item), m_size);
    } else {
        const TW_UINT32 count = client.Word(offsetof(TW_ENUMERATION, NumItems));
        const TW_UINT32 index = client.Word(offsetof(TW_ENUMERATION, CurrentIndex));
        // Tested before the index is used to address the list; an empty list fails here too.
        ThrowIfTwNot_(index < count, TWRC_FAILURE, TWCC_BADVALUE);
        // The list holds items of the enumeration's own type; only whole buffers fit.
        ThrowIfTwNot_(GetCapSize(type) == m_size, TWRC_FAILURE, TWCC_BADVALUE);
        if (GetFixed())
            ThrowIfTwNot_(type == GetItemType(), TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
        const UInt8* list = client.List(offsetof(TW_ENUMERATION, ItemList), count, m_size);
        item = list + size_t(index) * m_size;
    }
    // A fixed capability accepts only the value it already holds, byte for byte.
    if (GetFixed())
        ThrowIfTwNot_(std::memcmp(item, m_buffer, m_size) == 0, TWRC_CHECKSTATUS,
                      TWCC_CAPBADOPERATION);
    // An item of another length would leave a buffer the next get mislabels.
    ThrowIfTwNot_(GetCapSize(type) == m_size, TWRC_FAILURE, TWCC_BADVALUE);
    SetCurrentItemType(type);
    std::memmove(m_buffer, item, m_size);
}
