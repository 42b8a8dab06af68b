// File Manager records and calls. FSSpec keeps the Mac layout exactly: it is copied whole into
// capability buffers and settings files. The parameter-block records below only live in memory,
// so they keep the Mac field order (for the unions) but the host's alignment.
#pragma once

#include "platform/core/IntlResources.h"  // script codes
#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"

using FSVolumeRefNum = SInt16;
using FSIORefNum = SInt16;

#pragma pack(push, 2)
// Two-byte packing puts parID at offset 2, straight after vRefNum, and name at 6, which gives 2 +
// 4 + 64 = 70 bytes. Natural alignment would move parID to 4 and grow the record to 72, so bytes
// stored in one layout would be misread in the other.
struct FSSpec {
    SInt16 vRefNum;  // volume reference number
    SInt32 parID;    // directory id of the parent folder
    // Byte 0 holds the length and up to 63 characters follow, which makes 64 bytes; no terminator
    // marks the end.
    Str63 name;      // Pascal string: the leaf name
};
#pragma pack(pop)
// A change of packing or field types stops the build here instead of showing up later as misread
// stored records.
static_assert(sizeof(FSSpec) == 70);
static_assert(offsetof(FSSpec, vRefNum) == 0);
static_assert(offsetof(FSSpec, parID) == 2);
static_assert(offsetof(FSSpec, name) == 6);

using FSSpecPtr = FSSpec*;

// An opaque reference to an existing file or folder.
struct FSRef {
    // As a plain byte array it has alignment 1, so a structured value kept inside should be copied
    // in and out, not overlaid, and must fit in 80 bytes.
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);
using FSRefPtr = FSRef*;

// The text has no terminator; length alone says where it ends. A character outside the Basic
// Multilingual Plane takes two of the 255 units. The size is 2 + 255 * 2 = 512 bytes, with no
// padding.
struct HFSUniStr255 {
    UInt16 length;  // in UTF-16 units
    UniChar unicode[255];
};
static_assert(sizeof(HFSUniStr255) == 512);

// Well-known directory ids of every volume.
enum : SInt32 { fsRtParID = 1, fsRtDirID = 2 };

// Open permissions.
enum : SInt8 {
    // Asks for as much as can be had: OpenFork starts out wanting to write and falls back to
    // reading when the fork already has a writer or the file is not writable.
    fsCurPerm = 0,
    fsRdPerm = 1,
    // OpenFork treats this like fsRdWrPerm: whatever is not fsRdPerm starts out wanting to write,
    // and the file is then opened for both directions.
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    // Writers can share a fork only when each of them asked with this value. It is also the upper
    // bound of OpenFork's range check, so a larger permission added here would be answered with
    // paramErr.
    fsRdWrShPerm = 4,
};

// Position modes (the low two bits; the cache hints above them are accepted and ignored).
enum : UInt16 {
    // The offset passed along is ignored in this mode; the mark alone decides.
    fsAtMark = 0,
    fsFromStart = 1,
    // The offset is added to the logical size, so it is normally zero or negative: size 100 and
    // offset -10 name position 90.
    fsFromLEOF = 2,
    fsFromMark = 3,
    // Each hint comes as a bit number and as a mask: 1 << 4 is 0x0010 and 1 << 5 is 0x0020. Only
    // the masks can be combined with a mode.
    pleaseCacheBit = 4,
    pleaseCacheMask = 0x0010,
    noCacheBit = 5,
    noCacheMask = 0x0020,
};

