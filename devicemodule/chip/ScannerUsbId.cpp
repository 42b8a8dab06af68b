/*
 * Reads the preferences afresh on each call, so a changed setting can take effect at the next
 * lookup; a missing or unusable value yields the constant.
 */
#include "devicemodule/chip/ScannerUsbId.h"

#include "platform/cf/CFPreferences.h"

const char* const kScannerPreferencesID = "com.velmora.Drevant";

namespace {

UInt16 Setting(CFStringRef key, UInt16 fallback)
{
    CFStringRef app = CFStringCreateWithCString(nullptr, kScannerPreferencesID, kCFStringEncodingUTF8);
    if (!app)
        return fallback;
    Boolean valid = false;
    CFIndex value = CFPreferencesGetAppIntegerValue(key, app, &valid);
    CFRelease(app);
    // The range is checked before narrowing, since 65536 cast to UInt16 would become 0.
    return valid && value > 0 && value <= 0xFFFF ? UInt16(value) : fallback;
}

}  // namespace

UInt16 ScannerVendorID()
{
    return Setting(CFSTR("idVendor"), kScannerVendorID);
}

UInt16 ScannerProductID()
{
    return Setting(CFSTR("idProduct"), kScannerProductID);
}
