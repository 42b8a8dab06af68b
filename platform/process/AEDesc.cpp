// Descriptors, lists, records, parameters and attributes.
//
// Layout of a container handle: for an AppleEvent a 32-bit attribute count, then the
// attributes, then the parameters; for lists and records the items. Each item is a 32-bit
// keyword, a 32-bit type, a 32-bit size and the data padded to four bytes, in host order (the
// handles never leave the process).

#include "platform/process/AEInternal.h"

#include "platform/core/MacMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform::ae {
namespace {

// The three 4-byte words before an item's data: 12 bytes. It is also the smallest space an item
// can take, which Read uses to bound the attribute count.
constexpr size_t kItemHeader = 12;
// Largest data MakeDesc accepts. It stays 15 below the signed 32-bit maximum, so a checked length
// also fits the 32-bit size field of an item.
constexpr size_t kMaxData = 0x7FFFFFF0;

// Rounds up to the next multiple of four by adding 3 and clearing the low two bits: 5 becomes 8, 8
// stays 8, 0 stays 0.
size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

void AppendU32(std::vector<UInt8>& out, UInt32 v)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

// Reads one word and moves the offset past it, or returns false and leaves the offset alone. The
// offset must not be beyond the end of the buffer: the subtraction is unsigned, and would wrap to
// a huge remainder.
bool ReadU32(const std::vector<UInt8>& in, size_t& at, UInt32& v)
{
    if (in.size() - at < 4)
        return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}

// Reads one item and leaves the offset at the start of the next. On false the offset may already
// have moved past part of the header, so callers give up on the whole container.
bool ReadItem(const std::vector<UInt8>& in, size_t& at, Item& item)
{
    UInt32 size = 0;
    if (!ReadU32(in, at, item.key) || !ReadU32(in, at, item.type) || !ReadU32(in, at, size))
        return false;
    // Compared with what remains rather than by adding to the offset, so a huge stored size cannot
    // overflow the sum. It must come before the copy below.
    if (size > in.size() - at)
        return false;
    item.data.assign(in.begin() + at, in.begin() + at + size);
    // The clamp covers a last item whose padding is absent: the offset then ends exactly at the
    // buffer's end, which keeps the unsigned subtraction in ReadU32 valid and ends the loop in
    // Read.
    at = std::min(in.size(), at + Padded(size));
    return true;
}

// The inverse of ReadItem; the two must change together.
void WriteItem(std::vector<UInt8>& out, const Item& item)
{
    AppendU32(out, item.key);
    AppendU32(out, item.type);
    // The size field holds the length without padding, so reading gives back exactly the bytes put
    // in. Five data bytes are stored as size 5, the 5 bytes and 3 zeros, 20 bytes in all with the
    // header.
    AppendU32(out, UInt32(item.data.size()));
    out.insert(out.end(), item.data.begin(), item.data.end());
    out.resize(out.size() + Padded(item.data.size()) - item.data.size(), 0);
}

// Puts the bytes into the descriptor's handle, creating one if there is none and resizing the
// existing one otherwise. Editing a container therefore keeps its handle. Empty input still yields
// a handle, of length zero. The descriptor's type is left to the caller.
OSErr StoreBytes(const std::vector<UInt8>& bytes, AEDesc* desc)
{
    if (!desc->dataHandle) {
        desc->dataHandle = NewHandle(Size(bytes.size()));
        if (!desc->dataHandle)
            return memFullErr;
    } else {
        // MemError reports on the latest Memory Manager call, so it has to be asked right after
        // the resize.
        SetHandleSize(desc->dataHandle, Size(bytes.size()));
        if (MemError() != noErr)
            return memFullErr;
    }
    if (!bytes.empty())
        std::memcpy(*desc->dataHandle, bytes.data(), bytes.size());
    return noErr;
}

}  // namespace

bool IsContainerType(DescType type) { return type == typeAEList || type == typeAERecord || type == typeAppleEvent; }

// Returns a copy, so the result stays usable while the handle is resized or disposed. A missing,
// invalid or emptied handle gives an empty vector, not an error; callers that must tell these
// apart check the handle first.
std::vector<UInt8> Bytes(const AEDesc& desc)
{
    if (!desc.dataHandle || !IsValidHandle(desc.dataHandle) || !*desc.dataHandle)
        return {};
    const Size size = GetHandleSize(desc.dataHandle);
    const auto* p = reinterpret_cast<const UInt8*>(*desc.dataHandle);
    return std::vector<UInt8>(p, p + size);
}

