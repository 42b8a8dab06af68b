// QuickDraw records, constants and result codes. Records here live in memory only; pictures and
// regions that cross a file are read and written byte by byte (see PictFormat.h).
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"

// Result codes QDError answers.
enum : OSErr {
    updPixMemErr = -125,            // offscreen pixels could not be (re)allocated
    noMemForPictPlaybackErr = -145,
    rgnOverflowErr = -147,          // a region grew past what a region can hold
    pixmapTooDeepErr = -148,
    cMatchErr = -150,
    cTempMemErr = -151,
    cNoMemErr = -152,
    cRangeErr = -153,
    cProtectErr = -154,
    cDevErr = -155,
    cResErr = -156,
    cDepthErr = -157,               // a depth NewGWorld does not offer
    rgnTooBigErr = -500,
    pictureDataErr = -11005,        // a picture whose data is damaged or truncated
    badRgnDataErr = -11006          // a region handle whose data is damaged
};

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

struct Pattern {
    UInt8 pat[8];
};
using PatPtr = Pattern*;
using ConstPatternParam = const Pattern*;

using Style = UInt8;
using StyleParameter = SInt16;
enum : Style {
    normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 0x10,
    condense = 0x20, extend = 0x40
};

// Transfer modes.
enum : SInt16 {
    srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
    notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
    patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
    notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
    blend = 32, addPin = 33, addOver = 34, subPin = 35, transparent = 36,
    addMax = 37, subOver = 38, adMin = 39, grayishTextOr = 49, hilite = 50,
    hilitetransfermode = 50, ditherCopy = 64
};

// Classic colours for ForeColor/BackColor.
enum : SInt32 {
    whiteColor = 30, blackColor = 33, yellowColor = 69, magentaColor = 137,
    redColor = 205, cyanColor = 273, greenColor = 341, blueColor = 409
};

// Fonts by number; names map onto DejaVu faces (QDText.h).
enum : SInt16 {
    systemFont = 0, applFont = 1, kFontIDNewYork = 2, kFontIDGeneva = 3, kFontIDMonaco = 4,
    kFontIDTimes = 20, kFontIDHelvetica = 21, kFontIDCourier = 22, kFontIDSymbol = 23
};

struct BitMap {
    Ptr baseAddr;
    SInt16 rowBytes;  // high bit clear for a BitMap
    Rect bounds;
};
using BitMapPtr = BitMap*;

struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};

