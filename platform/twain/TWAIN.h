// TWAIN 1.9 records and constants in the Mac form: host alignment, TW_STR32 and its siblings hold
// length-prefixed (Pascal) strings, TW_HANDLE is a Memory Manager Handle.
//
// 64-bit host: every field that held a pointer in a 32-bit slot on the Mac (TW_MEMREF, TW_HANDLE,
// TW_MEMORY.TheMem, TW_EVENT.pEvent, TW_CALLBACK's procedure and reference constant,
// TW_USERINTERFACE.hParent, TW_SETUPFILEXFER2.FileName) is pointer-sized here. Everything else
// keeps its 32-bit width; the record sizes and offsets below are asserted.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <cstdint>

// ---- Basic types ----
using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_UINTPTR = uintptr_t;
using TW_MEMREF = void*;
using TW_HANDLE = Handle;

// Length-prefixed strings: one length byte, then the characters; one spare byte keeps the
// Windows-era even size.
using TW_STR32 = unsigned char[34];
using TW_STR64 = unsigned char[66];
using TW_STR128 = unsigned char[130];
using TW_STR255 = unsigned char[256];
using TW_STR1024 = unsigned char[1026];

// ---- Records ----
struct TW_FIX32 {
    // The value is Whole + Frac / 65536, with only Whole signed. So -0.25 is Whole -1 and Frac
    // 49152, not Whole 0 with a negative fraction.
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
// Four bytes let a fixed-point number fill the 32-bit item slot of a container exactly.
static_assert(sizeof(TW_FIX32) == 4);

struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};
static_assert(sizeof(TW_FRAME) == 16);

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    // Follows four 16-bit fields, so the record is 8 + 34 = 42 bytes and needs only 2-byte
    // alignment.
    TW_STR32 Info;
};
static_assert(sizeof(TW_VERSION) == 42);

struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    // Sits at 4 + 42 = 46, directly behind Version.
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    // A bit mask of DG_ values: DG_CONTROL | DG_IMAGE gives 3. The fields before it end at byte
    // 50, and two padding bytes bring it to 52.
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    // Ends at 124 + 34 = 158; the 32-bit members round the record up to 160.
    TW_STR32 ProductName;
};
// Sources are separately loaded executables that receive this record by pointer, so both sides
// must agree on each offset. A moved field would make one side read another field's bytes without
// any error.
static_assert(sizeof(TW_IDENTITY) == 160);
static_assert(offsetof(TW_IDENTITY, Version) == 4);
static_assert(offsetof(TW_IDENTITY, ProtocolMajor) == 46);
static_assert(offsetof(TW_IDENTITY, ProtocolMinor) == 48);
static_assert(offsetof(TW_IDENTITY, SupportedGroups) == 52);
static_assert(offsetof(TW_IDENTITY, Manufacturer) == 56);
static_assert(offsetof(TW_IDENTITY, ProductFamily) == 90);
static_assert(offsetof(TW_IDENTITY, ProductName) == 124);
using pTW_IDENTITY = TW_IDENTITY*;

struct TW_STATUS {
    // Holds a TWCC_ value, not a TWRC_ return code; the two enums reuse the same small numbers.
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};
static_assert(sizeof(TW_STATUS) == 4);

struct TW_USERINTERFACE {
    // TW_BOOL is 16 bits wide, not a C++ bool. The two flags take 4 bytes, and 4 bytes of padding
    // follow to align the pointer.
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent; // pointer-sized (a 32-bit slot on the Mac)
};
static_assert(offsetof(TW_USERINTERFACE, ModalUI) == 2);
static_assert(offsetof(TW_USERINTERFACE, hParent) == 8);
static_assert(sizeof(TW_USERINTERFACE) == 16);

struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    // Both names share the same 4 bytes, so writing Reserved overwrites EOJ.
    union {
        TW_UINT32 EOJ;
        TW_UINT32 Reserved;
    };
};
static_assert(sizeof(TW_PENDINGXFERS) == 8);
static_assert(offsetof(TW_PENDINGXFERS, EOJ) == 4);

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};
static_assert(sizeof(TW_SETUPMEMXFER) == 12);

