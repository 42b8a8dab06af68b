/*
 * Runs the common course of a get or set for the capability classes and converts item words to and
 * from container bytes. GetItem and RunSet call the handler before and after the built-in step; a
 * true answer beforehand replaces that step, and the answer afterwards is returned. Subclasses
 * supply the step through MakeGetContainer, AcceptsContainer and TakeContainer. Items of up to 4
 * bytes travel as 32-bit words, written either to a fixed 4-byte slot or to a packed list.
 */
#include "framework/twain/CCapability.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/twain/CTwException.h"
#include "platform/core/MacMemory.h"

#include <cstring>
#include <new>

CCapability::CCapability(UInt32 id, UInt16 conType, UInt16 itemType, UInt8 fixed,
                         CapHandlerProc handler)
    : m_id(id), m_conType(conType), m_defaultItemType(itemType), m_itemType(itemType),
      m_fixed(fixed), m_handler(handler)
{
}

void* CCapability::operator new(size_t size)
{
    // kNewPtr takes a signed 32-bit size, so a larger request is refused before the cast could
    // change it.
    char* block = size <= 0x7FFFFFFF ? kNewPtr(SInt32(size)) : nullptr;
    if (!block)
        throw std::bad_alloc();
    return block;
}

void CCapability::operator delete(void* p)
{
    kDisposePtr(static_cast<char*>(p));
}

bool CCapability::CallHandler(EMsg phase, TW_CAPABILITY* cap)
{
    return m_handler && m_handler(phase, cap, this);
}

bool CCapability::GetItem(TW_CAPABILITY* cap)
{
    if (!CallHandler(kMsgBeforeGet, cap)) {
        // The container is made before the record is touched, so a failed allocation leaves the
        // client's record unchanged.
        Handle container = MakeGetContainer();
        cap->ConType = m_conType;
        cap->hContainer = container;
    }
    return CallHandler(kMsgAfterGet, cap);
}

bool CCapability::SetItem(TW_CAPABILITY*)
{
    m_appSetting = 1;
    return false;
}

bool CCapability::RunSet(TW_CAPABILITY* cap)
{
    // A record that holds no TWAIN container at all names no value to take.
    ThrowIfTwNot_(cap->ConType >= TWON_ARRAY && cap->ConType <= TWON_RANGE, TWRC_FAILURE,
                  TWCC_BADVALUE);
    if (!CallHandler(kMsgBeforeSet, cap)) {
        // Tested only after the handler has declined, which lets a handler deal with a container
        // type the class itself does not take.
        ThrowIfTwNot_(AcceptsContainer(cap->ConType), TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
        // The qualified name matters: a virtual call would reach the subclass's SetItem, which
        // calls RunSet again without end. This marks the capability as set by the application.
        CCapability::SetItem(cap);
        TakeContainer(cap);
    }
    return CallHandler(kMsgAfterSet, cap);
}

Handle CCapability::NewContainer(Size size)
{
    // The memory comes zeroed, so fields and slots that are not written later read as 0.
    Handle container = NewHandleClear(size);
    ThrowIfTwNil_(container);
    return container;
}

void CCapability::AnswerOneValue(TW_CAPABILITY* cap, UInt16 itemType, UInt32 value)
{
    Handle container = NewContainer(sizeof(TW_ONEVALUE));
    std::memcpy(*container, &itemType, sizeof itemType);
    PutSlotItem(*container + offsetof(TW_ONEVALUE, Item), value, itemType);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = container;
}

// Gives the bytes one item occupies, or 0 for an unknown type. The word functions below handle
// sizes 1, 2 and 4 only; for others the writers store nothing and the readers answer 0.
UInt32 CCapability::GetCapSize(UInt16 itemType)
{
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    case TWTY_FRAME:
        return 16;
    case TWTY_STR32:
        return 34;
    case TWTY_STR64:
        return 66;
    case TWTY_STR128:
        return 130;
    case TWTY_STR255:
        return 256;
    case kTwTypeFSSpec:
        return 70;
    case kTwTypeDouble:
        return 8;
    case kTwTypeRect32:
        return 16;
    case kTwTypeProfileInfo:
        return 640;
    default:
        return 0;
    }
}

// Repeats a short item across the whole slot, so a reader finds it at either end whatever the byte
// order: the 2-byte 0x1234 fills the slot as 0x12341234, and the byte 0x05 as 0x05050505.
void CCapability::PutSlotItem(void* slot, UInt32 word, UInt16 itemType)
{
    switch (GetCapSize(itemType)) {
    case 1:
        std::memset(slot, int(word & 0xFF), 4);
        break;
    case 2: {
        const UInt16 half = UInt16(word);
        std::memcpy(slot, &half, 2);
        std::memcpy(static_cast<char*>(slot) + 2, &half, 2);
        break;
    }
    case 4:
        std::memcpy(slot, &word, 4);
        break;
    default:
        break;
    }
}

// Writes exactly the item's own size, without the repetition used for slots, because the next list
// element follows directly.
void CCapability::PutListItem(void* at, UInt32 word, UInt16 itemType)
{
    switch (GetCapSize(itemType)) {
    case 1: {
        const UInt8 byte = UInt8(word);
        std::memcpy(at, &byte, 1);
        break;
    }
    case 2: {
        const UInt16 half = UInt16(word);
        std::memcpy(at, &half, 2);
        break;
    }
    case 4:
        std::memcpy(at, &word, 4);
        break;
    default:
        break;
    }
}

// Accepts a short item wherever the writer put it by combining the slot's parts with OR. For a
// 2-byte type both 0x00030000 and 0x00030003 give 3, provided the unused part is zero or a repeat.
UInt32 CCapability::ReadSlotItem(const void* slot, UInt16 itemType)
{
    UInt32 word;
    std::memcpy(&word, slot, 4);
    switch (GetCapSize(itemType)) {
    case 1:
        return UInt32(SInt32(SInt8(word)) | SInt32(SInt8(word >> 8)) | SInt32(SInt8(word >> 16)) |
                      SInt32(SInt8(word >> 24)));
    case 2:
        return UInt32(SInt32(SInt16(word)) | SInt32(SInt16(word >> 16)));
    case 4:
        return word;
    default:
        return 0;
    }
}

// Sign-extends short items even for unsigned types, so a TWTY_UINT8 of 0xFF becomes 0xFFFFFFFF.
// Words to be compared with the result need NormalizeValue first.
UInt32 CCapability::ReadListItem(const void* at, UInt16 itemType)
{
    switch (GetCapSize(itemType)) {
    case 1: {
        SInt8 byte;
        std::memcpy(&byte, at, 1);
        return UInt32(SInt32(byte));
    }
    case 2: {
        SInt16 half;
        std::memcpy(&half, at, 2);
        return UInt32(SInt32(half));
    }
    case 4: {
        UInt32 word;
        std::memcpy(&word, at, 4);
        return word;
    }
    default:
        return 0;
    }
}

// Brings a word to the form ReadListItem yields, ignoring bits above the item's width: 0x00010005
// as a 2-byte type becomes 5.
UInt32 CCapability::NormalizeValue(UInt32 value, UInt16 itemType)
{
    switch (GetCapSize(itemType)) {
    case 1:
        return UInt32(SInt32(SInt8(value)));
    case 2:
        return UInt32(SInt32(SInt16(value)));
    case 4:
        return value;
    default:
        return 0;
    }
}
