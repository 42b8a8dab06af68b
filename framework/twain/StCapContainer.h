// A client's capability container, locked for the length of a set and read only within its
// handle: a null, foreign or disposed handle, or a field or list that does not fit the
// handle's size, is refused with TWRC_FAILURE / TWCC_BADVALUE.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

class StCapContainer {
public:
    explicit StCapContainer(Handle container);
    ~StCapContainer();
    StCapContainer(const StCapContainer&) = delete;
    StCapContainer& operator=(const StCapContainer&) = delete;

    Size GetSize() const { return m_size; }
    TW_UINT16 ItemType() const;
    TW_UINT32 Word(Size offset) const;
    // The bytes from offset on; count of them must lie inside the handle.
    const UInt8* Bytes(Size offset, Size count) const;
    // The list of count items of itemSize bytes from offset; it must lie inside the handle.
    const UInt8* List(Size offset, TW_UINT32 count, TW_UINT32 itemSize) const;

private:
    Handle m_handle;
    SInt8 m_state;
    Size m_size;
};

// A list element type must be 1, 2 or 4 bytes long (TWRC_FAILURE / TWCC_BADVALUE otherwise);
// answers the size.
TW_UINT32 CheckWordItemType(TW_UINT16 itemType);
