// File Manager records. FSSpec keeps the Mac layout exactly: it is copied whole into capability
// buffers and settings files.
#pragma once

#include "platform/core/MacTypes.h"

using FSVolumeRefNum = SInt16;

#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;  // volume reference number
    SInt32 parID;    // directory id of the parent folder
    Str63 name;      // Pascal string: the leaf name
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70);
static_assert(offsetof(FSSpec, vRefNum) == 0);
static_assert(offsetof(FSSpec, parID) == 2);
static_assert(offsetof(FSSpec, name) == 6);

using FSSpecPtr = FSSpec*;

// An opaque reference to an existing file or folder.
struct FSRef {
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);
