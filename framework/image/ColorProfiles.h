// Colour profiles as the driver stores them, and the colour world of a scan. A choice of
// profile is kept as an SCMMProfInfo (file name, description and header) rather than a path,
// and found again at scan time among the installed profiles: the exact profile first, else one
// with the same file name.
#pragma once

#include "platform/colorsync/ColorSync.h"

#include <cstddef>

struct SCMMProfInfo {
    Str255 fileName;     // at most 63 characters: a file of the ColorSync profiles folder
    Str255 description;  // in the system script
    UInt8 header[128];   // CMAppleProfileHeader, host order
};
static_assert(sizeof(SCMMProfInfo) == 640);
static_assert(offsetof(SCMMProfInfo, description) == 256 && offsetof(SCMMProfInfo, header) == 512);

// Results of the profile routines besides the ColorSync errors.
enum : SInt16 {
    kProfileFolderOrFileMissing = 1281,
    kProfileNotOpened = 1282,
    kColorWorldNotMade = 1283,
};

// Fills description and header (and with system the file name) from the system profile, or
// from the file named in info in the system domain's profiles folder. The name must be a plain
// file name (bdNamErr otherwise: a stored record cannot point elsewhere).
SInt16 GetProfileNameAndHeader(SCMMProfInfo* info, UInt8 system);
// The record of an open profile: where it lies (its file name; empty for a profile that is no
// file), its description and its header.
SInt16 DescribeProfile(CMProfileRef prof, SCMMProfInfo* info);
bool EqualFileNameOnly(const SCMMProfInfo* a, const SCMMProfInfo* b);
// Same description and byte-equal headers.
bool EqualProfile(const SCMMProfInfo* a, const SCMMProfInfo* b);
// The search filter: 0 keeps version 2 profiles of class 'scnr' (input non-zero), or of class
// 'mntr' or 'prtr' with RGB data; 1 drops the others.
Boolean CMMSearchFilterProc(CMProfileRef prof, void* input);
// The installed profile the record describes (the system profile for null), or null; the
// caller closes it.
CMProfileRef GetProfileReference(const SCMMProfInfo* info, UInt8 input);

// The colour world from the source (input) to the destination (output) profile: 0, or 1283
// with a null world.
SInt16 cmm_Open(const SCMMProfInfo* source, const SCMMProfInfo* destination, OpaqueCMWorldRef** world);
SInt16 cmm_Close(OpaqueCMWorldRef* world);
// The default scanner profile for the light path (item 5, 7 or 9 of the driver's file names)
// and the system profile: 0, 1281 folder or file missing, 1282 a profile that does not open.
SInt16 cmm_GetProfiles(CMProfileRef* source, CMProfileRef* destination);
