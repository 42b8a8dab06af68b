// Client-side containers for the capability tests: handles built byte by byte as a client
// would, read back field by field, and the codes of a refused operation.
#pragma once

#include "framework/twain/CTwException.h"
#include "framework/twain/UTwHelper.h"
#include "platform/core/MacMemory.h"
#include "platform/twain/TWAIN.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace captest {

// A handle the test owns; disposed of at the end of the scope.
class OwnedHandle {
public:
    explicit OwnedHandle(Handle h = nullptr) : m_h(h) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    void reset(Handle h = nullptr)
    {
        if (m_h)
            DisposeHandle(m_h);
        m_h = h;
    }
    Handle get() const { return m_h; }

private:
    Handle m_h;
};

inline std::vector<UInt8> Bytes(Handle h)
{
    const Size size = GetHandleSize(h);
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
}

inline TW_UINT16 U16At(Handle h, Size offset)
{
    TW_UINT16 v;
    std::memcpy(&v, *h + offset, sizeof v);
    return v;
}

inline TW_UINT32 U32At(Handle h, Size offset)
{
    TW_UINT32 v;
    std::memcpy(&v, *h + offset, sizeof v);
    return v;
}

// Little builder of a client's container bytes.
class ContainerBytes {
public:
    ContainerBytes& U16(TW_UINT16 v) { return Raw(&v, sizeof v); }
    ContainerBytes& U32(TW_UINT32 v) { return Raw(&v, sizeof v); }
    ContainerBytes& U8(TW_UINT8 v) { return Raw(&v, sizeof v); }
    ContainerBytes& Pad(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); return *this; }
    ContainerBytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const UInt8*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    Handle MakeHandle() const
    {
        Handle h = NewHandle(Size(m_bytes.size()));
        if (!m_bytes.empty())
            std::memcpy(*h, m_bytes.data(), m_bytes.size());
        return h;
    }

private:
    std::vector<UInt8> m_bytes;
};

inline Handle OneValue(TW_UINT16 type, TW_UINT32 item)
{
    return ContainerBytes().U16(type).Pad(2).U32(item).MakeHandle();
}

// An enumeration of 32-bit-slot items packed at the item's size.
inline Handle Enumeration(TW_UINT16 type, TW_UINT32 size, std::initializer_list<TW_UINT32> items,
                          TW_UINT32 current, TW_UINT32 defaultIndex, TW_UINT32 numItems = ~0u)
{
    ContainerBytes c;
    c.U16(type).Pad(2).U32(numItems == ~0u ? TW_UINT32(items.size()) : numItems);
    c.U32(current).U32(defaultIndex);
    for (TW_UINT32 v : items)
        c.Raw(&v, size);
    return c.MakeHandle();
}

inline Handle Array(TW_UINT16 type, TW_UINT32 size, std::initializer_list<TW_UINT32> items,
                    TW_UINT32 numItems = ~0u)
{
    ContainerBytes c;
    c.U16(type).Pad(2).U32(numItems == ~0u ? TW_UINT32(items.size()) : numItems);
    for (TW_UINT32 v : items)
        c.Raw(&v, size);
    return c.MakeHandle();
}

inline Handle Range(TW_UINT16 type, TW_UINT32 minV, TW_UINT32 maxV, TW_UINT32 step,
                    TW_UINT32 defaultV, TW_UINT32 current)
{
    return ContainerBytes().U16(type).Pad(2).U32(minV).U32(maxV).U32(step).U32(defaultV)
        .U32(current).MakeHandle();
}

inline TW_UINT32 Fix(float v)
{
    const TW_FIX32 f = ffx_(v);
    TW_UINT32 w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The result and condition codes an operation throws; {0, 0} when it does not throw.
inline std::pair<TW_UINT16, TW_UINT16> Codes(const std::function<void()>& op)
{
    try {
        op();
    } catch (const CTwException& e) {
        return {e.GetResult(), e.GetCondition()};
    }
    return {TW_UINT16(TWRC_SUCCESS), TW_UINT16(TWCC_SUCCESS)};
}

using CodePair = std::pair<TW_UINT16, TW_UINT16>;
const CodePair kOk{TWRC_SUCCESS, TWCC_SUCCESS};
const CodePair kBadValue{TWRC_FAILURE, TWCC_BADVALUE};
const CodePair kBadOperation{TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION};
const CodePair kBadCap{TWRC_FAILURE, TWCC_BADCAP};
const CodePair kLowMemory{TWRC_FAILURE, TWCC_LOWMEMORY};

// Makes every new allocation fail while it lives.
struct StNoMemory {
    StNoMemory() { MemTestSetAllocationLimit(1); }
    ~StNoMemory() { MemTestSetAllocationLimit(0); }
};

} // namespace captest
