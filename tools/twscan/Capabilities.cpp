/*
 * Reads, describes and sets TWAIN capabilities through a TwainSession. Setting packs a value into
 * a handle that is made and freed here; reading receives a handle from the source, which
 * ContainerHold frees on each way out. ReadContainer turns a container into text and checks its
 * sizes and counts against the real handle size before using them. Failed calls end differently:
 * SetOneValue throws again with the capability's name, DescribeCapability puts the error in its
 * text, GetCurrentValue returns false and SupportedCapabilities returns an empty list.
 */
#include "Capabilities.h"

#include "platform/core/MacMemory.h"
#include "platform/twain/TwainNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace twscan {
namespace {

// Disposes of a container handle when the scope ends.
struct ContainerHold {
    // Keeps a reference, so the TW_CAPABILITY must outlive the hold. Create it after the call that
    // fills in the handle.
    explicit ContainerHold(TW_CAPABILITY& cap) : cap(cap) {}
    ~ContainerHold()
    {
        // The handle comes from the source and may be null or not valid; such a value is only
        // cleared, not disposed of.
        if (cap.hContainer && IsValidHandle(cap.hContainer))
            DisposeHandle(cap.hContainer);
        cap.hContainer = nullptr;
    }
    TW_CAPABILITY& cap;
};

// Bytes one item takes in a list, with 0 for an unknown type. Callers must rule out 0 before
// dividing by the result. The string sizes include the length byte.
size_t ItemSize(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    case TWTY_FRAME: return sizeof(TW_FRAME);
    case TWTY_STR32: return sizeof(TW_STR32);
    case TWTY_STR64: return sizeof(TW_STR64);
    case TWTY_STR128: return sizeof(TW_STR128);
    case TWTY_STR255: return sizeof(TW_STR255);
    default: return 0;
    }
}

// %g keeps six significant digits and drops trailing zeros: 300.0 prints as "300" and 8.5 as
// "8.5".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Looks up the pair, because the same number means different things: 0 is TWPT_BW for
// ICAP_PIXELTYPE but TWSX_NATIVE for ICAP_XFERMECH. A null result tells ItemText to print the
// number.
const char* ValueName(TW_UINT16 cap, TW_UINT32 value)
{
    struct Name {
        TW_UINT16 cap;
        TW_UINT32 value;
        const char* name;
    };
    static const Name names[] = {
        {ICAP_PIXELTYPE, TWPT_BW, "TWPT_BW"}, {ICAP_PIXELTYPE, TWPT_GRAY, "TWPT_GRAY"},
        {ICAP_PIXELTYPE, TWPT_RGB, "TWPT_RGB"}, {ICAP_PIXELTYPE, TWPT_PALETTE, "TWPT_PALETTE"},
        {ICAP_XFERMECH, TWSX_NATIVE, "TWSX_NATIVE"}, {ICAP_XFERMECH, TWSX_FILE, "TWSX_FILE"},
        {ICAP_XFERMECH, TWSX_MEMORY, "TWSX_MEMORY"},
        {ICAP_UNITS, TWUN_INCHES, "TWUN_INCHES"}, {ICAP_UNITS, TWUN_CENTIMETERS, "TWUN_CENTIMETERS"},
        {ICAP_UNITS, TWUN_PICAS, "TWUN_PICAS"}, {ICAP_UNITS, TWUN_POINTS, "TWUN_POINTS"},
        {ICAP_UNITS, TWUN_TWIPS, "TWUN_TWIPS"}, {ICAP_UNITS, TWUN_PIXELS, "TWUN_PIXELS"},
        {ICAP_LIGHTPATH, TWLP_REFLECTIVE, "TWLP_REFLECTIVE"},
        {ICAP_LIGHTPATH, TWLP_TRANSMISSIVE, "TWLP_TRANSMISSIVE"},
        {ICAP_PIXELFLAVOR, TWPF_CHOCOLATE, "TWPF_CHOCOLATE"},
        {ICAP_PIXELFLAVOR, TWPF_VANILLA, "TWPF_VANILLA"},
        {ICAP_IMAGEFILEFORMAT, TWFF_TIFF, "TWFF_TIFF"}, {ICAP_IMAGEFILEFORMAT, TWFF_PICT, "TWFF_PICT"},
        {ICAP_IMAGEFILEFORMAT, TWFF_BMP, "TWFF_BMP"},
        {ICAP_ORIENTATION, TWOR_ROT0, "TWOR_ROT0"}, {ICAP_ORIENTATION, TWOR_ROT90, "TWOR_ROT90"},
        {ICAP_ORIENTATION, TWOR_ROT180, "TWOR_ROT180"}, {ICAP_ORIENTATION, TWOR_ROT270, "TWOR_ROT270"},
        {ICAP_PLANARCHUNKY, TWPC_CHUNKY, "TWPC_CHUNKY"}, {ICAP_PLANARCHUNKY, TWPC_PLANAR, "TWPC_PLANAR"},
        {ICAP_BITORDER, TWBO_LSBFIRST, "TWBO_LSBFIRST"}, {ICAP_BITORDER, TWBO_MSBFIRST, "TWBO_MSBFIRST"},
        {ICAP_COMPRESSION, TWCP_NONE, "TWCP_NONE"},
    };
    for (const Name& name : names)
        if (name.cap == cap && name.value == value)
            return name.name;
    return nullptr;
}

