// The plug-in's side of the binding: the factory function the Info.plist registers, the
// COM-style object it returns, and the interface object with its table of 35 operations
// (PlugInHeaderInterface.h, shared with the framework).
#pragma once

#include "devicemodule/api/ExportedCalls.h"
#include "devicemodule/api/PlugInHeaderInterface.h"
#include "platform/cf/CFPlugIn.h"
#include "platform/cf/CFPlugInCOM.h"

#include <cstddef>
#include <cstdint>

// The interface object as allocated: its table pointer, the table, the reference count.
struct InterfaceImpl {
    PlugInHeaderInterface header;  // points at functions below
    PlugInHeaderInterfaceTable functions;
    UInt32 refCount;
};
static_assert(offsetof(InterfaceImpl, functions) == sizeof(void*));
static_assert(offsetof(InterfaceImpl, refCount) == sizeof(void*) + sizeof(PlugInHeaderInterfaceTable));

// The factory's IUnknown instance: its table pointer, the IUnknown table, the count.
struct FactoryObject {
    IUnknownVTbl* table;  // points at functions below
    IUnknownVTbl functions;
    UInt32 refCount;
};
static_assert(offsetof(FactoryObject, functions) == sizeof(void*));
static_assert(offsetof(FactoryObject, refCount) == sizeof(void*) + sizeof(IUnknownVTbl));

// Registered in the Info.plist for the factory id and the type id.
DREVANT_EXPORT void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef type);

HRESULT QueryInterface(void* self, REFIID iid, LPVOID* out);
ULONG IUnknownAddRef(void* self);
ULONG IUnknownRelease(void* self);
// 0 with a new interface object in *out; non-zero when no memory could be had.
int CreateInterface(InterfaceImpl** out);

UInt32 Retain(PlugInHeaderInterface* self);
UInt32 Release(PlugInHeaderInterface** self);
UInt32 GetAPIVersion(PlugInHeaderInterface* self, PlugInAPIVersion* version);
