// ColorSync over LittleCMS 2: real ICC profiles opened from files (or handles and paths), their
// headers and descriptions, the installed profiles searched with a filter, the system profile,
// and colour worlds that match bitmaps. Headers come back in host order, as ColorSync gives
// them.
//
// Installed profiles are the files of the ColorSync profiles folders of the system, local and
// user domains, searched in that order, each folder by name. The system profile is
// "sRGB Profile.icc" of the system domain unless CMSetSystemProfile names another.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#include <cstddef>

using CMError = SInt32;

enum : CMError {
    cmProfileError = -170,
    cmMethodError = -171,
    cmProfileNotFound = -176,
    cmElementTagNotFound = -4200,
    cmIndexRangeErr = -4201,
    cmFatalProfileErr = -4203,
    cmInvalidProfile = -4204,
    cmInvalidProfileLocation = -4205,
    cmInvalidSearch = -4206,
    cmInvalidColorSpace = -4209,
    cmInvalidSrcMap = -4210,
    cmInvalidDstMap = -4211,
};

// Header signatures.
enum : OSType {
    cmMagicNumber = 'acsp',
    cmInputClass = 'scnr',
    cmDisplayClass = 'mntr',
    cmOutputClass = 'prtr',
    cmLinkClass = 'link',
    cmAbstractClass = 'abst',
    cmColorSpaceClass = 'spac',
    cmNamedColorClass = 'nmcl',
    cmRGBData = 'RGB ',
    cmGrayData = 'GRAY',
    cmCMYKData = 'CMYK',
    cmXYZData = 'XYZ ',
    cmLabData = 'Lab ',
};

enum : UInt32 { cmCS2ProfileVersion = 0x02000000, cmCS4ProfileVersion = 0x04000000 };

struct CMDateTime {
    UInt16 year, month, dayOfTheMonth, hours, minutes, seconds;
};

struct CMFixedXYZColor {
    Fixed X, Y, Z;
};

// The 128-byte profile header, fields in host order; version 4's profile digest is the first
// 16 reserved bytes.
struct CM2Header {
    UInt32 size;
    OSType CMMType;
    UInt32 profileVersion;
    OSType profileClass;
    OSType dataColorSpace;
    OSType profileConnectionSpace;
    CMDateTime dateTime;
    OSType CS2profileSignature;
    OSType platform;
    UInt32 flags;
    OSType deviceManufacturer;
    UInt32 deviceModel;
    UInt32 deviceAttributes[2];
    UInt32 renderingIntent;
    CMFixedXYZColor white;
    OSType creator;
    char reserved[44];
};

union CMAppleProfileHeader {
    CM2Header cm2;
};
static_assert(sizeof(CM2Header) == 128);
static_assert(offsetof(CM2Header, dateTime) == 24 && offsetof(CM2Header, CS2profileSignature) == 36);
static_assert(offsetof(CM2Header, renderingIntent) == 64 && offsetof(CM2Header, white) == 68);
static_assert(offsetof(CM2Header, creator) == 80 && offsetof(CM2Header, reserved) == 84);

// Where a profile is.
enum : SInt16 {
    cmNoProfileBase = 0,
    cmFileBasedProfile = 1,
    cmHandleBasedProfile = 2,
    cmPathBasedProfile = 5,
};

struct CMFileLocation {
    FSSpec spec;
};
struct CMHandleLocation {
    Handle h;
};
struct CMPathLocation {
    char path[256];
};
union CMProfLoc {
    CMFileLocation fileLoc;
    CMHandleLocation handleLoc;
    CMPathLocation pathLoc;
};
struct CMProfileLocation {
    SInt16 locType;
    CMProfLoc u;
};

struct OpaqueCMProfileRef;
struct OpaqueCMWorldRef;
struct OpaqueCMProfileSearchRef;
using CMProfileRef = OpaqueCMProfileRef*;
using CMWorldRef = OpaqueCMWorldRef*;
using CMProfileSearchRef = OpaqueCMProfileSearchRef*;

