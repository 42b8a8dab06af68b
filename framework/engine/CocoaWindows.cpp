#include "framework/engine/CocoaWindows.h"

#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFURL.h"
#include "platform/files/Folders.h"

namespace {

constexpr OSErr kCFBundleLoadFailed = -4960;
constexpr PropertyCreator kWrapperCreator = 'TvLV';
constexpr PropertyTag kWrapperTag = 'NSWd';

// The host test, made once for the process.
UInt8 sHostTested = 0;
UInt8 sCocoaClient = 0;

// Cocoa's messaging entry points, found in the framework when the host is a Cocoa client.
using MsgSend = void* (*)(void* receiver, void* selector, ...);
using GetClass = void* (*)(const char* name);
using RegisterName = void* (*)(const char* name);
MsgSend sMsgSend = nullptr;
GetClass sGetClass = nullptr;
RegisterName sSelector = nullptr;

CFStringRef Text(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman); }

void* Send(void* receiver, const char* selector, void* argument = nullptr)
{
    if (!sMsgSend || !sSelector || !receiver)
        return nullptr;
    return sMsgSend(receiver, sSelector(selector), argument);
}

void* NewObject(const char* className)
{
    void* cls = sGetClass ? sGetClass(className) : nullptr;
    return Send(Send(cls, "alloc"), "init");
}

void* FunctionIn(CFBundleRef bundle, const char* name)
{
    CFStringRef text = Text(name);
    void* function = CFBundleGetFunctionPointerForName(bundle, text);
    CFRelease(text);
    return function;
}

} // namespace

OSErr LoadMachOFramework(CFStringRef name, CFBundleRef* bundle)
{
    *bundle = nullptr;
    FSRef folder;
    if (FSFindFolder(kOnAppropriateDisk, kFrameworksFolderType, kCreateFolder, &folder) != noErr)
        return kCFBundleLoadFailed;
    CFURLRef base = CFURLCreateFromFSRef(nullptr, &folder);
    if (!base)
        return kCFBundleLoadFailed;
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, base, name, false);
    CFRelease(base);
    if (!url)
        return kCFBundleLoadFailed;
    CFBundleRef made = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (!made)
        return kCFBundleLoadFailed;
    if (!CFBundleLoadExecutable(made)) {
        CFRelease(made);
        return kCFBundleLoadFailed;
    }
    *bundle = made;
    return noErr;
}

bool IsCocoaClient()
{
    if (sHostTested)
        return sCocoaClient != 0;
    sHostTested = 1;
    bool principal = false;
    if (CFBundleRef main = CFBundleGetMainBundle())
        if (CFDictionaryRef info = CFBundleGetInfoDictionary(main)) {
            CFStringRef key = Text("NSPrincipalClass");
            principal = CFDictionaryGetValue(info, key) != nullptr;
            CFRelease(key);
        }
    CFStringRef name = Text("Cocoa.framework");
    CFBundleRef cocoa = nullptr;
    const OSErr err = LoadMachOFramework(name, &cocoa);
    CFRelease(name);
    if (err != noErr || !cocoa)
        return false;
    void* application = nullptr;
    CFStringRef symbol = Text("NSApp");
    if (auto** app = static_cast<void**>(CFBundleGetDataPointerForName(cocoa, symbol)))
        application = *app;
    CFRelease(symbol);
    sMsgSend = reinterpret_cast<MsgSend>(FunctionIn(cocoa, "objc_msgSend"));
    sGetClass = reinterpret_cast<GetClass>(FunctionIn(cocoa, "objc_getClass"));
    sSelector = reinterpret_cast<RegisterName>(FunctionIn(cocoa, "sel_registerName"));
    // The code stays loaded; only the reference goes.
    CFRelease(cocoa);
    sCocoaClient = principal && application && sMsgSend && sGetClass && sSelector ? 1 : 0;
    return sCocoaClient != 0;
}

void* GetRelationalCacoaWindow(WindowRef inWindow)
{
    void* wrapper = nullptr;
    if (!inWindow ||
        GetWindowProperty(inWindow, kWrapperCreator, kWrapperTag, sizeof wrapper, nullptr, &wrapper) != noErr)
        return nullptr;
    return wrapper;
}

void RegisterCocoaWindow(WindowRef inWindow)
{
    if (!IsCocoaClient() || !inWindow || GetRelationalCacoaWindow(inWindow))
        return;
    void* pool = AutoreleasePool();
    void* cls = sGetClass("NSWindow");
    void* wrapper = Send(Send(cls, "alloc"), "initWithWindowRef:", inWindow);
    if (wrapper) {
        SetWindowProperty(inWindow, kWrapperCreator, kWrapperTag, sizeof wrapper, &wrapper);
        Send(wrapper, "orderFront:", nullptr);
        MakeKeyWindow(inWindow);
    }
    ReleasePool(pool);
}

void UnregisterCocoaWindow(WindowRef inWindow)
{
    if (!IsCocoaClient())
        return;
    void* pool = AutoreleasePool();
    if (void* wrapper = GetRelationalCacoaWindow(inWindow)) {
        Send(wrapper, "orderOut:", nullptr);
        Send(wrapper, "release");
        RemoveWindowProperty(inWindow, kWrapperCreator, kWrapperTag);
    }
    ReleasePool(pool);
}

void MakeKeyWindow(WindowRef inWindow)
{
    if (!IsCocoaClient())
        return;
    void* pool = AutoreleasePool();
    if (void* wrapper = GetRelationalCacoaWindow(inWindow))
        Send(wrapper, "makeKeyWindow");
    ReleasePool(pool);
}

void* AutoreleasePool() { return IsCocoaClient() ? NewObject("NSAutoreleasePool") : nullptr; }

void ReleasePool(void* pool)
{
    if (IsCocoaClient() && pool)
        Send(pool, "release");
}