// One item at p (size checked by the caller) as text.
std::string ItemText(TW_UINT16 cap, TW_UINT16 type, const uint8_t* p)
{
    // 64 bits hold both a negative INT32 and a UINT32 above 2147483647 without changing either.
    int64_t integer = 0;
    switch (type) {
    case TWTY_INT8: integer = int8_t(*p); break;
    case TWTY_UINT8: integer = *p; break;
    // Copied rather than read through a cast pointer, since an item inside a container need not be
    // aligned for its type.
    case TWTY_INT16: { int16_t v; std::memcpy(&v, p, 2); integer = v; break; }
    case TWTY_UINT16: { uint16_t v; std::memcpy(&v, p, 2); integer = v; break; }
    case TWTY_BOOL: { uint16_t v; std::memcpy(&v, p, 2); return v ? "TRUE" : "FALSE"; }
    case TWTY_INT32: { int32_t v; std::memcpy(&v, p, 4); integer = v; break; }
    case TWTY_UINT32: { uint32_t v; std::memcpy(&v, p, 4); integer = v; break; }
    case TWTY_FIX32: { TW_FIX32 v; std::memcpy(&v, p, 4); return Number(Fix32ToFloat(v)); }
    case TWTY_FRAME: {
        TW_FRAME f;
        std::memcpy(&f, p, sizeof f);
        return "(" + Number(Fix32ToFloat(f.Left)) + ", " + Number(Fix32ToFloat(f.Top)) + ", " +
               Number(Fix32ToFloat(f.Right)) + ", " + Number(Fix32ToFloat(f.Bottom)) + ")";
    }
    case TWTY_STR32: case TWTY_STR64: case TWTY_STR128: case TWTY_STR255: {
        // The length byte comes from the source. Capping it at the item size less that byte keeps
        // a STR32 claiming 255 characters from being read past its end.
        const size_t length = std::min<size_t>(p[0], ItemSize(type) - 1);
        return "\"" + std::string(reinterpret_cast<const char*>(p + 1), length) + "\"";
    }
    default: return "?";
    }
    // The values of these two lists are capability ids themselves, so they print as names.
    if (cap == CAP_SUPPORTEDCAPS || cap == CAP_EXTENDEDCAPS)
        return TwainCapabilityName(TW_UINT16(integer));
    if (const char* name = ValueName(cap, TW_UINT32(integer)))
        return name;
    // Printed from the 64-bit value, not the cast used for the lookup, so -1 stays "-1".
    return std::to_string(integer);
}