// Finder flags (FInfo.fdFlags).
enum : UInt16 {
    kIsOnDesk = 0x0001,
    // A three-bit field, not a flag: mask it and shift right by one to get a value from 0 to 7.
    kColor = 0x000E,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// Attribute bits of ioFlAttrib.
enum : SInt8 {
    kioFlAttribLockedMask = 0x01,
    kioFlAttribResOpenMask = 0x04,
    kioFlAttribDataOpenMask = 0x08,
    kioFlAttribDirMask = 0x10,
    // The same bit as kioFlAttribDirMask under a second name. FSpGetDirectoryID tests this one and
    // GetDirItems the other, so the two must stay equal.
    ioDirMask = 0x10,
    // As a signed byte this is -128. ioFlAttrib is signed as well, so a masked result has to be
    // compared with != 0; a test for > 0 would miss the bit.
    kioFlAttribFileOpenMask = SInt8(0x80),
};

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};
struct FXInfo {
    SInt16 fdIconID;
    SInt16 fdReserved[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    SInt16 fdComment;
    SInt32 fdPutAway;
};
struct DInfo {
    Rect frRect;
    UInt16 frFlags;
    Point frLocation;
    SInt16 frView;
};
struct DXInfo {
    Point frScroll;
    SInt32 frOpenChain;
    SInt8 frScript;
    SInt8 frXFlags;
    SInt16 frComment;
    SInt32 frPutAway;
};
// Files and folders use the same 16-byte slots, as in FSCatalogInfo's finderInfo and
// extFinderInfo. The equal sizes also help ioDirID and ioDrDirID to coincide in the catalog blocks
// below.
static_assert(sizeof(FInfo) == 16 && sizeof(FXInfo) == 16);
static_assert(sizeof(DInfo) == 16 && sizeof(DXInfo) == 16);

// Catalog parameter blocks (PBGetCatInfo). HFileInfo and DirInfo share their first fields.
using IOCompletionUPP = void (*)(void*);

// The shared fields are pasted in as text so that they are direct members of both records and need
// no nested name. ioFDirIndex picks the kind of lookup: 0 goes by name, -1 asks about the folder
// ioDirID itself, and a positive value takes the item with that number in the folder.
#define VELMORA_CAT_HEADER                                                                        \
    void* qLink;                                                                                  \
    SInt16 qType;                                                                                 \
    SInt16 ioTrap;                                                                                \
    Ptr ioCmdAddr;                                                                                \
    IOCompletionUPP ioCompletion;                                                                 \
    OSErr ioResult;                                                                               \
    StringPtr ioNamePtr;                                                                          \
    SInt16 ioVRefNum;                                                                             \
    SInt16 ioFRefNum;                                                                             \
    SInt8 ioFVersNum;                                                                             \
    SInt8 filler1;                                                                                \
    SInt16 ioFDirIndex;                                                                           \
    SInt8 ioFlAttrib;                                                                             \
    SInt8 ioACUser;

struct HFileInfo {
    VELMORA_CAT_HEADER
    FInfo ioFlFndrInfo;
    // Input and output at once: the folder to look in goes in, and for a folder its own id comes
    // back in the same storage. A loop over a folder must therefore set it again before each call,
    // or it would continue inside the last folder found.
    SInt32 ioDirID;
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
    UInt32 ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    // The folder that holds the file, which FSpGetDirectoryID answers when its spec names a file.
    SInt32 ioFlParID;
    SInt32 ioFlClpSiz;
};
struct DirInfo {
    VELMORA_CAT_HEADER
    DInfo ioDrUsrWds;
    SInt32 ioDrDirID;
    UInt16 ioDrNmFls;
    SInt16 filler3[9];
    UInt32 ioDrCrDat;
    UInt32 ioDrMdDat;
    UInt32 ioDrBkDat;
    DXInfo ioDrFndrInfo;
    SInt32 ioDrParID;
};
#undef VELMORA_CAT_HEADER
// Test ioFlAttrib first, then read the member that fits. Past the directory id the two layouts
// drift apart under host alignment: the creation date lies 28 bytes after ioDirID in HFileInfo,
// but 24 bytes after ioDrDirID in DirInfo.
union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
using CInfoPBPtr = CInfoPBRec*;
// Callers set the id and test the attributes through either member before they know whether the
// item is a file or a folder, so these two offsets have to agree.
static_assert(offsetof(HFileInfo, ioDirID) == offsetof(DirInfo, ioDrDirID));
static_assert(offsetof(HFileInfo, ioFlAttrib) == offsetof(DirInfo, ioFlAttrib));

// FSRef catalog information.
using FSCatalogInfoBitmap = UInt32;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoUserAccess = 0x00080000,
    // The five date bits together: 0x20 + 0x40 + 0x80 + 0x100 + 0x200 = 0x3E0.
    kFSCatInfoAllDates = 0x000003E0,
    // Bits 0 to 17, which leaves out kFSCatInfoUserAccess (bit 19); that one has to be asked for
    // by name.
    kFSCatInfoGettableInfo = 0x0003FFFF,
    // Text encoding, node flags, the five dates, permissions and both Finder records. Ids, sizes
    // and valence are not among them.
    kFSCatInfoSettableInfo = 0x00001FE3,
};
// nodeFlags
enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeResOpenMask = 0x0004,
    kFSNodeDataOpenMask = 0x0008,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeForkOpenMask = 0x0080,
};

