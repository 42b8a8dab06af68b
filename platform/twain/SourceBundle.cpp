/*
 * Turns a folder path into a loaded source bundle. The path becomes a CFString, then a CFURL, then
 * a CFBundle whose executable is loaded and searched for DS_Entry; the resulting object owns the
 * bundle until its destructor unloads it. Failing steps give back what they took and answer null
 * with a reason.
 */
#include "platform/twain/SourceBundle.h"

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"

namespace {

// Owns one CF reference for a scope.
struct CFHold {
    explicit CFHold(CFTypeRef ref) : ref(ref) {}
    ~CFHold()
    {
        // CFRelease must not be given null, and a failed CF create call leaves null here.
        if (ref)
            CFRelease(ref);
    }
    // A copy would release the same reference twice.
    CFHold(const CFHold&) = delete;
    CFHold& operator=(const CFHold&) = delete;
    CFTypeRef ref;
};

} // namespace

std::unique_ptr<SourceBundle> SourceBundle::Load(const std::string& path, TW_UINT16& condition,
                                                 std::string& why)
{
    // Set first, so each early return below reports TWCC_NODS without repeating it.
    condition = TWCC_NODS;
    CFHold pathString(CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(),
                                                kCFStringEncodingUTF8));
    if (!pathString.ref) {
        why = "the path is no valid text";
        return nullptr;
    }
    CFHold url(CFURLCreateWithFileSystemPath(kCFAllocatorDefault,
                                             static_cast<CFStringRef>(pathString.ref),
                                             kCFURLPOSIXPathStyle, true));
    if (!url.ref) {
        why = "the path makes no URL";
        return nullptr;
    }
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, static_cast<CFURLRef>(url.ref));
    if (!bundle) {
        why = "not a bundle";
        return nullptr;
    }
    if (!CFBundleLoadExecutable(bundle)) {
        why = "the bundle's executable is missing or does not load";
        CFRelease(bundle);
        return nullptr;
    }
    CFHold entryName(CFStringCreateWithCString(kCFAllocatorDefault, "DS_Entry",
                                               kCFStringEncodingUTF8));
    void* entry = entryName.ref ? CFBundleGetFunctionPointerForName(
                                      bundle, static_cast<CFStringRef>(entryName.ref))
                                : nullptr;
    if (!entry) {
        why = "the executable exports no DS_Entry";
        // The load succeeded, so it is undone before the reference goes.
        CFBundleUnloadExecutable(bundle);
        CFRelease(bundle);
        return nullptr;
    }
    condition = TWCC_SUCCESS;
    // Ownership of the bundle reference passes to the object; the private constructor rules out
    // make_unique.
    return std::unique_ptr<SourceBundle>(
        new SourceBundle(path, bundle, reinterpret_cast<DSENTRYPROC>(entry)));
}

SourceBundle::~SourceBundle()
{
    CFBundleRef bundle = static_cast<CFBundleRef>(const_cast<void*>(m_bundle));
    // Code from the executable, m_entry included, must not be called after this.
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
}