struct TW_MEMORY {
    // TWMF_ bits, one for the owner and one for the kind of memory: TWMF_APPOWNS | TWMF_POINTER is
    // 0x9. Test single bits instead of comparing the whole value.
    TW_UINT32 Flags;
    // Stays 32 bits wide beside a 64-bit pointer, so one block cannot describe 4 GiB or more.
    TW_UINT32 Length;
    TW_MEMREF TheMem; // pointer-sized; a Handle when Flags has TWMF_HANDLE
};
static_assert(offsetof(TW_MEMORY, TheMem) == 8);
static_assert(sizeof(TW_MEMORY) == 16);

struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    // Step from row to row by this value, not by a width computed from Columns, because rows may
    // carry padding.
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    // The fields before it end at 4 + 6 * 4 = 28; the pointer inside TW_MEMORY needs 8-byte
    // alignment, which moves this to 32.
    TW_MEMORY Memory;
};
static_assert(offsetof(TW_IMAGEMEMXFER, BytesPerRow) == 4);
static_assert(offsetof(TW_IMAGEMEMXFER, Rows) == 12);
static_assert(offsetof(TW_IMAGEMEMXFER, BytesWritten) == 24);
static_assert(offsetof(TW_IMAGEMEMXFER, Memory) == 32);
static_assert(sizeof(TW_IMAGEMEMXFER) == 48);

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    // Signed, since TWAIN lets a source answer -1 for a size it does not know beforehand. Check
    // the sign before computing a buffer size.
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // Room for eight samples, so SamplesPerPixel must be at most 8 before it is used as a loop
    // bound here. For 8-bit RGB, SamplesPerPixel is 3, the first three entries are 8 and
    // BitsPerPixel is 24.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
static_assert(offsetof(TW_IMAGEINFO, ImageWidth) == 8);
static_assert(offsetof(TW_IMAGEINFO, SamplesPerPixel) == 16);
static_assert(offsetof(TW_IMAGEINFO, BitsPerSample) == 18);
static_assert(offsetof(TW_IMAGEINFO, BitsPerPixel) == 34);
static_assert(offsetof(TW_IMAGEINFO, PixelType) == 38);
static_assert(offsetof(TW_IMAGEINFO, Compression) == 40);
// The fields end at 42; 4-byte alignment rounds the size up to 44.
static_assert(sizeof(TW_IMAGEINFO) == 44);

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};
static_assert(sizeof(TW_IMAGELAYOUT) == 28);

// The Mac file transfer names the file by a full path in FileName and a volume.
struct TW_SETUPFILEXFER {
    // One length byte and up to 255 characters fill the 256 bytes, with no spare byte and no room
    // for a terminating zero.
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};
static_assert(offsetof(TW_SETUPFILEXFER, Format) == 256);
static_assert(sizeof(TW_SETUPFILEXFER) == 260);

// The file as {VRefNum, parID, FileName}: FileName points to a length-prefixed name.
struct TW_SETUPFILEXFER2 {
    // The record carries only the address, so the name's storage must stay valid for as long as
    // the record is used.
    TW_MEMREF FileName; // pointer-sized (a 32-bit slot on the Mac)
    TW_UINT16 FileNameType;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
    // VRefNum ends at 14, so two padding bytes precede this field; the end at 20 is then rounded
    // up to 24 for the pointer's alignment.
    TW_UINT32 parID;
};
static_assert(offsetof(TW_SETUPFILEXFER2, FileNameType) == 8);
static_assert(offsetof(TW_SETUPFILEXFER2, VRefNum) == 12);
static_assert(offsetof(TW_SETUPFILEXFER2, parID) == 16);
static_assert(sizeof(TW_SETUPFILEXFER2) == 24);

struct TW_EVENT {
    TW_MEMREF pEvent; // pointer-sized: the client's EventRecord
    // Answered by the source during MSG_PROCESSEVENT: a message for the application such as
    // MSG_XFERREADY, or MSG_NULL when there is none.
    TW_UINT16 TWMessage;
};
static_assert(offsetof(TW_EVENT, TWMessage) == 8);
static_assert(sizeof(TW_EVENT) == 16);

struct TW_CALLBACK {
    // Typed as a data pointer, so it must be cast to TWAINCALLBACKPROC before a call. The compiler
    // cannot check that the stored function really has that signature.
    TW_MEMREF CallBackProc; // pointer-sized (a 32-bit slot on the Mac)
    TW_UINTPTR RefCon;      // pointer-sized, so a client can keep a pointer there
    TW_UINT16 Message;
};
static_assert(offsetof(TW_CALLBACK, RefCon) == 8);
static_assert(offsetof(TW_CALLBACK, Message) == 16);
static_assert(sizeof(TW_CALLBACK) == 24);

