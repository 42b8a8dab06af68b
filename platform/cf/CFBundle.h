// CFBundle: a folder with Contents/Info.plist, its executable Contents/MacOS/<CFBundleExecutable>
// (a shared object, loaded with dlopen) and Contents/Resources/. Bundles are unique per folder:
// creating one for a folder that already has a bundle answers that bundle, retained.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"

using CFBundleRef = struct __CFBundle*;
using CFPlugInRef = struct __CFBundle*;
using CFBundleRefNum = SInt16;

extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleDevelopmentRegionKey;
extern const CFStringRef kCFBundleNameKey;
extern const CFStringRef kCFBundleLocalizationsKey;

CFTypeID CFBundleGetTypeID();
// The program's own bundle: the bundle whose Contents/MacOS holds the running program, else the
// program's folder (with an information dictionary naming the program as its executable).
CFBundleRef CFBundleGetMainBundle();
// A bundle already created or loaded, the main bundle, or a bundle in the local or user
// Frameworks folder, in the TWAIN Data Sources folder, or in the PlugIns folder of one of those.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// Null when the folder does not exist or its Info.plist is damaged.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
// Resources/<subDir>/<name>.<type>, or the same in the development region's .lproj folder.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator);
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);

Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
// Load the executable when needed, then look the symbol up; null when either fails.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

// Opens Contents/Resources/<executable name>.rsrc as a resource file; every call gives a map of
// its own (its own reference number), closed by CFBundleCloseBundleResourceMap. -1 when none.
CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum);