struct ColorTable {
    SInt32 ctSeed;
    SInt16 ctFlags;   // 0x8000: a device table (entries in index order)
    SInt16 ctSize;    // entries - 1
    ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = CTabPtr*;

// Row-byte flag bits: the top bit marks a PixMap, the next one is reserved; the low 14 bits
// are the row length.
enum : UInt16 { kPixMapFlag = 0x8000, kRowBytesFlags = 0xC000, kRowBytesMask = 0x3FFF };

struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
    SInt16 pmVersion;
    SInt16 packType;
    SInt32 packSize;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;   // 0 indexed, 16 (RGBDirect) direct
    SInt16 pixelSize;
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
    void* pmExt;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMapPtr*;
enum : SInt16 { RGBDirect = 16 };

struct PenState {
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
};

struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

// Regions: rgnSize (10 for a rectangle), the bounding box, then for other shapes the scan lines
// of inversion points (native byte order, each line y, x..., 0x7FFF; the data ends with 0x7FFF).
// A region longer than 65534 bytes keeps rgnSize 0xFFFF and its length is the handle's.
struct MacRegion {
    UInt16 rgnSize;
    Rect rgnBBox;
};
using RgnPtr = MacRegion*;
using RgnHandle = RgnPtr*;

// Pictures hold PICT data exactly as in a file or resource: the fields are big-endian, so read
// the frame with QDGetPictureBounds.
struct Picture {
    SInt16 picSize;
    Rect picFrame;
};
using PicPtr = Picture*;
using PicHandle = PicPtr*;

struct MacPolygon {
    SInt16 polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
using PolyPtr = MacPolygon*;
using PolyHandle = PolyPtr*;

struct OpenCPicParams {
    Rect srcRect;
    Fixed hRes;
    Fixed vRes;
    SInt16 version;   // -2: extended version 2
    SInt16 reserved1;
    SInt32 reserved2;
};

struct Cursor {
    UInt16 data[16];
    UInt16 mask[16];
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = CursPtr*;

using GrafVerb = SInt16;
enum : GrafVerb { kQDGrafVerbFrame = 0, kQDGrafVerbPaint, kQDGrafVerbErase, kQDGrafVerbInvert,
                  kQDGrafVerbFill };
enum : GrafVerb { frame = 0, paint = 1, erase = 2, invert = 3, fill = 4 };

// Ports are opaque; use the accessors.
struct GrafPort;
using CGrafPort = GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;

struct GDevice;
using GDPtr = GDevice*;
using GDHandle = GDPtr*;

struct GDevice {
    SInt16 gdRefNum;
    SInt16 gdID;
    SInt16 gdType;           // 2: direct device
    Handle gdITable;
    SInt16 gdResPref;
    void* gdSearchProc;
    void* gdCompProc;
    SInt16 gdFlags;
    PixMapHandle gdPMap;
    SInt32 gdRefCon;
    GDHandle gdNextGD;
    Rect gdRect;
    SInt32 gdMode;
    SInt16 gdCCBytes;
    SInt16 gdCCDepth;
    Handle gdCCXData;
    Handle gdCCXMask;
    Handle gdExt;
};
enum : SInt16 { clutType = 0, fixedType = 1, directType = 2 };

// Bottleneck procedures; the UPPs are plain function pointers here.
using QDTextUPP = void (*)(SInt16 byteCount, const void* textBuf, Point numer, Point denom);
using QDLineUPP = void (*)(Point newPt);
using QDRectUPP = void (*)(GrafVerb verb, const Rect* r);
using QDRRectUPP = void (*)(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
using QDOvalUPP = void (*)(GrafVerb verb, const Rect* r);
using QDArcUPP = void (*)(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
using QDPolyUPP = void (*)(GrafVerb verb, PolyHandle poly);
using QDRgnUPP = void (*)(GrafVerb verb, RgnHandle rgn);
using QDBitsUPP = void (*)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                           SInt16 mode, RgnHandle maskRgn);
using QDCommentUPP = void (*)(SInt16 kind, SInt16 dataSize, Handle dataHandle);
using QDTxMeasUPP = SInt16 (*)(SInt16 byteCount, const void* textAddr, Point* numer,
                               Point* denom, FontInfo* info);
using QDGetPicUPP = void (*)(void* dataPtr, SInt16 byteCount);
using QDPutPicUPP = void (*)(const void* dataPtr, SInt16 byteCount);
using QDOpcodeUPP = void (*)(const Rect* fromRect, const Rect* toRect, UInt16 opcode,
                             SInt16 version);
using QDStdGlyphsUPP = void*;

struct CQDProcs {
    QDTextUPP textProc;
    QDLineUPP lineProc;
    QDRectUPP rectProc;
    QDRRectUPP rRectProc;
    QDOvalUPP ovalProc;
    QDArcUPP arcProc;
    QDPolyUPP polyProc;
    QDRgnUPP rgnProc;
    QDBitsUPP bitsProc;
    QDCommentUPP commentProc;
    QDTxMeasUPP txMeasProc;
    QDGetPicUPP getPicProc;
    QDPutPicUPP putPicProc;
    QDOpcodeUPP opcodeProc;
    void* newProc1;
    QDStdGlyphsUPP glyphsProc;
    void* printerStatusProc;
    void* newProc4;
    void* newProc5;
    void* newProc6;
};
using QDProcs = CQDProcs;
using CQDProcsPtr = CQDProcs*;