#pragma pack(push, 2)
// The seconds form a 48-bit number, highSeconds * 2^32 + lowSeconds. Packing keeps lowSeconds at
// offset 2 and the record at 8 bytes; natural alignment would make it 12.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;  // seconds since 1 January 1904, UTC
    UInt16 fraction;    // 1/65536 seconds
};
#pragma pack(pop)
static_assert(sizeof(UTCDateTime) == 8);

// A field means something only when its bit was in the whichInfo passed with the record; the
// others should not be relied on.
struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4];  // owner, group, the mode word (type and mode bits), special device
    UInt8 finderInfo[16];   // FInfo or DInfo
    // FXInfo or DXInfo, matching what finderInfo holds. Both are raw bytes, so copy the 16 bytes
    // into the typed record to read its fields.
    UInt8 extFinderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence;
    UInt32 textEncodingHint;
};

// FSSpec calls.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSpDirCreate(const FSSpec* spec, ScriptCode scriptTag, SInt32* createdDirID);
OSErr FSpDelete(const FSSpec* spec);
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);
OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator,
              OSType fileType);
OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, ConstStr255Param directoryName,
                SInt32* createdDirID);

// Access paths of the data and resource forks.
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr HOpen(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission,
            SInt16* refNum);
OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission,
              SInt16* refNum);
OSErr HOpenRF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission,
              SInt16* refNum);
// count goes in as the bytes wanted and comes back as the bytes transferred, so it must be set
// again before each call of a loop.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
OSErr GetFPos(SInt16 refNum, SInt32* filePos);
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);
// A signed 32-bit size or position ends at 2,147,483,647 bytes; larger forks need the SInt64 calls
// of the fork interface.
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
OSErr FSClose(SInt16 refNum);
OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum);

// The fork interface, with 64-bit positions.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
// forkNameLength counts UTF-16 units, not bytes; the length and unicode fields filled by the two
// fork name calls fit these parameters directly.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum);
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSFlushFork(FSIORefNum forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);

// What an access path is (file control block information): ioRefNum in; ioFCBIndx 0 (by
// number). The file's name, volume and parent folder come back, and the fork's length and mark.
struct FCBPBRec {
    // The opening fields match the catalog blocks up to ioVRefNum, but what follows differs, so
    // this record cannot stand in for a CInfoPBRec.
    void* qLink;
    SInt16 qType;
    SInt16 ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    SInt16 ioRefNum;
    SInt16 filler;
    SInt16 ioFCBIndx;
    SInt16 filler1;
    SInt32 ioFCBFlNm;
    SInt16 ioFCBFlags;  // bit 1 (0x0002): the resource fork
    UInt16 ioFCBStBlk;
    SInt32 ioFCBEOF;
    SInt32 ioFCBPLen;
    SInt32 ioFCBCrPs;
    SInt16 ioFCBVRefNum;
    SInt32 ioFCBClpSiz;
    SInt32 ioFCBParID;
};
using FCBPBPtr = FCBPBRec*;
enum : SInt16 { kioFCBResourceMask = 0x0002 };
OSErr PBGetFCBInfoSync(FCBPBPtr paramBlock);

// Catalog information.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);
OSErr PBGetCatInfo(CInfoPBPtr paramBlock, Boolean async);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       FSCatalogInfo* catalogInfo, HFSUniStr255* outName, FSSpec* fsSpec,
                       FSRef* parentRef);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       const FSCatalogInfo* catalogInfo);

// FSRef conversions. Paths are UTF-8 POSIX paths, NUL-terminated.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
// Size the buffer in UTF-8 bytes, not characters: a Mac Roman character takes up to three, so a
// 63-character name can need 189 bytes before the folders and the NUL are counted.
OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
