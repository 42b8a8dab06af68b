// One capability of the data source: its id, container kind, item types, fixed and
// application-setting flags and optional handler. Subclasses keep the values for one TWAIN
// container kind and build the client's containers in new handles the client disposes of.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

#include <cstddef>
#include <cstdint>

// The framework's own item types beside the TWAIN ones.
enum : TW_UINT16 {
    kTwTypeFSSpec = 0xFF01,      // 70 bytes: volume s16, parent id s32, name of up to 63
    kTwTypeDouble = 0xFF02,      // 8 bytes
    kTwTypeRect32 = 0xFF03,      // four u32
    kTwTypeProfileInfo = 0xFF04  // 640 bytes, kept as bytes
};

// The phase a handler is called in. Answering true before a get or a set takes the request
// over; the after-phase answers go back to the caller.
enum EMsg { kMsgBeforeGet = 0, kMsgBeforeSet = 1, kMsgAfterGet = 2, kMsgAfterSet = 3 };

class CCapability;
using CapHandlerProc = bool (*)(EMsg, TW_CAPABILITY*, CCapability*);

// A value as the framework exchanges it: a 32-bit word, or for items longer than 4 bytes a
// pointer to the item's bytes (pointer-sized on this host).
using CapValue = uintptr_t;

class CCapability {
public:
    CCapability(UInt32 id, UInt16 conType, UInt16 itemType, UInt8 fixed, CapHandlerProc handler);
    virtual ~CCapability() = default;
    CCapability(const CCapability&) = delete;
    CCapability& operator=(const CCapability&) = delete;

    // Capability objects live in the framework's memory blocks.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual bool GetItem(TW_CAPABILITY* cap);
    // The base only marks the capability as set by the client.
    virtual bool SetItem(TW_CAPABILITY* cap);
    virtual bool GetCurrentItem(TW_CAPABILITY* cap) = 0;
    virtual bool GetDefaultItem(TW_CAPABILITY* cap) = 0;
    virtual CapValue GetCurrentValue() = 0;
    virtual void SetCurrentValue(CapValue value) = 0;
    virtual CapValue GetDefaultValue() = 0;
    // Back to the values the capability was built with (MSG_RESET); the base restores the
    // item type.
    virtual void ResetToDefault() { m_itemType = m_defaultItemType; }

    UInt32 GetCapID() const { return m_id; }
    UInt16 GetContainerType() const { return m_conType; }
    UInt16 GetItemType() const { return m_itemType; }
    UInt8 GetFixed() const { return m_fixed; }
    UInt8 GetApplicationSettingFlag() const { return m_appSetting; }
    void SetApplicationSettingFlag(UInt8 flag) { m_appSetting = flag; }

    // Bytes of one item of the type; 0 for a type this framework does not know.
    static UInt32 GetCapSize(UInt16 itemType);

    // A word into a 4-byte slot: 2-byte items fill both halves, 1-byte items all four bytes.
    static void PutSlotItem(void* slot, UInt32 word, UInt16 itemType);
    // A word as a packed list element of the item's size.
    static void PutListItem(void* at, UInt32 word, UInt16 itemType);
    // A client's 4-byte slot, read the same whichever half or byte holds a short value.
    static UInt32 ReadSlotItem(const void* slot, UInt16 itemType);
    // A packed list element, sign-extended from its size.
    static UInt32 ReadListItem(const void* at, UInt16 itemType);
    // The value sign-extended from its type's size; 0 for types longer than 4 bytes.
    static UInt32 NormalizeValue(UInt32 value, UInt16 itemType);

protected:
    // The container this kind answers a get with, in a new zero-filled handle.
    virtual Handle MakeGetContainer() = 0;
    // Whether a client's set may come in a container of this type.
    virtual bool AcceptsContainer(UInt16 conType) const = 0;
    // Takes a client's accepted container; throws and changes nothing when it is refused.
    virtual void TakeContainer(TW_CAPABILITY* cap) = 0;

    // The whole set: handler phase 1, container check, the take, handler phase 3.
    bool RunSet(TW_CAPABILITY* cap);
    bool CallHandler(EMsg phase, TW_CAPABILITY* cap);

    // A new zero-filled handle of that size (TWRC_FAILURE / TWCC_LOWMEMORY when there is none).
    static Handle NewContainer(Size size);
    // Answers a one-value container of a short item.
    static void AnswerOneValue(TW_CAPABILITY* cap, UInt16 itemType, UInt32 value);

    void SetCurrentItemType(UInt16 itemType) { m_itemType = itemType; }
    UInt16 GetDefaultItemType() const { return m_defaultItemType; }

private:
    UInt32 m_id;
    UInt16 m_conType;
    UInt16 m_defaultItemType;
    UInt16 m_itemType;
    UInt8 m_fixed;
    UInt8 m_unused = 0;
    CapHandlerProc m_handler;
    UInt8 m_appSetting = 0;
};
