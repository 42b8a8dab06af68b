// The code of the test plug-in: a factory for one type, whose instance answers IUnknown and
// the test interface, counts its references and leaves its factory when the last one goes.

#include "platform/cf/tests/TestPlugInIDs.h"

#include "platform/cf/CFPlugIn.h"

#include <cstdlib>
#include <cstring>

namespace {

// Makes plug-in objects in the COM manner and counts their references. TestPlugInFactory accepts
// one type id, allocates an Instance holding one reference and registers it with the plug-in
// factory; from then on callers reach the functions here through the instance's table pointer.
// QueryInterface adds a reference for each interface it grants. The Release that brings the count
// to zero undoes the registration and frees the memory.
struct Instance {
    // Must stay the first field: COM callers take the instance pointer as a pointer to the
    // function table pointer.
    TestPlugInInterface* table;
    UInt32 refs;
};

// The caller owns the returned id and releases it.
CFUUIDRef MakeID(const char* text)
{
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
    CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, string);
    CFRelease(string);
    return uuid;
}

bool IsID(REFIID iid, CFUUIDRef wanted)
{
    CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
    bool same = CFEqual(asked, wanted);
    CFRelease(asked);
    return same;
}

ULONG AddRef(void* self)
{
    auto* instance = static_cast<Instance*>(self);
    return ++instance->refs;
}

ULONG Release(void* self)
{
    auto* instance = static_cast<Instance*>(self);
    if (instance->refs == 0)
        return 0;
    if (--instance->refs)
        return instance->refs;
    CFUUIDRef factory = MakeID(kTestPlugInFactoryIDText);
    CFPlugInRemoveInstanceForFactory(factory);
    CFRelease(factory);
    std::free(instance);
    return 0;
}

HRESULT QueryInterface(void* self, REFIID iid, LPVOID* ppv)
{
    CFUUIDRef mine = MakeID(kTestPlugInInterfaceIDText);
    HRESULT result = E_NOINTERFACE;
    if (IsID(iid, kIUnknownUUID) || IsID(iid, mine)) {
        // The answered pointer carries its own reference: a new instance queried once stands at 2
        // and needs two Release calls.
        AddRef(self);
        *ppv = self;
        result = S_OK;
    } else {
        *ppv = nullptr;
    }
    CFRelease(mine);
    return result;
}

SInt32 Multiply(void*, SInt32 a, SInt32 b) { return a * b; }
UInt32 RetainCount(void* self) { return static_cast<Instance*>(self)->refs; }

// Entries follow the field order of TestPlugInInterface; the leading null fills COM's reserved
// slot.
TestPlugInInterface sTable = {nullptr, QueryInterface, AddRef, Release, Multiply, RetainCount};

} // namespace

extern "C" __attribute__((visibility("default"))) void* TestPlugInFactory(CFAllocatorRef, CFUUIDRef typeID)
{
    CFUUIDRef mine = MakeID(kTestPlugInTypeIDText);
    bool wanted = CFEqual(typeID, mine);
    CFRelease(mine);
    if (!wanted)
        return nullptr;
    auto* instance = static_cast<Instance*>(std::malloc(sizeof(Instance)));
    if (!instance)
        return nullptr;
    instance->table = &sTable;
    instance->refs = 1;
    CFUUIDRef factory = MakeID(kTestPlugInFactoryIDText);
    CFPlugInAddInstanceForFactory(factory);
    CFRelease(factory);
    return instance;
}
