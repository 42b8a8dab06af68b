// The PICT version 2 byte format: PackBits, pixel-data opcodes (PackBitsRect, PackBitsRgn,
// DirectBitsRect, DirectBitsRgn, BitsRect, BitsRgn) both ways, the picture header, and a whole
// picture from RGBA pixels. No port or drawing state: the resource compiler links this alone.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pict {

using Bytes = std::vector<uint8_t>;

enum : uint16_t {
    opNOP = 0x0000, opClip = 0x0001, opBkPat = 0x0002, opTxFont = 0x0003, opTxFace = 0x0004,
    opTxMode = 0x0005, opSpExtra = 0x0006, opPnSize = 0x0007, opPnMode = 0x0008,
    opPnPat = 0x0009, opFillPat = 0x000A, opOvSize = 0x000B, opOrigin = 0x000C,
    opTxSize = 0x000D, opFgColor = 0x000E, opBkColor = 0x000F, opTxRatio = 0x0010,
    opVersion = 0x0011, opPnLocHFrac = 0x0015, opChExtra = 0x0016, opRGBFgCol = 0x001A,
    opRGBBkCol = 0x001B, opHiliteMode = 0x001C, opHiliteColor = 0x001D, opDefHilite = 0x001E,
    opOpColor = 0x001F, opLine = 0x0020, opLineFrom = 0x0021, opShortLine = 0x0022,
    opShortLineFrom = 0x0023, opLongText = 0x0028, opDHText = 0x0029, opDVText = 0x002A,
    opDHDVText = 0x002B, opFontName = 0x002C, opRect = 0x0030, opSameRect = 0x0038,
    opRRect = 0x0040, opSameRRect = 0x0048, opOval = 0x0050, opSameOval = 0x0058,
    opArc = 0x0060, opSameArc = 0x0068, opPoly = 0x0070, opSamePoly = 0x0078, opRgn = 0x0080,
    opSameRgn = 0x0088, opBitsRect = 0x0090, opBitsRgn = 0x0091, opPackBitsRect = 0x0098,
    opPackBitsRgn = 0x0099, opDirectBitsRect = 0x009A, opDirectBitsRgn = 0x009B,
    opShortComment = 0x00A0, opLongComment = 0x00A1, opEndPic = 0x00FF, opHeader = 0x0C00
};

// PackBits on bytes, and on 16-bit words (pack type 3).
void PackBits(const uint8_t* src, size_t count, Bytes& out);
void PackWords(const uint8_t* src, size_t wordCount, Bytes& out);
// False when the data does not decode to exactly `expected` bytes.
bool UnpackBits(const uint8_t* src, size_t srcCount, uint8_t* dst, size_t expected);
bool UnpackWords(const uint8_t* src, size_t srcCount, uint8_t* dst, size_t expectedWords);

struct Color48 {
    uint16_t r, g, b;
};

// Pixels of one pixel-data opcode, rows in a canonical layout: indexed and 1-bit rows as
// packed bits of rowBytes each, 16-bit rows as big-endian words, 32-bit rows as X, R, G, B.
struct PixelImage {
    bool isBitMap = false;  // a plain BitMap (no pixel map record, one bit)
    int depth = 1;
    Rect bounds{};
    int rowBytes = 0;       // canonical row length
    int32_t hRes = 72 << 16, vRes = 72 << 16;
    std::vector<Color48> table;  // by index, for indexed maps
    Bytes pixels;           // rowBytes * height
    int width() const { return bounds.right - bounds.left; }
    int height() const { return bounds.bottom - bounds.top; }
};

struct PixelOp {
    PixelImage image;
    Rect srcRect{}, dstRect{};
    int16_t mode = 0;
    Bytes maskRegion;       // the region's PICT bytes (size, box, points), when an Rgn variant
    bool padded = false;    // read: a pad byte followed the pixel data (its length was odd)
};

// Appends the opcode and its data, padded to an even length; true when the data took a pad
// byte. packType for direct pixels: 0 chooses the usual (3 for 16-bit, 4 for 32-bit);
// 1 unpacked; 2 32-bit without pad byte; 3 16-bit word runs; 4 components packed apart.
bool WritePixelOp(Bytes& out, const PixelOp& op, int packType = 0);

// Reads data after the opcode; `read` fills n bytes or answers false. Answers false on any
// damage; `error` says what.
using ReadFn = std::function<bool(uint8_t* dst, size_t n)>;
bool ReadPixelOp(uint16_t opcode, const ReadFn& read, PixelOp& op, std::string* error = nullptr);

// Opcode lengths of the reserved opcodes a reader skips; -1 when the opcode is unknown.
// Lengths that depend on the data (a leading count) answer -2 (16-bit count) or -4 (32-bit).
int ReservedOpcodeLength(uint16_t opcode);

// The start of an extended version 2 picture: picSize (0), frame, version, header opcode.
void WritePictureStart(Bytes& out, const Rect& frame, int32_t hRes, int32_t vRes);
void WriteEndPicture(Bytes& out);
void PatchPictureSize(Bytes& picture);  // picSize becomes the low 16 bits of the length

// A whole picture (picSize, frame, opcodes: as in a 'PICT' resource; a file adds a 512-byte
// header) of an RGBA image: pixels over `background`, 32-bit direct pixels packed by
// component, in pieces of at most 4095 columns. Empty for a bad size.
Bytes EncodeRGBA(const uint8_t* rgba, int width, int height, size_t rowBytes,
                 int32_t dpi = 72, Color48 background = {0xFFFF, 0xFFFF, 0xFFFF});

}  // namespace pict