// The calls are C functions, as ColorSync's are.
extern "C" {

// Profiles: open (the bytes are read and checked at once), close, header, description in the
// system script (the ASCII form of the description tag), location.
CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* location);
CMError CMCloseProfile(CMProfileRef prof);
CMError CMGetProfileHeader(CMProfileRef prof, CMAppleProfileHeader* header);
CMError CMGetScriptProfileDescription(CMProfileRef prof, Str255 name, ScriptCode* code);
// Fills at most *locationSize bytes of the location (the whole record when it is at least
// sizeof(CMProfileLocation)) and answers the full size through it.
CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* location, UInt32* locationSize);
CMError CMGetSystemProfile(CMProfileRef* prof);
// null: back to the default.
CMError CMSetSystemProfile(const FSSpec* profileFileSpec);

// Searching the installed profiles: the records whose header fields match the search mask's
// fields, and that the filter (when given) does not drop (true drops a profile).
using CMProfileFilterProcPtr = Boolean (*)(CMProfileRef prof, void* refCon);
using CMProfileFilterUPP = CMProfileFilterProcPtr;
inline CMProfileFilterUPP NewCMProfileFilterUPP(CMProfileFilterProcPtr proc) { return proc; }
inline void DisposeCMProfileFilterUPP(CMProfileFilterUPP) {}

enum : UInt32 {
    cmMatchAnyProfile = 0x00000000,
    cmMatchProfileCMMType = 0x00000001,
    cmMatchProfileClass = 0x00000002,
    cmMatchDataColorSpace = 0x00000004,
    cmMatchProfileConnectionSpace = 0x00000008,
    cmMatchManufacturer = 0x00000010,
    cmMatchModel = 0x00000020,
    cmMatchAttributes = 0x00000040,
    cmMatchProfileFlags = 0x00000080,
};

struct CMSearchRecord {
    OSType CMMType;
    OSType profileClass;
    OSType dataColorSpace;
    OSType profileConnectionSpace;
    UInt32 deviceManufacturer;
    UInt32 deviceModel;
    UInt32 deviceAttributes[2];
    UInt32 profileFlags;
    UInt32 searchMask;
    CMProfileFilterUPP filter;
};

CMError CMNewProfileSearch(CMSearchRecord* searchSpec, void* refCon, UInt32* count, CMProfileSearchRef* search);
// Index from 1; the caller closes the profile.
CMError CMSearchGetIndProfile(CMProfileSearchRef search, UInt32 index, CMProfileRef* prof);
void CMDisposeProfileSearch(CMProfileSearchRef search);

// Colour worlds: from the source profile to the destination (the system profile when null),
// in the source header's rendering intent.
CMError NCWNewColorWorld(CMWorldRef* cw, CMProfileRef src, CMProfileRef dst);
void CWDisposeColorWorld(CMWorldRef cw);

// Bitmap spaces: a colour space in the low byte, the packing above it.
enum : UInt32 {
    cmRGBSpace = 0x0001,
    cmGraySpace = 0x000A,
    cmLong8ColorPacking = 0x0800,
    cm24_8ColorPacking = 0x2100,
    cm48_16ColorPacking = 0x2900,
    cmLittleEndianPacking = 0x4000,
    cmRGB24Space = cmRGBSpace | cm24_8ColorPacking,                       // 0x2101
    cmRGB32Space = cmRGBSpace | cmLong8ColorPacking,                      // 0x0801, pad byte first
    cmRGB48Space = cmRGBSpace | cm48_16ColorPacking,                      // 0x2901, big-endian
    cmRGB48LSpace = cmRGBSpace | cm48_16ColorPacking | cmLittleEndianPacking,  // 0x6901
};
using CMBitmapColorSpace = UInt32;

struct CMBitmap {
    char* image;
    SInt32 width;
    SInt32 height;
    SInt32 rowBytes;
    SInt32 pixelSize;
    CMBitmapColorSpace space;
    SInt32 user1;
    SInt32 user2;
};

// Called with the rows still to do; true stops the matching (userCanceledErr).
using CMBitmapCallBackProcPtr = Boolean (*)(SInt32 progress, void* refCon);
using CMBitmapCallBackUPP = CMBitmapCallBackProcPtr;

// Matches the bitmap into matched, or in place when matched is null. Spaces 0x2101, 0x0801,
// 0x2901, 0x6901 with their pixel sizes 24, 32, 48, 48; others cmInvalidColorSpace.
CMError CWMatchBitmap(CMWorldRef cw, CMBitmap* bitmap, CMBitmapCallBackUPP progress, void* refCon,
                      CMBitmap* matched);

} // extern "C"
