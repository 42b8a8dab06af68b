/*
 * Loads a CoreFoundation bundle at run time, looks its functions up by name and keeps them in
 * global pointers that thin wrappers call. USBIF_FindScanner runs the whole path: load, bind,
 * open, and store the handle that the request code passes back in. Pointers, bundle reference and
 * handle belong together, so a scanner has to be closed while its bundle is still loaded. The
 * wrappers test their pointer first, which keeps them callable before loading and after unloading.
 */
#include "devicemodule/chip/TransportBinding.h"

#include "devicemodule/chip/ScannerUsbId.h"
#include "devicemodule/chip/UsbRequests.h"

CFURLRef gBundleURL = nullptr;
CFBundleRef gBundleRef = nullptr;
OpenUSBScannerDriverProc mPfnOpenUSBScannerDriver = nullptr;
CloseUSBScannerDriverProc mPfnCloseUSBScannerDriver = nullptr;
SendCommandProc mPfnSendCommand = nullptr;
SendReadProc mPfnSendRead = nullptr;
SendWriteProc mPfnSendWrite = nullptr;
AbortReadProc mPfnAbortRead = nullptr;
SScannerHandle gScannerHandle = nullptr;

namespace {

void ClearEntryPoints()
{
    mPfnOpenUSBScannerDriver = nullptr;
    mPfnCloseUSBScannerDriver = nullptr;
    mPfnSendCommand = nullptr;
    mPfnSendRead = nullptr;
    mPfnSendWrite = nullptr;
    mPfnAbortRead = nullptr;
}

// The lookup result is stored even when it is null, so a missing function leaves its wrapper in
// the failure branch.
template <typename Proc>
bool Bind(CFStringRef name, Proc& slot)
{
    slot = reinterpret_cast<Proc>(CFBundleGetFunctionPointerForName(gBundleRef, name));
    return slot != nullptr;
}

}  // namespace

int load_driver(const char* path)
{
    if (!path || !*path)
        return 0;
    // A scanner still open through a bundle bound before is closed with that bundle's code.
    if (gScannerHandle) {
        CloseUSBScannerDriver(gScannerHandle);
        gScannerHandle = nullptr;
    }
    // Drops the earlier bundle first; the assignments below would otherwise overwrite references
    // that still have to be released.
    unload_driver();
    CFStringRef text = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    if (!text)
        return 0;
    gBundleURL = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
    if (gBundleURL)
        gBundleRef = CFBundleCreate(nullptr, gBundleURL);
    // The chain stops at the first failure, which can leave some slots filled; unload_driver
    // clears those again.
    bool bound = gBundleRef && CFBundleLoadExecutable(gBundleRef) &&
                 Bind(CFSTR("OpenUSBScannerDriver"), mPfnOpenUSBScannerDriver) &&
                 Bind(CFSTR("CloseUSBScannerDriver"), mPfnCloseUSBScannerDriver) &&
                 Bind(CFSTR("SendCommand"), mPfnSendCommand) &&
                 Bind(CFSTR("SendRead"), mPfnSendRead) &&
                 Bind(CFSTR("SendWrite"), mPfnSendWrite);
    if (!bound) {
        unload_driver();
        return 0;
    }
    Bind(CFSTR("AbortRead"), mPfnAbortRead);  // not required
    return 1;
}

void unload_driver()
{
    // The pointers go before the code they point into is unloaded, so no wrapper can jump into it
    // afterwards.
    ClearEntryPoints();
    if (gBundleRef) {
        CFBundleUnloadExecutable(gBundleRef);
        CFRelease(gBundleRef);
        gBundleRef = nullptr;
    }
    if (gBundleURL) {
        CFRelease(gBundleURL);
        gBundleURL = nullptr;
    }
}

SScannerHandle OpenUSBScannerDriver(SScannerUSBDesc* descP)
{
    return mPfnOpenUSBScannerDriver ? mPfnOpenUSBScannerDriver(descP, 0) : nullptr;
}

void CloseUSBScannerDriver(SScannerContext* context)
{
    if (mPfnCloseUSBScannerDriver && context)
        mPfnCloseUSBScannerDriver(context);
}

ErrStat SendCommand(SScannerContext* context, CommandBlock* command)
{
    return mPfnSendCommand && context ? mPfnSendCommand(context, command) : kNoTransportStatus;
}

ErrStat SendRead(SScannerContext* context, UInt8* buffer, UInt32* ioCount)
{
    if (mPfnSendRead && context)
        return mPfnSendRead(context, buffer, ioCount);
    // Callers pass in the size they want, so it is zeroed here to keep it from being taken for
    // bytes received.
    if (ioCount)
        *ioCount = 0;
    return kNoTransportStatus;
}

ErrStat SendWrite(SScannerContext* context, UInt8* buffer, UInt32 count)
{
    return mPfnSendWrite && context ? mPfnSendWrite(context, buffer, count) : kNoTransportStatus;
}

void AbortRead(SScannerContext* context)
{
    if (mPfnAbortRead && context)
        mPfnAbortRead(context);
}

int USBIF_FindScanner(const char* path)
{
    // Static storage keeps the address given to the transport valid after the return; each call
    // fills in the ids afresh.
    static SScannerUSBDesc sScannerDesc;
    sScannerDesc = SScannerUSBDesc{0, 0, 0, 0, ScannerVendorID(), ScannerProductID()};
    if (load_driver(path)) {
        gScannerHandle = OpenUSBScannerDriver(&sScannerDesc);
        if (gScannerHandle)
            return 1;
    }
    USBIF_CloseScanner();
    return 0;
}

void USBIF_CloseScanner()
{
    if (gScannerHandle) {
        CloseUSBScannerDriver(gScannerHandle);
        gScannerHandle = nullptr;
    }
    // Back to unknown: _UsbControl then confirms its writes until the connection type is next read
    // as USB 1.1.
    USB_Version = 0;
    unload_driver();
}