// Unpacks a container handle into separate attribute and item lists. A null handle counts as an
// empty container. After errAECorruptData the output may hold the items read so far and should not
// be used.
OSErr Read(const AEDesc* desc, Container& out)
{
    if (!desc)
        return paramErr;
    if (!IsContainerType(desc->descriptorType))
        return errAEWrongDataType;
    // Has to be refused here, because Bytes would turn an invalid handle into an empty container,
    // and Modify would then go on to write to it.
    if (desc->dataHandle && !IsValidHandle(desc->dataHandle))
        return errAENotAEDesc;
    const std::vector<UInt8> in = Bytes(*desc);
    out = Container{};
    size_t at = 0;
    // Only Apple events begin with an attribute count. An event with no bytes at all skips this
    // and reads as having neither attributes nor parameters.
    if (desc->descriptorType == typeAppleEvent && !in.empty()) {
        UInt32 count = 0;
        // The bound is checked before the resize, so a damaged count cannot cause a huge
        // allocation. A 100-byte handle can hold at most 100 / 12 = 8 items, so a count of 9 is
        // already corrupt.
        if (!ReadU32(in, at, count) || count > in.size() / kItemHeader)
            return errAECorruptData;
        out.attributes.resize(count);
        for (Item& item : out.attributes)
            if (!ReadItem(in, at, item))
                return errAECorruptData;
    }
    // No count is stored for these items; they run to the end of the handle. Leftover bytes too
    // short for a header therefore make the whole container corrupt.
    while (at < in.size()) {
        Item item;
        if (!ReadItem(in, at, item))
            return errAECorruptData;
        out.items.push_back(std::move(item));
    }
    return noErr;
}

// Packs a container in the layout Read expects. The descriptor's type selects the layout and must
// be set beforehand; attributes are written only for an Apple event and dropped for a list or
// record.
OSErr Write(const Container& in, AEDesc* desc)
{
    std::vector<UInt8> out;
    if (desc->descriptorType == typeAppleEvent) {
        AppendU32(out, UInt32(in.attributes.size()));
        for (const Item& item : in.attributes)
            WriteItem(out, item);
    }
    for (const Item& item : in.items)
        WriteItem(out, item);
    return StoreBytes(out, desc);
}

// Builds a new descriptor that owns a copy of the data. The result is overwritten without
// disposing a handle it held before, so callers pass an empty one. On any error with a non-null
// result, it is left as a null descriptor.
OSErr MakeDesc(DescType type, const void* data, size_t size, AEDesc* result)
{
    if (!result)
        return paramErr;
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (size > kMaxData || (size > 0 && !data))
        return paramErr;
    AEDesc desc{type, nullptr};
    // Only a null descriptor without data goes without a handle. Any other type with size 0 gets a
    // zero-length handle.
    if (type != typeNull || size > 0) {
        const auto* p = static_cast<const UInt8*>(data);
        OSErr err = StoreBytes(std::vector<UInt8>(p, p + size), &desc);
        if (err != noErr)
            return err;
    }
    *result = desc;
    return noErr;
}

// Copies an item's value to a caller's buffer, coerced if another type is asked for. A short
// buffer is not an error: a 10-byte value with room for 4 copies the first 4 bytes, reports 10 as
// the actual size and returns noErr. With a null buffer or a maximum of 0 the call just reports
// type and size.
OSErr Extract(const Item& item, DescType desiredType, DescType* actualType, void* data, Size maximumSize,
              Size* actualSize)
{
    if (maximumSize < 0)
        return paramErr;
    std::vector<UInt8> value;
    DescType type = item.type;
    if (desiredType == typeWildCard || desiredType == item.type) {
        value = item.data;
    } else {
        // Coercion comes before any output is written, so a failed one leaves the caller's type,
        // size and buffer untouched.
        if (!platform::desc::CoerceScalar(item.type, item.data.data(), item.data.size(), desiredType, value))
            return errAECoercionFail;
        type = desiredType;
    }
    if (actualType)
        *actualType = type;
    if (actualSize)
        *actualSize = Size(value.size());
    if (data && maximumSize > 0 && !value.empty())
        std::memcpy(data, value.data(), std::min<size_t>(size_t(maximumSize), value.size()));
    return noErr;
}

