// CFPlugIn: a bundle whose Info.plist registers factories (CFPlugInFactories: factory UUID ->
// factory function name) and types (CFPlugInTypes: type UUID -> factory UUIDs). A factory
// function makes an instance of a type: a COM-style object (CFPlugInCOM.h).
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFUUID.h"

using CFPlugInFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

extern const CFStringRef kCFPlugInDynamicRegistrationKey;
extern const CFStringRef kCFPlugInDynamicRegisterFunctionKey;
extern const CFStringRef kCFPlugInUnloadFunctionKey;
extern const CFStringRef kCFPlugInFactoriesKey;
extern const CFStringRef kCFPlugInTypesKey;

CFTypeID CFPlugInGetTypeID();
// The plug-in of a bundle folder (its factories and types registered); null when the folder is
// no bundle or its registration is damaged.
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);
void CFPlugInSetLoadOnDemand(CFPlugInRef plugIn, Boolean flag);
Boolean CFPlugInIsLoadOnDemand(CFPlugInRef plugIn);

// Arrays of factory UUIDs, owned by the caller.
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);
// Calls the factory (loading its plug-in's code when needed); the instance or null.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func);
Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn, CFStringRef functionName);
Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);
Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Instances count against their factory; a plug-in's code stays loaded while any is alive.
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);
