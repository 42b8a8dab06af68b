// The USB identity of the scanner the device module opens: a setting of the module. The
// default is the Velmora 5710K's; the integer values "idVendor" and "idProduct" of the
// module's preferences (application id "com.velmora.Drevant", user domain before the local
// one) override it. A value outside 1..0xFFFF is ignored.
#pragma once

#include "platform/core/MacTypes.h"

constexpr UInt16 kScannerVendorID = 0x3A5C;
constexpr UInt16 kScannerProductID = 0x5710;
extern const char* const kScannerPreferencesID;

UInt16 ScannerVendorID();
UInt16 ScannerProductID();