// The counterpart of Extract that yields a descriptor, which the caller then owns. If the coercion
// fails the result is a null descriptor.
OSErr ExtractDesc(const Item& item, DescType desiredType, AEDesc* result)
{
    if (!result)
        return paramErr;
    if (desiredType == typeWildCard || desiredType == item.type)
        return MakeDesc(item.type, item.data.data(), item.data.size(), result);
    std::vector<UInt8> value;
    if (!platform::desc::CoerceScalar(item.type, item.data.data(), item.data.size(), desiredType, value)) {
        AEInitializeDesc(result);
        return errAECoercionFail;
    }
    return MakeDesc(desiredType, value.data(), value.size(), result);
}

// Returns the first match, or null. The pointer leads into the vector and lasts only until that
// vector is changed.
const Item* Find(const std::vector<Item>& items, AEKeyword key)
{
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.key == key; });
    return it == items.end() ? nullptr : &*it;
}

// Sets the value for a keyword: an existing item is replaced where it stands, so its position
// holds, and a new one goes to the end. Putting the same keyword twice thus leaves one item. Null
// data stores an empty value whatever the size says.
void Put(std::vector<Item>& items, AEKeyword key, DescType type, const void* data, size_t size)
{
    const auto* p = static_cast<const UInt8*>(data);
    std::vector<UInt8> bytes(p, p + (p ? size : 0));
    for (Item& item : items) {
        if (item.key == key) {
            item.type = type;
            item.data = std::move(bytes);
            return;
        }
    }
    items.push_back({key, type, std::move(bytes)});
}

}  // namespace platform::ae

using namespace platform::ae;

namespace {

// Null data is allowed only with size 0. Negative sizes have to be turned away here, since callers
// go on to cast the size to an unsigned type.
bool ValidSize(const void* data, Size size) { return size >= 0 && (size == 0 || data); }

// Read, change, write back: the pattern of every call that edits a container.
template <typename Edit>
OSErr Modify(AEDesc* desc, Edit edit)
{
    Container c;
    OSErr err = Read(desc, c);
    if (err != noErr)
        return err;
    // The edit works on an unpacked copy. If it returns an error nothing is written back, and the
    // descriptor keeps its old contents.
    err = edit(c);
    if (err != noErr)
        return err;
    return Write(c, desc);
}

// Shared by the calls that store a record item, a parameter or an attribute. Parameters are the
// ordinary items of an Apple event, so the flag only picks which of the two lists receives the
// value.
OSErr KeyedPut(AEDesc* desc, AEKeyword key, DescType type, const void* data, Size size, bool attribute)
{
    if (!desc || !ValidSize(data, size))
        return paramErr;
    if (attribute && desc->descriptorType != typeAppleEvent)
        return errAENotAppleEvent;
    // Items put in a plain list carry keyword 0 and are reached by position, so keyed puts are
    // refused. Types that are no container at all are turned away by Read.
    if (!attribute && desc->descriptorType == typeAEList)
        return errAEWrongDataType;
    return Modify(desc, [&](Container& c) {
        Put(attribute ? c.attributes : c.items, key, type, data, size_t(size));
        return OSErr(noErr);
    });
}

// Looks up an item by keyword and copies it out, because the unpacked container ends with this
// call. Attributes and parameters are searched separately, so the same keyword may exist in both.
OSErr KeyedItem(const AEDesc* desc, AEKeyword key, bool attribute, Item& out)
{
    if (!desc)
        return paramErr;
    if (attribute && desc->descriptorType != typeAppleEvent)
        return errAENotAppleEvent;
    Container c;
    OSErr err = Read(desc, c);
    if (err != noErr)
        return err;
    const Item* item = Find(attribute ? c.attributes : c.items, key);
    if (!item)
        return errAEDescNotFound;
    out = *item;
    return noErr;
}

// Index is 1-based: with three items, 1 to 3 are valid. For an Apple event it runs over the
// parameters, not the attributes.
OSErr NthItem(const AEDesc* desc, SInt32 index, Item& out)
{
    Container c;
    OSErr err = Read(desc, c);
    if (err != noErr)
        return err;
    // The test against 1 comes first, so a negative index never reaches the unsigned cast.
    if (index < 1 || size_t(index) > c.items.size())
        return errAEIllegalIndex;
    out = c.items[size_t(index) - 1];
    return noErr;
}

}  // namespace

