/*
 * Pins a client's handle for the object's life and gives out its bytes through one range check,
 * which throws instead of reading past the size taken at construction.
 */
#include "framework/twain/StCapContainer.h"

#include "framework/twain/CCapability.h"
#include "framework/twain/CTwException.h"
#include "platform/core/MacMemory.h"

#include <cstring>

namespace {
[[noreturn]] void Refuse()
{
    CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
}
} // namespace

StCapContainer::StCapContainer(Handle container) : m_handle(container), m_state(0), m_size(0)
{
    if (!container || !IsValidHandle(container) || !*container)
        Refuse();
    m_size = GetHandleSize(container);
    // Saved before locking, so the destructor gives back a lock the client already held.
    m_state = HGetState(container);
    HLock(container);
}

StCapContainer::~StCapContainer()
{
    HSetState(m_handle, m_state);
}

const UInt8* StCapContainer::Bytes(Size offset, Size count) const
{
    // Subtracting avoids the overflow that offset + count could have.
    if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset)
        Refuse();
    return reinterpret_cast<const UInt8*>(*m_handle) + offset;
}

TW_UINT16 StCapContainer::ItemType() const
{
    TW_UINT16 type;
    std::memcpy(&type, Bytes(0, sizeof type), sizeof type);
    return type;
}

TW_UINT32 StCapContainer::Word(Size offset) const
{
    TW_UINT32 word;
    std::memcpy(&word, Bytes(offset, sizeof word), sizeof word);
    return word;
}

const UInt8* StCapContainer::List(Size offset, TW_UINT32 count, TW_UINT32 itemSize) const
{
    // In 64 bits, since 0x40000000 items of 4 bytes would wrap to 0 in 32 and pass the check.
    const UInt64 bytes = UInt64(count) * itemSize;
    if (bytes > UInt64(m_size))
        Refuse();
    return Bytes(offset, Size(bytes));
}

TW_UINT32 CheckWordItemType(TW_UINT16 itemType)
{
    const UInt32 size = CCapability::GetCapSize(itemType);
    if (size != 1 && size != 2 && size != 4)
        Refuse();
    return size;
}