// Capability negotiation: hContainer is a handle holding one of the four containers below.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    // A TWON_ value that tells which struct the handle's memory holds: TWON_RANGE means TW_RANGE.
    // Read it before casting, because the containers put different fields at the same offsets.
    TW_UINT16 ConType;
    TW_HANDLE hContainer; // pointer-sized (a 32-bit slot on the Mac)
};
static_assert(offsetof(TW_CAPABILITY, ConType) == 2);
static_assert(offsetof(TW_CAPABILITY, hContainer) == 8);
static_assert(sizeof(TW_CAPABILITY) == 16);

// Containers: items of at most 4 bytes sit in a 32-bit slot; longer items (frames, strings)
// follow ItemType in place of Item.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    // The slot holds the item's bytes, not always a number: a TW_FIX32 has to be copied in and out
    // as 4 bytes, since converting it as an integer would change its value.
    TW_UINT32 Item;
};
static_assert(offsetof(TW_ONEVALUE, Item) == 4);
static_assert(sizeof(TW_ONEVALUE) == 8);

struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // A zero-based position in ItemList, not an item value, so it must be below NumItems; the same
    // goes for DefaultIndex.
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    // Declared with one byte but runs on for NumItems items, packed at the width ItemType gives.
    // Three TWTY_UINT16 items need 16 + 3 * 2 = 22 bytes, so size the handle from this field's
    // offset and not from sizeof, which counts padding.
    TW_UINT8 ItemList[1];
};
static_assert(offsetof(TW_ENUMERATION, NumItems) == 4);
static_assert(offsetof(TW_ENUMERATION, CurrentIndex) == 8);
static_assert(offsetof(TW_ENUMERATION, DefaultIndex) == 12);
static_assert(offsetof(TW_ENUMERATION, ItemList) == 16);
static_assert(sizeof(TW_ENUMERATION) == 20);

struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // The same open-ended list, but starting at 8, as an array has no current or default index.
    // Five TWTY_UINT16 items take 8 + 5 * 2 = 18 bytes.
    TW_UINT8 ItemList[1];
};
static_assert(offsetof(TW_ARRAY, ItemList) == 8);
static_assert(sizeof(TW_ARRAY) == 12);

struct TW_RANGE {
    TW_UINT16 ItemType;
    // This and the four slots below hold values of ItemType. Decode them before comparing: on a
    // little-endian host the fixed-point 1.0 reads as raw 1 and 0.5 as raw 0x80000000, which would
    // put 0.5 above 1.0.
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};
static_assert(offsetof(TW_RANGE, MinValue) == 4);
static_assert(offsetof(TW_RANGE, CurrentValue) == 20);
static_assert(sizeof(TW_RANGE) == 24);

struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};
struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    // The table has its full 256 entries whatever NumColors says, which gives 4 + 256 * 4 = 1028
    // bytes; NumColors tells how many are in use.
    TW_ELEMENT8 Colors[256];
};
static_assert(sizeof(TW_PALETTE8) == 1028);