void AEInitializeDesc(AEDesc* desc)
{
    if (desc) {
        desc->descriptorType = typeNull;
        desc->dataHandle = nullptr;
    }
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result)
{
    if (!ValidSize(dataPtr, dataSize))
        return paramErr;
    return MakeDesc(typeCode, dataPtr, size_t(dataSize), result);
}

// Makes an independent copy with a handle of its own. For a container, the packed bytes are copied
// as they are, without unpacking.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result)
{
    if (!theAEDesc || !result)
        return paramErr;
    // Checked before Bytes, which would make an invalid handle look like empty data and the copy
    // look successful.
    if (theAEDesc->dataHandle && !IsValidHandle(theAEDesc->dataHandle)) {
        AEInitializeDesc(result);
        return errAENotAEDesc;
    }
    const std::vector<UInt8> bytes = Bytes(*theAEDesc);
    // Handled apart to keep the missing handle missing; MakeDesc would give every type but
    // typeNull a zero-length one.
    if (!theAEDesc->dataHandle) {
        *result = {theAEDesc->descriptorType, nullptr};
        return noErr;
    }
    return MakeDesc(theAEDesc->descriptorType, bytes.data(), bytes.size(), result);
}

OSErr AEDisposeDesc(AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return paramErr;
    if (theAEDesc->dataHandle && IsValidHandle(theAEDesc->dataHandle))
        DisposeHandle(theAEDesc->dataHandle);
    // Clearing the descriptor drops the stale handle, so disposing it a second time finds nothing
    // to release and returns noErr.
    AEInitializeDesc(theAEDesc);
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc)
{
    return theAEDesc ? Size(Bytes(*theAEDesc).size()) : 0;
}

// Copies at most the given number of bytes and says nothing of what was cut off; AEGetDescDataSize
// gives the full length. For a container the bytes are its packed layout.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize)
{
    if (!theAEDesc || maximumSize < 0 || (maximumSize > 0 && !dataPtr))
        return paramErr;
    const std::vector<UInt8> bytes = Bytes(*theAEDesc);
    std::memcpy(dataPtr, bytes.data(), std::min<size_t>(bytes.size(), size_t(maximumSize)));
    return noErr;
}

OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc)
{
    if (!theAEDesc || !ValidSize(dataPtr, dataSize))
        return paramErr;
    // The new descriptor is complete before the old one goes. A failure therefore leaves the old
    // one intact, and the data may even point into the handle being replaced.
    AEDesc fresh;
    OSErr err = MakeDesc(typeCode, dataPtr, size_t(dataSize), &fresh);
    if (err != noErr)
        return err;
    AEDisposeDesc(theAEDesc);
    *theAEDesc = fresh;
    return noErr;
}

OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result)
{
    if (!result || !ValidSize(dataPtr, dataSize))
        return paramErr;
    // The keyword is a filler: ExtractDesc looks only at the type and the data.
    Item item{0, typeCode, {}};
    const auto* p = static_cast<const UInt8*>(dataPtr);
    item.data.assign(p, p + dataSize);
    return ExtractDesc(item, toType, result);
}

OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result)
{
    if (!theAEDesc || !result)
        return paramErr;
    // An unchanged type is a plain copy, which works for lists, records and events too. Only a
    // real change of type goes through the scalar coercion.
    if (toType == typeWildCard || toType == theAEDesc->descriptorType)
        return AEDuplicateDesc(theAEDesc, result);
    Item item{0, theAEDesc->descriptorType, Bytes(*theAEDesc)};
    return ExtractDesc(item, toType, result);
}

// The first two parameters are ignored. An empty list or record packs to no bytes, but still gets
// a zero-length handle. On failure the result stays a null descriptor.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList)
{
    if (!resultList)
        return paramErr;
    AEInitializeDesc(resultList);
    AEDesc list{DescType(isRecord ? typeAERecord : typeAEList), nullptr};
    OSErr err = Write(Container{}, &list);
    if (err == noErr)
        *resultList = list;
    return err;
}

OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount)
{
    if (!theCount)
        return paramErr;
    // Read answers paramErr for a null list, so only the count pointer needs its own check. For an
    // Apple event the count covers parameters, not attributes.
    Container c;
    OSErr err = Read(theAEDescList, c);
    if (err == noErr)
        *theCount = SInt32(c.items.size());
    return err;
}

// Index 0 or one past the end appends, and an index in use replaces that item. With three items, 0
// and 4 append, 2 replaces the second, and 5 or -1 gives errAEIllegalIndex. Records and events are
// refused, because an item placed here has no keyword.
OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize)
{
    if (!theAEDescList || !ValidSize(dataPtr, dataSize))
        return paramErr;
    if (theAEDescList->descriptorType != typeAEList)
        return errAEWrongDataType;
    return Modify(theAEDescList, [&](Container& c) {
        const auto* p = static_cast<const UInt8*>(dataPtr);
        Item item{0, typeCode, std::vector<UInt8>(p, p + dataSize)};
        if (index == 0 || size_t(index) == c.items.size() + 1)
            c.items.push_back(std::move(item));
        else if (index >= 1 && size_t(index) <= c.items.size())
            c.items[size_t(index) - 1] = std::move(item);
        else
            return OSErr(errAEIllegalIndex);
        // The casts give every return in the lambda the same type, which its deduced return type
        // requires.
        return OSErr(noErr);
    });
}

OSErr AEPutDesc(AEDescList* theAEDescList, SInt32 index, const AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return paramErr;
    // The source is copied before the list is edited, so a list can be put into itself. A
    // container is stored as its packed bytes under its own type, and comes back whole when
    // fetched with that type or the wildcard.
    const std::vector<UInt8> bytes = Bytes(*theAEDesc);
    return AEPutPtr(theAEDescList, index, theAEDesc->descriptorType, bytes.data(), Size(bytes.size()));
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    Item item;
    OSErr err = NthItem(theAEDescList, index, item);
    if (err != noErr)
        return err;
    // Set before the extraction, so the keyword is filled in even if the coercion then fails. For
    // items of a plain list it is 0.
    if (theAEKeyword)
        *theAEKeyword = item.key;
    return Extract(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetNthDesc(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result)
{
    Item item;
    OSErr err = NthItem(theAEDescList, index, item);
    if (err != noErr)
        return err;
    if (theAEKeyword)
        *theAEKeyword = item.key;
    return ExtractDesc(item, desiredType, result);
}

// Reports the type and unpadded length as stored. A getter asked for another type may return a
// different length.
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, SInt32 index, DescType* typeCode, Size* dataSize)
{
    Item item;
    OSErr err = NthItem(theAEDescList, index, item);
    if (err != noErr)
        return err;
    if (typeCode)
        *typeCode = item.type;
    if (dataSize)
        *dataSize = Size(item.data.size());
    return noErr;
}

// Later items move down by one, so a loop that deletes several should run from the last index to
// the first. Also works on records and on an event's parameters.
OSErr AEDeleteItem(AEDescList* theAEDescList, SInt32 index)
{
    return Modify(theAEDescList, [&](Container& c) {
        if (index < 1 || size_t(index) > c.items.size())
            return OSErr(errAEIllegalIndex);
        c.items.erase(c.items.begin() + (index - 1));
        return OSErr(noErr);
    });
}

OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize)
{
    return KeyedPut(theAERecord, theAEKeyword, typeCode, dataPtr, dataSize, false);
}

OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return paramErr;
    const std::vector<UInt8> bytes = Bytes(*theAEDesc);
    return KeyedPut(theAERecord, theAEKeyword, theAEDesc->descriptorType, bytes.data(), Size(bytes.size()), false);
}

OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize)
{
    Item item;
    OSErr err = KeyedItem(theAERecord, theAEKeyword, false, item);
    return err != noErr ? err : Extract(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    Item item;
    OSErr err = KeyedItem(theAERecord, theAEKeyword, false, item);
    if (err != noErr) {
        // Resetting the result lets the caller dispose it whether or not the lookup succeeded.
        AEInitializeDesc(result);
        return err;
    }
    return ExtractDesc(item, desiredType, result);
}

OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    Item item;
    OSErr err = KeyedItem(theAERecord, theAEKeyword, false, item);
    if (err != noErr)
        return err;
    if (typeCode)
        *typeCode = item.type;
    if (dataSize)
        *dataSize = Size(item.data.size());
    return noErr;
}

OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword)
{
    return Modify(theAERecord, [&](Container& c) {
        auto it = std::find_if(c.items.begin(), c.items.end(), [&](const Item& i) { return i.key == theAEKeyword; });
        if (it == c.items.end())
            return OSErr(errAEDescNotFound);
        c.items.erase(it);
        return OSErr(noErr);
    });
}

// Builds an event that has attributes but no parameters yet. The address attribute is added only
// if a target is given. The result is a null descriptor until everything has succeeded.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result)
{
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    // Shared by all callers in the process; being atomic, it can be advanced from several threads
    // without two of them taking the same counter value.
    static std::atomic<UInt16> nextReturnID{1};
    if (returnID == kAutoGenerateReturnID) {
        // The mask keeps generated IDs positive in 16 bits, and 0 is skipped: after 32767 the
        // counter's next value masks to 0, so the loop runs again and yields 1. IDs therefore
        // repeat after 32767 events.
        do
            returnID = AEReturnID(nextReturnID.fetch_add(1) & 0x7FFF);
        while (returnID == 0);
    }
    Container c;
    Put(c.attributes, keyEventClassAttr, typeType, &theAEEventClass, 4);
    Put(c.attributes, keyEventIDAttr, typeType, &theAEEventID, 4);
    if (target) {
        const std::vector<UInt8> address = Bytes(*target);
        Put(c.attributes, keyAddressAttr, target->descriptorType, address.data(), address.size());
    }
    Put(c.attributes, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    Put(c.attributes, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    AppleEvent event{typeAppleEvent, nullptr};
    OSErr err = Write(c, &event);
    if (err != noErr)
        return err;
    *result = event;
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize)
{
    return KeyedPut(theAppleEvent, theAEKeyword, typeCode, dataPtr, dataSize, false);
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    // Parameters sit in the same item list as a record's fields, so the parameter calls share the
    // record calls' code and errors.
    return AEPutKeyDesc(theAppleEvent, theAEKeyword, theAEDesc);
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* actualType, void* dataPtr, Size maximumSize, Size* actualSize)
{
    return AEGetKeyPtr(theAppleEvent, theAEKeyword, desiredType, actualType, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    return AEGetKeyDesc(theAppleEvent, theAEKeyword, desiredType, result);
}

OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    return AESizeOfKeyDesc(theAppleEvent, theAEKeyword, typeCode, dataSize);
}

OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword)
{
    return AEDeleteKeyDesc(theAppleEvent, theAEKeyword);
}

OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize)
{
    // The true flag sends the value to the attributes and makes any descriptor other than an Apple
    // event fail with errAENotAppleEvent.
    return KeyedPut(theAppleEvent, theAEKeyword, typeCode, dataPtr, dataSize, true);
}

OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return paramErr;
    // Copied first for the same reason as in AEPutDesc: the source may be the event being edited.
    const std::vector<UInt8> bytes = Bytes(*theAEDesc);
    return KeyedPut(theAppleEvent, theAEKeyword, theAEDesc->descriptorType, bytes.data(), Size(bytes.size()), true);
}

OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    Item item;
    OSErr err = KeyedItem(theAppleEvent, theAEKeyword, true, item);
    return err != noErr ? err : Extract(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result)
{
    Item item;
    OSErr err = KeyedItem(theAppleEvent, theAEKeyword, true, item);
    if (err != noErr) {
        // As in AEGetKeyDesc, the result is a null descriptor after a failed lookup.
        AEInitializeDesc(result);
        return err;
    }
    return ExtractDesc(item, desiredType, result);
}

OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    Item item;
    OSErr err = KeyedItem(theAppleEvent, theAEKeyword, true, item);
    if (err != noErr)
        return err;
    if (typeCode)
        *typeCode = item.type;
    if (dataSize)
        *dataSize = Size(item.data.size());
    return noErr;
}