// Items of 4 bytes or less sit in a 32-bit slot: 16-bit ones in its low half.
std::string SlotText(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 slot)
{
    // Narrowed as a number before copying, so the right half is taken whatever the byte order:
    // slot 0x0000012C gives 0x012C, or 300. The type must be one of 4 bytes or less; ReadContainer
    // refuses larger ones before it calls this.
    uint8_t bytes[4];
    if (ItemSize(type) == 2) {
        const uint16_t low = uint16_t(slot);
        std::memcpy(bytes, &low, 2);
    } else if (ItemSize(type) == 1) {
        bytes[0] = uint8_t(slot);
    } else {
        std::memcpy(bytes, &slot, 4);
    }
    return ItemText(cap, type, bytes);
}

} // namespace

// Sends one item of at most 4 bytes. The handle belongs to this function before, during and after
// the call, and is freed on both the normal and the TwainError path.
void SetOneValue(TwainSession& session, TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value)
{
    Handle h = NewHandleClear(Size(sizeof(TW_ONEVALUE)));
    if (!h)
        throw TwainError("out of memory for a capability container", TWRC_FAILURE, TWCC_LOWMEMORY);
    auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
    one->ItemType = itemType;
    // A 16-bit item goes into the first two bytes of Item, where ReadContainer also looks for it.
    // NewHandleClear has left the other two at zero.
    if (ItemSize(itemType) == 2) {
        const TW_UINT16 v = TW_UINT16(value);
        std::memcpy(&one->Item, &v, 2);
    } else {
        one->Item = value;
    }
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, h};
    try {
        session.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    } catch (const TwainError& error) {
        DisposeHandle(h);
        // The new error adds the capability's name but keeps the return code and condition, so
        // callers can still act on them.
        throw TwainError(TwainCapabilityName(cap) + ": " + error.what(), error.rc(),
                         error.condition());
    }
    DisposeHandle(h);
}

// Passes the bits of the fixed-point number on, not a converted integer: 8.5 travels as whole part
// 8 and fraction 32768, packed into one 32-bit slot.
void SetFix32(TwainSession& session, TW_UINT16 cap, double value)
{
    const TW_FIX32 fix = FloatToFix32(value);
    TW_UINT32 slot;
    std::memcpy(&slot, &fix, 4);
    SetOneValue(session, cap, TWTY_FIX32, slot);
}

// On false, value is left untouched. On true it holds the raw bits: a FIX32 still has to be
// converted, and an INT16 of -1 arrives as 65535 because the sign is not extended.
bool GetCurrentValue(TwainSession& session, TW_UINT16 cap, TW_UINT32& value)
{
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    try {
        session.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability);
    } catch (const TwainError&) {
        return false;
    }
    // Placed after the catch, so it takes over only a handle from a call that succeeded.
    ContainerHold hold(capability);
    // The tests run left to right: the handle must be valid before its size is asked for, and long
    // enough before it is read.
    if (capability.ConType != TWON_ONEVALUE || !IsValidHandle(capability.hContainer) ||
        GetHandleSize(capability.hContainer) < Size(sizeof(TW_ONEVALUE)))
        return false;
    const auto* one = reinterpret_cast<const TW_ONEVALUE*>(*capability.hContainer);
    const size_t size = ItemSize(one->ItemType);
    // Strings and frames do not fit a 32-bit value, and 0 is an unknown type.
    if (size == 0 || size > 4)
        return false;
    value = one->Item;
    // The unused part of the slot may hold anything, so it is cut off: 0xABCD0001 becomes 1 for a
    // 16-bit item.
    if (size == 2)
        value &= 0xFFFF;
    else if (size == 1)
        value &= 0xFF;
    return true;
}

