// The three ids by which the framework binds the device module as a plug-in, as UUID texts.
// Korvex and Drevant both include this header; the plug-in's Info.plist is generated from it.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/cf/CFUUID.h"

// Factory that MyFactoryFunction serves.
#define kDrevantFactoryIDText "D3EDC1F7-A99C-4A88-B4AC-D182E500F906"
// Plug-in type the factory makes instances of.
#define kDrevantTypeIDText "45748404-564F-4A1F-940C-4B9F1290B9C1"
// Interface asked of the instance through QueryInterface: the 35-slot device interface.
#define kDrevantInterfaceIDText "208258DB-4CEC-441F-9B4E-20EA7109F0F0"

// Where the framework finds the plug-in: inside the data source's plug-ins folder.
#define kDrevantPlugInPath \
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Drevant.plugin"

// A new UUID object from one of the id texts; null when it cannot be made. The caller releases it.
inline CFUUIDRef CreateDrevantUUID(const char* text)
{
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
    if (!string)
        return nullptr;
    CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, string);
    CFRelease(string);
    return uuid;
}