// ---- Entry points ----
// The application's and the source's way into the manager, and the source's own entry.
using DSMENTRYPROC = TW_UINT16 (*)(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG,
                                   TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
using DSENTRYPROC = TW_UINT16 (*)(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT,
                                  TW_UINT16 MSG, TW_MEMREF data);
// The application's callback, registered with DAT_CALLBACK / MSG_REGISTER_CALLBACK; the manager
// calls it with origin the source, dest the application, DG_CONTROL, DAT_NULL, the message, and
// the registered reference constant as data.
using TWAINCALLBACKPROC = DSMENTRYPROC;

// ---- Constants ----
enum : TW_UINT16 { TWON_ARRAY = 3, TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWON_RANGE = 6,
                   // Not a container: an application puts it in ConType when asking for a value,
                   // to leave the choice to the source. It must not select a struct to cast to.
                   TWON_DONTCARE16 = 0xFFFF };

enum : TW_UINT16 {
    // The type fixes the item width in a list: 1 byte for the 8-bit types, 2 for the 16-bit ones
    // and TWTY_BOOL, 4 for the 32-bit ones and TWTY_FIX32.
    TWTY_INT8 = 0x0000, TWTY_INT16 = 0x0001, TWTY_INT32 = 0x0002, TWTY_UINT8 = 0x0003,
    TWTY_UINT16 = 0x0004, TWTY_UINT32 = 0x0005, TWTY_BOOL = 0x0006, TWTY_FIX32 = 0x0007,
    // From TWTY_FRAME on, items outgrow the 32-bit slot: a frame takes 16 bytes and a TW_STR32
    // takes 34, length byte and spare byte included.
    TWTY_FRAME = 0x0008, TWTY_STR32 = 0x0009, TWTY_STR64 = 0x000A, TWTY_STR128 = 0x000B,
    TWTY_STR255 = 0x000C, TWTY_STR1024 = 0x000D, TWTY_UNI512 = 0x000E
};

// Data groups.
enum : TW_UINT32 { DG_CONTROL = 0x0001, DG_IMAGE = 0x0002, DG_AUDIO = 0x0004 };

// Data argument types.
enum : TW_UINT16 {
    // A data argument names an operation only together with its group and message. Values from
    // DAT_CUSTOMBASE up are left to each source to define.
    DAT_NULL = 0x0000, DAT_CUSTOMBASE = 0x8000,
    DAT_CAPABILITY = 0x0001, DAT_EVENT = 0x0002, DAT_IDENTITY = 0x0003, DAT_PARENT = 0x0004,
    DAT_PENDINGXFERS = 0x0005, DAT_SETUPMEMXFER = 0x0006, DAT_SETUPFILEXFER = 0x0007,
    DAT_STATUS = 0x0008, DAT_USERINTERFACE = 0x0009, DAT_XFERGROUP = 0x000A,
    DAT_TWUNKIDENTITY = 0x000B, DAT_CUSTOMDSDATA = 0x000C, DAT_DEVICEEVENT = 0x000D,
    DAT_FILESYSTEM = 0x000E, DAT_PASSTHRU = 0x000F, DAT_CALLBACK = 0x0010,
    // The arguments from here on belong with DG_IMAGE, while those above are used with DG_CONTROL.
    DAT_IMAGEINFO = 0x0101, DAT_IMAGELAYOUT = 0x0102, DAT_IMAGEMEMXFER = 0x0103,
    DAT_IMAGENATIVEXFER = 0x0104, DAT_IMAGEFILEXFER = 0x0105, DAT_CIECOLOR = 0x0106,
    DAT_GRAYRESPONSE = 0x0107, DAT_RGBRESPONSE = 0x0108, DAT_JPEGCOMPRESSION = 0x0109,
    DAT_PALETTE8 = 0x010A, DAT_EXTIMAGEINFO = 0x010B, DAT_SETUPFILEXFER2 = 0x0301
};

// Messages.
enum : TW_UINT16 {
    MSG_NULL = 0x0000, MSG_CUSTOMBASE = 0x8000,
    MSG_GET = 0x0001, MSG_GETCURRENT = 0x0002, MSG_GETDEFAULT = 0x0003, MSG_GETFIRST = 0x0004,
    MSG_GETNEXT = 0x0005, MSG_SET = 0x0006, MSG_RESET = 0x0007, MSG_QUERYSUPPORT = 0x0008,
    // These four travel from the source to the application, paired with DAT_NULL; the other
    // messages are mostly requests to the manager or source.
    MSG_XFERREADY = 0x0101, MSG_CLOSEDSREQ = 0x0102, MSG_CLOSEDSOK = 0x0103,
    MSG_DEVICEEVENT = 0x0104,
    MSG_CHECKSTATUS = 0x0201,
    // A session nests: MSG_OPENDSM, MSG_OPENDS, MSG_ENABLEDS, then MSG_DISABLEDS, MSG_CLOSEDS and
    // MSG_CLOSEDSM in reverse order.
    MSG_OPENDSM = 0x0301, MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401, MSG_CLOSEDS = 0x0402, MSG_USERSELECT = 0x0403,
    MSG_DISABLEDS = 0x0501, MSG_ENABLEDS = 0x0502, MSG_ENABLEDSUIONLY = 0x0503,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701, MSG_STOPFEEDER = 0x0702,
    MSG_PASSTHRU = 0x0901, MSG_REGISTER_CALLBACK = 0x0902, MSG_INVOKE_CALLBACK = 0x0903
};

// Return codes.
enum : TW_UINT16 {
    // Nonzero does not mean failure: TWRC_XFERDONE reports a completed transfer and TWRC_ENDOFLIST
    // the normal end of an enumeration. Compare with the code expected instead of testing for
    // zero.
    TWRC_SUCCESS = 0, TWRC_FAILURE = 1, TWRC_CHECKSTATUS = 2, TWRC_CANCEL = 3,
    TWRC_DSEVENT = 4, TWRC_NOTDSEVENT = 5, TWRC_XFERDONE = 6, TWRC_ENDOFLIST = 7,
    TWRC_INFONOTSUPPORTED = 8, TWRC_DATANOTAVAILABLE = 9
};

// Condition codes.
enum : TW_UINT16 {
    // The reason behind a TWRC_FAILURE, fetched with DAT_STATUS / MSG_GET. The manager clears its
    // condition once it is read, so a caller should keep the first answer.
    TWCC_SUCCESS = 0, TWCC_BUMMER = 1, TWCC_LOWMEMORY = 2, TWCC_NODS = 3,
    TWCC_MAXCONNECTIONS = 4, TWCC_OPERATIONERROR = 5, TWCC_BADCAP = 6, TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10, TWCC_SEQERROR = 11, TWCC_BADDEST = 12, TWCC_CAPUNSUPPORTED = 13,
    TWCC_CAPBADOPERATION = 14, TWCC_CAPSEQERROR = 15, TWCC_DENIED = 16, TWCC_FILEEXISTS = 17,
    TWCC_FILENOTFOUND = 18, TWCC_NOTEMPTY = 19, TWCC_PAPERJAM = 20, TWCC_PAPERDOUBLEFEED = 21,
    TWCC_FILEWRITEERROR = 22, TWCC_CHECKDEVICEONLINE = 23
};

// Capabilities.
enum : TW_UINT16 {
    // Ids from here up are a source's own, and two sources may give the same id different
    // meanings.
    CAP_CUSTOMBASE = 0x8000,
    CAP_XFERCOUNT = 0x0001,
    ICAP_COMPRESSION = 0x0100, ICAP_PIXELTYPE = 0x0101, ICAP_UNITS = 0x0102,
    ICAP_XFERMECH = 0x0103,
    CAP_AUTHOR = 0x1000, CAP_CAPTION = 0x1001, CAP_FEEDERENABLED = 0x1002,
    CAP_FEEDERLOADED = 0x1003, CAP_TIMEDATE = 0x1004, CAP_SUPPORTEDCAPS = 0x1005,
    CAP_EXTENDEDCAPS = 0x1006, CAP_AUTOFEED = 0x1007, CAP_CLEARPAGE = 0x1008,
    CAP_FEEDPAGE = 0x1009, CAP_REWINDPAGE = 0x100A, CAP_INDICATORS = 0x100B,
    CAP_SUPPORTEDCAPSEXT = 0x100C, CAP_PAPERDETECTABLE = 0x100D, CAP_UICONTROLLABLE = 0x100E,
    CAP_DEVICEONLINE = 0x100F, CAP_AUTOSCAN = 0x1010, CAP_THUMBNAILSENABLED = 0x1011,
    CAP_DUPLEX = 0x1012, CAP_DUPLEXENABLED = 0x1013, CAP_ENABLEDSUIONLY = 0x1014,
    CAP_CUSTOMDSDATA = 0x1015, CAP_ENDORSER = 0x1016, CAP_JOBCONTROL = 0x1017,
    CAP_ALARMS = 0x1018, CAP_ALARMVOLUME = 0x1019, CAP_AUTOMATICCAPTURE = 0x101A,
    CAP_TIMEBEFOREFIRSTCAPTURE = 0x101B, CAP_TIMEBETWEENCAPTURES = 0x101C,
    CAP_CLEARBUFFERS = 0x101D, CAP_MAXBATCHBUFFERS = 0x101E, CAP_DEVICETIMEDATE = 0x101F,
    CAP_POWERSUPPLY = 0x1020, CAP_CAMERAPREVIEWUI = 0x1021, CAP_DEVICEEVENT = 0x1022,
    // The ids have gaps, here 0x1023 and 0x1025, so they cannot be walked as a continuous range.
    CAP_SERIALNUMBER = 0x1024, CAP_PRINTER = 0x1026, CAP_PRINTERENABLED = 0x1027,
    CAP_PRINTERINDEX = 0x1028, CAP_PRINTERMODE = 0x1029, CAP_PRINTERSTRING = 0x102A,
    CAP_PRINTERSUFFIX = 0x102B, CAP_LANGUAGE = 0x102C, CAP_FEEDERALIGNMENT = 0x102D,
    CAP_FEEDERORDER = 0x102E, CAP_REACQUIREALLOWED = 0x1030, CAP_BATTERYMINUTES = 0x1032,
    CAP_BATTERYPERCENTAGE = 0x1033,
    ICAP_AUTOBRIGHT = 0x1100, ICAP_BRIGHTNESS = 0x1101, ICAP_CONTRAST = 0x1103,
    ICAP_CUSTHALFTONE = 0x1104, ICAP_EXPOSURETIME = 0x1105, ICAP_FILTER = 0x1106,
    ICAP_FLASHUSED = 0x1107, ICAP_GAMMA = 0x1108, ICAP_HALFTONES = 0x1109,
    ICAP_HIGHLIGHT = 0x110A, ICAP_IMAGEFILEFORMAT = 0x110C, ICAP_LAMPSTATE = 0x110D,
    ICAP_LIGHTSOURCE = 0x110E, ICAP_ORIENTATION = 0x1110, ICAP_PHYSICALWIDTH = 0x1111,
    ICAP_PHYSICALHEIGHT = 0x1112, ICAP_SHADOW = 0x1113, ICAP_FRAMES = 0x1114,
    ICAP_XNATIVERESOLUTION = 0x1116, ICAP_YNATIVERESOLUTION = 0x1117,
    ICAP_XRESOLUTION = 0x1118, ICAP_YRESOLUTION = 0x1119, ICAP_MAXFRAMES = 0x111A,
    ICAP_TILES = 0x111B, ICAP_BITORDER = 0x111C, ICAP_CCITTKFACTOR = 0x111D,
    ICAP_LIGHTPATH = 0x111E, ICAP_PIXELFLAVOR = 0x111F, ICAP_PLANARCHUNKY = 0x1120,
    ICAP_ROTATION = 0x1121, ICAP_SUPPORTEDSIZES = 0x1122, ICAP_THRESHOLD = 0x1123,
    ICAP_XSCALING = 0x1124, ICAP_YSCALING = 0x1125, ICAP_BITORDERCODES = 0x1126,
    ICAP_PIXELFLAVORCODES = 0x1127, ICAP_JPEGPIXELTYPE = 0x1128, ICAP_TIMEFILL = 0x112A,
    ICAP_BITDEPTH = 0x112B, ICAP_BITDEPTHREDUCTION = 0x112C, ICAP_UNDEFINEDIMAGESIZE = 0x112D,
    ICAP_IMAGEDATASET = 0x112E, ICAP_EXTIMAGEINFO = 0x112F, ICAP_MINIMUMHEIGHT = 0x1130,
    ICAP_MINIMUMWIDTH = 0x1131
};

enum : TW_UINT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2, TWPT_PALETTE = 3, TWPT_CMY = 4,
                   TWPT_CMYK = 5, TWPT_YUV = 6, TWPT_YUVK = 7, TWPT_CIEXYZ = 8 };
