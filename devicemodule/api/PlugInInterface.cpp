// The factory function, the factory's IUnknown object and the interface objects. Every
// interface object drives the one process-wide controller; it holds no state of its own.

#include "devicemodule/api/PlugInInterface.h"

#include "devicemodule/api/DrevantPlugInIds.h"
#include "devicemodule/api/ExportedCalls.h"

#include <cstdlib>

namespace {

// CFEqual must not be handed a null reference, so a missing UUID on either side counts as a
// mismatch. MyFactoryFunction and QueryInterface rely on this when a UUID cannot be created.
bool SameUUID(CFUUIDRef a, CFUUIDRef b) { return a && b && CFEqual(a, b); }

// Pairs with one AddFactoryInstance. Both kinds of object add an instance when made and remove it
// when their count reaches 0; Core Foundation may unload the plug-in once no instance is left, so
// the two calls have to stay balanced.
void RemoveFactoryInstance()
{
    CFUUIDRef factory = CreateDrevantUUID(kDrevantFactoryIDText);
    if (factory) {
        CFPlugInRemoveInstanceForFactory(factory);
        CFRelease(factory);
    }
}

void AddFactoryInstance()
{
    CFUUIDRef factory = CreateDrevantUUID(kDrevantFactoryIDText);
    if (factory) {
        CFPlugInAddInstanceForFactory(factory);
        CFRelease(factory);
    }
}

// The initialisers are positional: their order must be that of the fields in
// PlugInHeaderInterfaceTable, because callers reach each operation by its slot. CreateInterface
// copies the whole table into each new object.
const PlugInHeaderInterfaceTable kInterfaceTable = {
    Retain,
    Release,
    GetAPIVersion,
    FindScannerEx,
    InitializeDriver,
    TerminateDriver,
    InitializeScanner,
    GetADFMode,
    GetScannerAbilityEx,
    GetTPUMode,
    SetTPUMode,
    ResetScannerParameter,
    SetScanParameter,
    GetScanParameter,
    DoCalibration,
    StartScan,
    ReadScan,
    StopScan,
    GetDataStatus,
    GetScannerStatus,
    GetCalibrationStatus,
    GetShadingData,
    SetShadingData,
    SetAGData,
    GetAGData,
    TestScanner,
    SelfCheck,
    InitialButton,
    ReadPushButton,
    SetFirstGamma,
    SetSecondGamma,
    SetMaskingTable,
    GetCarriagePosition,
    StartScanEx,
    StopScanEx,
};

} // namespace

// Answers just for this plug-in's type and returns null for another. The object comes back with a
// count of 1, which belongs to the caller and is given up through IUnknownRelease.
void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type)
{
    CFUUIDRef mine = CreateDrevantUUID(kDrevantTypeIDText);
    const bool wanted = SameUUID(type, mine);
    if (mine)
        CFRelease(mine);
    if (!wanted)
        return nullptr;
    auto* object = static_cast<FactoryObject*>(std::malloc(sizeof(FactoryObject)));
    if (!object)
        return nullptr;
    // The table pointer leads back into the same allocation, so a FactoryObject must not be moved
    // or copied byte by byte.
    object->table = &object->functions;
    object->functions.QueryInterface = QueryInterface;
    object->functions.AddRef = IUnknownAddRef;
    object->functions.Release = IUnknownRelease;
    object->refCount = 1;
    AddFactoryInstance();
    return object;
}

HRESULT QueryInterface(void* self, REFIID iid, LPVOID* out)
{
    CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
    CFUUIDRef mine = CreateDrevantUUID(kDrevantInterfaceIDText);
    HRESULT result;
    if (SameUUID(asked, kIUnknownUUID)) {
        auto* object = static_cast<FactoryObject*>(self);
        // A pointer handed out carries its own reference, so the caller releases it separately
        // from the one it queried through.
        object->table->AddRef(self);
        *out = self;
        result = S_OK;
    } else if (SameUUID(asked, mine)) {
        // Each query for the driver interface makes a separate object with its own count; the
        // factory object's count does not change, and either may be released first.
        InterfaceImpl* created = nullptr;
        if (CreateInterface(&created) == 0) {
            *out = created;
            result = S_OK;
        } else {
            result = E_UNEXPECTED;
        }
    } else {
        *out = nullptr;
        result = E_NOINTERFACE;
    }
    if (asked)
        CFRelease(asked);
    if (mine)
        CFRelease(mine);
    return result;
}

ULONG IUnknownAddRef(void* self)
{
    if (!self)
        return 0;
    return ++static_cast<FactoryObject*>(self)->refCount;
}

ULONG IUnknownRelease(void* self)
{
    if (!self)
        return 0;
    auto* object = static_cast<FactoryObject*>(self);
    // The count is unsigned: taking 1 from 0 would wrap to 4294967295 instead of ending the
    // object.
    if (object->refCount == 0)
        return 0;
    if (--object->refCount != 0)
        return object->refCount;
    RemoveFactoryInstance();
    std::free(object);
    return 0;
}

int CreateInterface(InterfaceImpl** out)
{
    auto* object = static_cast<InterfaceImpl*>(std::malloc(sizeof(InterfaceImpl)));
    if (!object)
        return 1;
    object->refCount = 1;
    object->header.table = &object->functions;
    object->functions = kInterfaceTable;
    // The interface's Release removes an instance of the factory; counting one here keeps the
    // plug-in's code loaded for as long as the interface lives.
    AddFactoryInstance();
    *out = object;
    return 0;
}

UInt32 Retain(PlugInHeaderInterface* self)
{
    // The cast holds because header is the first member of InterfaceImpl. The result is 0, not the
    // new count.
    if (self)
        ++reinterpret_cast<InterfaceImpl*>(self)->refCount;
    return 0;
}

// Takes the address of the caller's pointer and clears it even when other references keep the
// object alive. A caller that still needs the object must hold another copy of the pointer, backed
// by its own Retain.
UInt32 Release(PlugInHeaderInterface** self)
{
    if (!self || !*self)
        return 0;
    auto* object = reinterpret_cast<InterfaceImpl*>(*self);
    *self = nullptr;
    if (object->refCount == 0)
        return 0;
    if (--object->refCount == 0) {
        RemoveFactoryInstance();
        std::free(object);
    }
    return 0;
}

UInt32 GetAPIVersion(PlugInHeaderInterface*, PlugInAPIVersion* version)
{
    if (!version)
        return 0;
    version->words[0] = 1;
    version->words[1] = 0;
    version->words[2] = 1;
    version->words[3] = 0;
    return 0;
}