// Only reads the container; the caller keeps ownership. The result counts only when ok is set,
// which happens at the very end; otherwise error says why, and other fields may be partly filled.
ContainerText ReadContainer(TW_UINT16 cap, TW_UINT16 conType, TW_HANDLE container)
{
    ContainerText text;
    if (!container || !IsValidHandle(container)) {
        text.error = "no container";
        return text;
    }
    const size_t handleSize = size_t(GetHandleSize(container));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(*container);
    if (handleSize < 2) {
        text.error = "container too short";
        return text;
    }
    // The four container layouts all begin with the 16-bit item type, so it can be read before
    // conType is looked at.
    std::memcpy(&text.itemType, base, 2);
    const size_t itemSize = ItemSize(text.itemType);
    // Must come before the items lambda is used, because that divides by itemSize.
    if (itemSize == 0) {
        text.error = "unknown item type " + TwainItemTypeName(text.itemType);
        return text;
    }
    // Appends count items as a comma-separated list, or returns false and leaves out unchanged if
    // they do not fit.
    auto items = [&](size_t offset, uint32_t count, std::string& out) {
        // Dividing the room avoids an overflow that count * itemSize could have, and the min keeps
        // the subtraction from wrapping. With a handle of 20 bytes, offset 14 and 2-byte items, 3
        // fit and a count of 4 is refused.
        if (count > (handleSize - std::min(handleSize, offset)) / itemSize)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            out += (i ? ", " : "") + ItemText(cap, text.itemType, base + offset + i * itemSize);
        return true;
    };
    switch (conType) {
    case TWON_ONEVALUE: {
        // Item takes at least its 4-byte slot even for smaller types, while a string or frame runs
        // on past it, so the larger size counts.
        const size_t need = offsetof(TW_ONEVALUE, Item) + std::max<size_t>(itemSize, 4);
        if (handleSize < need) {
            text.error = "one value too short";
            return text;
        }
        text.current = ItemText(cap, text.itemType, base + offsetof(TW_ONEVALUE, Item));
        text.allowed = "(one value)";
        break;
    }
    case TWON_ENUMERATION: {
        if (handleSize < offsetof(TW_ENUMERATION, ItemList)) {
            text.error = "enumeration too short";
            return text;
        }
        TW_ENUMERATION header;
        // Copies only the part before ItemList, because a short list can make the handle smaller
        // than the whole structure.
        std::memcpy(&header, base, offsetof(TW_ENUMERATION, ItemList));
        if (!items(offsetof(TW_ENUMERATION, ItemList), header.NumItems, text.allowed)) {
            text.error = "enumeration of " + std::to_string(header.NumItems) +
                         " items larger than its handle";
            return text;
        }
        const uint8_t* list = base + offsetof(TW_ENUMERATION, ItemList);
        // NumItems has already been checked against the handle, so an index below it is inside the
        // list. A bad index becomes text instead of an error, and the rest of the answer still
        // shows; an empty enumeration also ends up here.
        text.current = header.CurrentIndex < header.NumItems
                           ? ItemText(cap, text.itemType, list + header.CurrentIndex * itemSize)
                           : "(index " + std::to_string(header.CurrentIndex) + " out of range)";
        text.defaultValue =
            header.DefaultIndex < header.NumItems
                ? ItemText(cap, text.itemType, list + header.DefaultIndex * itemSize)
                : "(index " + std::to_string(header.DefaultIndex) + " out of range)";
        break;
    }
    case TWON_ARRAY: {
        if (handleSize < offsetof(TW_ARRAY, ItemList)) {
            text.error = "array too short";
            return text;
        }
        TW_ARRAY header;
        std::memcpy(&header, base, offsetof(TW_ARRAY, ItemList));
        // An array has no current or default item, so the whole list goes into current, in
        // brackets; an empty one prints as "[]".
        if (!items(offsetof(TW_ARRAY, ItemList), header.NumItems, text.current)) {
            text.error = "array of " + std::to_string(header.NumItems) +
                         " items larger than its handle";
            return text;
        }
        text.current = "[" + text.current + "]";
        text.allowed = "(array)";
        break;
    }
    case TWON_RANGE: {
        // The range's fields are 32-bit slots, so an item type that needs more cannot be valid
        // here.
        if (handleSize < sizeof(TW_RANGE) || itemSize > 4) {
            text.error = "bad range";
            return text;
        }
        TW_RANGE range;
        std::memcpy(&range, base, sizeof range);
        // SlotText rather than ItemText, as a 16-bit value here is the low half of its slot.
        text.current = SlotText(cap, text.itemType, range.CurrentValue);
        text.defaultValue = SlotText(cap, text.itemType, range.DefaultValue);
        text.allowed = SlotText(cap, text.itemType, range.MinValue) + ".." +
                       SlotText(cap, text.itemType, range.MaxValue) + " step " +
                       SlotText(cap, text.itemType, range.StepSize);
        break;
    }
    default:
        text.error = "unknown container " + std::to_string(conType);
        return text;
    }
    text.ok = true;
    return text;
}

