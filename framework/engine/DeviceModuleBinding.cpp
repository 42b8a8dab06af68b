/*
 * Binds the device module at run time and fills the lld pointers through which it is called.
 * load_library builds the plug-in, asks an instance of it for the interface and, once that is
 * held, has dispatch_function copy the table's slots. unload_library goes the opposite way and
 * also nulls the pointers. The globals carry the state between these calls, with gLibraryLoaded
 * set only after the interface query has succeeded.
 */
#include "framework/engine/DeviceModuleBinding.h"

#include "devicemodule/api/DrevantPlugInIds.h"
#include "platform/cf/CFPlugInCOM.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/core/MacErrors.h"

PlugInHeaderInterface* gLLDAPI = nullptr;
CFPlugInRef gPluginRef = nullptr;
UInt8 gLibraryLoaded = 0;

namespace lld {

// Taking each type from the table's own slot keeps pointer and slot in step: a changed signature
// changes both.
#define KORVEX_DEFINE_DEVICE_OPERATION(name) decltype(PlugInHeaderInterfaceTable::name) name = nullptr;
KORVEX_DEVICE_OPERATIONS(KORVEX_DEFINE_DEVICE_OPERATION)
#undef KORVEX_DEFINE_DEVICE_OPERATION

} // namespace lld

namespace {

CFURLRef MakePlugInURL()
{
    CFStringRef path = CFStringCreateWithCString(nullptr, kDrevantPlugInPath, kCFStringEncodingUTF8);
    if (!path)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    return url;
}

void Release(CFTypeRef object)
{
    if (object)
        CFRelease(object);
}

// The instance's answer to the interface query, the instance itself released.
bool QueryDeviceInterface(CFUUIDRef factoryID, CFUUIDRef typeID, CFUUIDRef interfaceID)
{
    auto** instance = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factoryID, typeID));
    if (!instance)
        return false;
    LPVOID answer = nullptr;
    // By COM's rules a successful query adds a reference for the caller, so the interface outlives
    // the release of the instance below.
    const HRESULT result = (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(interfaceID), &answer);
    (*instance)->Release(instance);
    // An empty answer binds nothing: no slot may be copied from it.
    if (FAILED(result) || !answer)
        return false;
    gLLDAPI = static_cast<PlugInHeaderInterface*>(answer);
    return true;
}

void ClearOperations()
{
#define KORVEX_CLEAR_DEVICE_OPERATION(name) lld::name = nullptr;
    KORVEX_DEVICE_OPERATIONS(KORVEX_CLEAR_DEVICE_OPERATION)
#undef KORVEX_CLEAR_DEVICE_OPERATION
}

} // namespace

SInt32 load_library(unsigned char* /*name*/)
{
    if (gLibraryLoaded)
        return noErr;

    SInt32 result = fnfErr;
    CFURLRef url = MakePlugInURL();
    // Each step runs only when the one before it gave an object; otherwise its reference stays
    // null. Every failure thus falls through to the same releases with result still fnfErr.
    CFUUIDRef typeID = url ? CreateDrevantUUID(kDrevantTypeIDText) : nullptr;
    CFUUIDRef interfaceID = typeID ? CreateDrevantUUID(kDrevantInterfaceIDText) : nullptr;
    CFUUIDRef factoryID = nullptr;
    if (interfaceID) {
        // A plug-in left by an earlier failed binding would otherwise be lost here.
        Release(gPluginRef);
        gPluginRef = CFPlugInCreate(nullptr, url);
    }
    if (interfaceID && gPluginRef)
        factoryID = CreateDrevantUUID(kDrevantFactoryIDText);
    if (factoryID && QueryDeviceInterface(factoryID, typeID, interfaceID)) {
        gLibraryLoaded = 1;
        result = noErr;
    }
    // These references serve only the binding itself, so they go on success and failure alike;
    // Release skips those never made.
    Release(factoryID);
    Release(interfaceID);
    Release(typeID);
    Release(url);

    if (result == noErr)
        dispatch_function();
    return result;
}

void dispatch_function()
{
    if (!gLLDAPI || !gLLDAPI->table)
        return;
    const PlugInHeaderInterfaceTable& t = *gLLDAPI->table;
#define KORVEX_COPY_DEVICE_OPERATION(name) lld::name = t.name;
    KORVEX_DEVICE_OPERATIONS(KORVEX_COPY_DEVICE_OPERATION)
#undef KORVEX_COPY_DEVICE_OPERATION
}

Boolean unload_library()
{
    // The interface goes before the plug-in, because its Release function is code inside the
    // plug-in.
    if (gLLDAPI) {
        if (gLLDAPI->table && gLLDAPI->table->Release)
            gLLDAPI->table->Release(&gLLDAPI);
        gLLDAPI = nullptr;
    }
    if (gPluginRef) {
        CFRelease(gPluginRef);
        gPluginRef = nullptr;
    }
    gLibraryLoaded = 0;
    // The copied operations point into code that may now be unloaded.
    ClearOperations();
    return true;
}
