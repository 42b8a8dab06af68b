// Resource Manager: the chain of open resource files, searched from the current file down to
// the (empty) system file, with resources read from and written to the classic fork format.
// The current file, ResError and SetResLoad are process-wide.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

// Resource attributes (GetResAttrs/SetResAttrs).
enum : SInt16 {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};

// Resource file attributes (GetResFileAttrs/SetResFileAttrs).
enum : SInt16 { mapReadOnly = 128, mapCompact = 64, mapChanged = 32 };

// Reference numbers: -1 is no file, 0 the system file (always there, always empty here).
enum : SInt16 { kResFileNotOpened = -1, kSystemResFile = 0 };

using RsrcChainLocation = SInt16;
enum : RsrcChainLocation {
    kRsrcChainBelowSystemMap = 0,
    kRsrcChainBelowApplicationMap = 1,
    kRsrcChainAboveApplicationMap = 2,
    kRsrcChainAboveAllMaps = 4,
};

using ResID = SInt16;
using ResAttributes = SInt16;
using ResFileRefNum = SInt16;

OSErr ResError();
void SetResLoad(Boolean load);

// Files and the chain.
SInt16 CurResFile();
void UseResFile(SInt16 refNum);
SInt16 OpenResFile(ConstStr255Param fileName);
SInt16 HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission);
SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
SInt16 FSOpenResFile(const FSRef* ref, SInt8 permission);
void CreateResFile(ConstStr255Param fileName);
void HCreateResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
void CloseResFile(SInt16 refNum);
void UpdateResFile(SInt16 refNum);
SInt16 GetResFileAttrs(SInt16 refNum);
void SetResFileAttrs(SInt16 refNum, SInt16 attrs);
OSErr InsertResourceFile(SInt16 refNum, RsrcChainLocation where);
OSErr DetachResourceFile(SInt16 refNum);
OSErr GetTopResourceFile(SInt16* refNum);
OSErr GetNextResourceFile(SInt16 curRefNum, SInt16* nextRefNum);

// Finding resources: the plain calls search the chain from the current file down, the "1"
// calls only the current file.
Handle GetResource(ResType type, ResID id);
Handle Get1Resource(ResType type, ResID id);
Handle GetNamedResource(ResType type, ConstStr255Param name);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
Handle GetIndResource(ResType type, SInt16 index);
Handle Get1IndResource(ResType type, SInt16 index);
SInt16 CountResources(ResType type);
SInt16 Count1Resources(ResType type);
SInt16 CountTypes();
SInt16 Count1Types();
void GetIndType(ResType* type, SInt16 index);
void Get1IndType(ResType* type, SInt16 index);
ResID UniqueID(ResType type);
ResID Unique1ID(ResType type);
void LoadResource(Handle theResource);

// Strings: 'STR#' items by index (an empty string when missing), 'STR ' resources.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
StringHandle GetString(SInt16 stringID);

// Resource handles.
void ReleaseResource(Handle theResource);
void DetachResource(Handle theResource);
SInt16 HomeResFile(Handle theResource);
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name);
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name);
ResAttributes GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, ResAttributes attrs);
SInt32 GetResourceSizeOnDisk(Handle theResource);
SInt32 GetMaxResourceSize(Handle theResource);

// Changing resource files (the current file).
void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name);
void RemoveResource(Handle theResource);
void ChangedResource(Handle theResource);
void WriteResource(Handle theResource);