// The mechanism decides which setup record applies: TWSX_FILE goes with TW_SETUPFILEXFER,
// TWSX_FILE2 with TW_SETUPFILEXFER2, and TWSX_MEMORY with TW_SETUPMEMXFER and TW_IMAGEMEMXFER.
enum : TW_UINT16 { TWSX_NATIVE = 0, TWSX_FILE = 1, TWSX_MEMORY = 2, TWSX_FILE2 = 3 };
enum : TW_UINT16 { TWFF_TIFF = 0, TWFF_PICT = 1, TWFF_BMP = 2, TWFF_XBM = 3, TWFF_JFIF = 4,
                   TWFF_FPX = 5, TWFF_TIFFMULTI = 6, TWFF_PNG = 7, TWFF_SPIFF = 8, TWFF_EXIF = 9 };
// Frames and resolutions are expressed in the current unit, so their numbers mean nothing without
// it: a width of 8.5 inches is 612 points.
enum : TW_UINT16 { TWUN_INCHES = 0, TWUN_CENTIMETERS = 1, TWUN_PICAS = 2, TWUN_POINTS = 3,
                   TWUN_TWIPS = 4, TWUN_PIXELS = 5 };
enum : TW_UINT16 { TWLP_REFLECTIVE = 0, TWLP_TRANSMISSIVE = 1 };
// Says what a zero pixel means: black for chocolate, white for vanilla. Mixing them up yields a
// negative image.
enum : TW_UINT16 { TWPF_CHOCOLATE = 0, TWPF_VANILLA = 1 };
// Chunky keeps the samples of a pixel together (RGBRGB); planar stores one whole colour plane
// after another.
enum : TW_UINT16 { TWPC_CHUNKY = 0, TWPC_PLANAR = 1 };
enum : TW_UINT16 { TWBO_LSBFIRST = 0, TWBO_MSBFIRST = 1 };
enum : TW_UINT16 { TWCP_NONE = 0 };
enum : TW_UINT16 { TWOR_ROT0 = 0, TWOR_ROT90 = 1, TWOR_ROT180 = 2, TWOR_ROT270 = 3 };
// The numbering skips 8 and jumps from 16 to 53, so it cannot serve as an array index without a
// bounds check.
enum : TW_UINT16 { TWSS_NONE = 0, TWSS_A4LETTER = 1, TWSS_B5LETTER = 2, TWSS_USLETTER = 3,
                   TWSS_USLEGAL = 4, TWSS_A5 = 5, TWSS_B4 = 6, TWSS_B6 = 7, TWSS_USLEDGER = 9,
                   TWSS_USEXECUTIVE = 10, TWSS_A3 = 11, TWSS_B3 = 12, TWSS_A6 = 13,
                   TWSS_C4 = 14, TWSS_C5 = 15, TWSS_C6 = 16, TWSS_BUSINESSCARD = 53 };