// Gives one line in each outcome: the capability's description, the source's error, or a note
// about a malformed container.
std::string DescribeCapability(TwainSession& session, TW_UINT16 cap)
{
    const std::string name = TwainCapabilityName(cap);
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    try {
        session.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability);
    } catch (const TwainError& error) {
        return name + ": " + error.what();
    }
    ContainerHold hold(capability);
    ContainerText text = ReadContainer(cap, capability.ConType, capability.hContainer);
    if (!text.ok)
        return name + ": the source answered a malformed container (" + text.error + ")";
    // Enumerations and ranges bring their own default, but a one-value container has no field for
    // it, so the source is asked again. Arrays are left without one.
    if (text.defaultValue.empty() && capability.ConType == TWON_ONEVALUE) {
        TW_CAPABILITY defaults{cap, TWON_DONTCARE16, nullptr};
        try {
            session.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, &defaults);
            // The second answer has its own handle and needs its own hold. If the call or the
            // reading fails, "?" is shown and the rest of the line stays.
            ContainerHold defaultHold(defaults);
            const ContainerText d = ReadContainer(cap, defaults.ConType, defaults.hContainer);
            text.defaultValue = d.ok ? d.current : "?";
        } catch (const TwainError&) {
            text.defaultValue = "?";
        }
    }
    std::string line = name + " (" + TwainContainerName(capability.ConType) + " of " +
                       TwainItemTypeName(text.itemType) + "): current " + text.current;
    if (!text.defaultValue.empty())
        line += ", default " + text.defaultValue;
    return line + ", allowed " + text.allowed;
}

// An empty list can mean a failed call, an unusable container or a source that lists nothing; the
// caller cannot tell them apart.
std::vector<TW_UINT16> SupportedCapabilities(TwainSession& session)
{
    std::vector<TW_UINT16> caps;
    TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    try {
        session.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability);
    } catch (const TwainError&) {
        return caps;
    }
    ContainerHold hold(capability);
    if (capability.ConType != TWON_ARRAY || !IsValidHandle(capability.hContainer))
        return caps;
    const size_t handleSize = size_t(GetHandleSize(capability.hContainer));
    if (handleSize < offsetof(TW_ARRAY, ItemList))
        return caps;
    TW_ARRAY header;
    std::memcpy(&header, *capability.hContainer, offsetof(TW_ARRAY, ItemList));
    // The loop below steps two bytes at a time, so another item type would be read wrongly.
    if (header.ItemType != TWTY_UINT16)
        return caps;
    // Unlike ReadContainer, which refuses an excessive count, this keeps what fits: a header
    // claiming 100 ids in a handle with room for 40 gives 40.
    const size_t fit = (handleSize - offsetof(TW_ARRAY, ItemList)) / 2;
    const uint8_t* list = reinterpret_cast<const uint8_t*>(*capability.hContainer) +
                          offsetof(TW_ARRAY, ItemList);
    for (size_t i = 0; i < std::min<size_t>(header.NumItems, fit); ++i) {
        TW_UINT16 id;
        std::memcpy(&id, list + i * 2, 2);
        caps.push_back(id);
    }
    return caps;
}

} // namespace twscan