// Single bits for TW_MEMORY.Flags, 32 bits wide like that field, so that they can be combined with
// |.
enum : TW_UINT32 { TWMF_APPOWNS = 0x1, TWMF_DSMOWNS = 0x2, TWMF_DSOWNS = 0x4,
                   TWMF_POINTER = 0x8, TWMF_HANDLE = 0x10 };
// TWLG_DAN is 0, so a zero-filled TW_VERSION claims Danish; set Language explicitly.
enum : TW_UINT16 { TWLG_USERLOCALE = 0xFFFF, TWLG_DAN = 0, TWLG_DUT = 1, TWLG_ENG = 2,
                   TWLG_FCF = 3, TWLG_FIN = 4, TWLG_FRN = 5, TWLG_GER = 6, TWLG_ICE = 7,
                   TWLG_ITN = 8, TWLG_NOR = 9, TWLG_POR = 10, TWLG_SPA = 11, TWLG_SWE = 12,
                   TWLG_USA = 13, TWLG_JAPANESE = 68 };
enum : TW_UINT16 { TWCY_USA = 1, TWCY_FRANCE = 33, TWCY_GERMANY = 49, TWCY_JAPAN = 81 };

constexpr TW_UINT16 TWON_PROTOCOLMAJOR = 1;
constexpr TW_UINT16 TWON_PROTOCOLMINOR = 9;

// ---- Small helpers every party needs ----

// TW_FIX32 from and to a double, rounding to the nearest 1/65536.
inline TW_FIX32 FloatToFix32(double value)
{
    // The cast cuts toward zero, so half a unit is added away from zero first: 0.1 gives 6553.6 +
    // 0.5 and becomes 6554. The value must lie from -32768 to just under 32768, as converting a
    // double that does not fit int32_t is undefined.
    const int32_t fixed = int32_t(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    // The shift rounds down, and the low half is the positive rest: -1.5 is -98304, which splits
    // into Whole -2 and Frac 32768.
    return TW_FIX32{TW_INT16(fixed >> 16), TW_UINT16(fixed & 0xFFFF)};
}
inline double Fix32ToFloat(TW_FIX32 value)
{
    // Frac is added even when Whole is negative: -2 + 32768 / 65536 gives -1.5 again. A double
    // holds each such value exactly, so only the other direction rounds.
    return double(value.Whole) + double(value.Frac) / 65536.0;
}
