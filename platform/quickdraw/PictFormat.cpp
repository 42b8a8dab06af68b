/*
 * Reads and writes the pixel opcodes of PICT data, big-endian, with PixelOp as the form between
 * the two directions. EncodeRGBA shows the order a picture needs: WritePictureStart into an empty
 * buffer, the opcodes, WriteEndPicture, then PatchPictureSize once the length is final. Writers
 * pad according to the parity of the whole buffer, so a buffer must start at the picture's start
 * or at an even offset. The reader pulls bytes through a callback and remembers its first failure.
 */
#include "platform/quickdraw/PictFormat.h"

#include <algorithm>
#include <cstring>

namespace pict {

namespace {

void Put16(Bytes& b, unsigned v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v >> 16); Put16(b, v & 0xFFFF); }
void PutRect(Bytes& b, const Rect& r)
{
    Put16(b, uint16_t(r.top)); Put16(b, uint16_t(r.left));
    Put16(b, uint16_t(r.bottom)); Put16(b, uint16_t(r.right));
}

// Runs of at least three equal items are repeated; others go literally, at most 128 a packet.
template <size_t Item>
void PackItems(const uint8_t* src, size_t count, Bytes& out)
{
    // Item is the unit in bytes, so word packing compares and repeats whole 16-bit pixels, and
    // every index here counts items.
    auto same = [&](size_t a, size_t b) { return std::memcmp(src + a * Item, src + b * Item, Item) == 0; };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        // A pair is repeated only when it ends the data; elsewhere it stays in the literal, where
        // splitting would gain nothing.
        if (run >= 3 || (run == 2 && i + 2 == count)) {
            // The header is 1 - run as a signed byte: a run of 3 writes 254, which reads back as
            // -2, and 1 - (-2) = 3.
            out.push_back(uint8_t(257 - run));
            out.insert(out.end(), src + i * Item, src + (i + 1) * Item);
            i += run;
            continue;
        }
        size_t lit = 0;
        while (i + lit < count && lit < 128) {
            // Stops the literal where three equal items begin. This cannot happen at the first
            // item, since such a run was taken above, so lit is at least 1 and lit - 1 does not
            // underflow.
            if (i + lit + 2 < count && same(i + lit, i + lit + 1) && same(i + lit, i + lit + 2)) break;
            ++lit;
        }
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), src + i * Item, src + (i + lit) * Item);
        i += lit;
    }
}

// Succeeds only when the data yields exactly expectedItems. srcCount is in bytes, the expected
// count in items, and both ends are checked before each copy.
template <size_t Item>
bool UnpackItems(const uint8_t* src, size_t srcCount, uint8_t* dst, size_t expectedItems)
{
    size_t i = 0, o = 0;
    while (i < srcCount) {
        int8_t n = int8_t(src[i++]);
        if (n >= 0) {
            size_t len = size_t(n) + 1;
            if (i + len * Item > srcCount || o + len > expectedItems) return false;
            std::memcpy(dst + o * Item, src + i, len * Item);
            i += len * Item;
            o += len;
        } else if (n != -128) {
            size_t len = size_t(1 - n);
            if (i + Item > srcCount || o + len > expectedItems) return false;
            for (size_t k = 0; k < len; ++k) std::memcpy(dst + (o + k) * Item, src + i, Item);
            i += Item;
            o += len;
        }
    }
    return o == expectedItems;
}

// Failure is sticky: the first message is kept and later reads return zeros without calling the
// callback. Parsing can therefore run through several fields and test ok once, but must do so
// before relying on a value. It holds references, so it must not outlive the callback.
struct Reader {
    const ReadFn& read;
    std::string* error;
    bool ok = true;
    bool Fail(const char* what)
    {
        if (ok && error) *error = what;
        ok = false;
        return false;
    }
    uint16_t U16()
    {
        uint8_t b[2] = {0, 0};
        if (ok && !read(b, 2)) Fail("truncated");
        return uint16_t(b[0] << 8 | b[1]);
    }
    // The high half is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    uint32_t U32() { uint32_t hi = U16(); return hi << 16 | U16(); }
    Rect R()
    {
        Rect r;
        r.top = int16_t(U16()); r.left = int16_t(U16());
        r.bottom = int16_t(U16()); r.right = int16_t(U16());
        return r;
    }
    bool Raw(uint8_t* dst, size_t n)
    {
        // A length of zero succeeds without calling the callback.
        if (ok && n && !read(dst, n)) Fail("truncated");
        return ok;
    }
};

}  // namespace

void PackBits(const uint8_t* src, size_t count, Bytes& out) { PackItems<1>(src, count, out); }
void PackWords(const uint8_t* src, size_t wordCount, Bytes& out) { PackItems<2>(src, wordCount, out); }
bool UnpackBits(const uint8_t* src, size_t n, uint8_t* dst, size_t expected) { return UnpackItems<1>(src, n, dst, expected); }
bool UnpackWords(const uint8_t* src, size_t n, uint8_t* dst, size_t words) { return UnpackItems<2>(src, n, dst, words); }

// Appends one opcode with its image and returns whether a pad byte was added. The pixels must hold
// rowBytes times height bytes, and an indexed image needs at least one table entry because the
// count is stored less one. The mask region is written as it stands, including its own size word.
bool WritePixelOp(Bytes& out, const PixelOp& op, int packType)
{
    const PixelImage& img = op.image;
    bool direct = !img.isBitMap && (img.depth == 16 || img.depth == 32);
    bool rgn = !op.maskRegion.empty();
    Put16(out, direct ? (rgn ? opDirectBitsRgn : opDirectBitsRect) : (rgn ? opPackBitsRgn : opPackBitsRect));
    if (direct) Put32(out, 0x000000FF);
    int width = img.width(), height = img.height();
    int rowBytes = img.rowBytes;
    if (direct && packType == 0) packType = img.depth == 16 ? 3 : 4;
    if (!direct) packType = 0;
    // Packing types the depth cannot use are replaced by its default, so the type written in the
    // header matches the row loop below.
    if (img.depth == 16 && packType != 1 && packType != 3) packType = 3;
    if (img.depth == 32 && (packType < 1 || packType > 4 || packType == 3)) packType = 4;
    // The top bit tells a pixel map from a bitmap, and ReadPixelOp tests the same bit.
    Put16(out, uint16_t(rowBytes | (img.isBitMap ? 0 : 0x8000)));
    PutRect(out, img.bounds);
    if (!img.isBitMap) {
        Put16(out, 0);                       // pmVersion
        Put16(out, uint16_t(packType));
        Put32(out, 0);                       // packSize
        Put32(out, uint32_t(img.hRes));
        Put32(out, uint32_t(img.vRes));
        Put16(out, direct ? 16 : 0);         // pixelType
        Put16(out, uint16_t(img.depth));
        Put16(out, direct ? 3 : 1);          // cmpCount
        Put16(out, uint16_t(img.depth == 32 ? 8 : img.depth == 16 ? 5 : img.depth));
        Put32(out, 0);                       // planeBytes
        Put32(out, 0);                       // pmTable
        Put32(out, 0);                       // pmReserved
        if (!direct) {
            Put32(out, 0);                   // ctSeed
            Put16(out, 0);                   // ctFlags
            Put16(out, uint16_t(img.table.size() - 1));
            for (size_t i = 0; i < img.table.size(); ++i) {
                Put16(out, uint16_t(i));
                Put16(out, img.table[i].r); Put16(out, img.table[i].g); Put16(out, img.table[i].b);
            }
        }
    }
    PutRect(out, op.srcRect);
    PutRect(out, op.dstRect);
    Put16(out, uint16_t(op.mode));
    if (rgn) out.insert(out.end(), op.maskRegion.begin(), op.maskRegion.end());

    Bytes row, packed;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = img.pixels.data() + size_t(y) * size_t(rowBytes);
        // Rows this short go out raw and without a byte count, before the packing type is
        // considered.
        if (rowBytes < 8) {
            out.insert(out.end(), src, src + rowBytes);
            continue;
        }
        packed.clear();
        if (img.depth == 32 && packType == 1) {
            out.insert(out.end(), src, src + rowBytes);
            continue;
        }
        if (img.depth == 32 && packType == 2) {
            // Drops the first, unused byte of each pixel and writes the three components.
            for (int x = 0; x < width; ++x) out.insert(out.end(), src + x * 4 + 1, src + x * 4 + 4);
            continue;
        }
        if (img.depth == 16 && packType == 1) {
            out.insert(out.end(), src, src + rowBytes);
            continue;
        }
        if (img.depth == 32) {
            // Components are regrouped into planes, all red, then green, then blue, because
            // neighbouring pixels often share component values and so form longer runs.
            row.assign(size_t(width) * 3, 0);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) row[size_t(c * width + x)] = src[x * 4 + 1 + c];
            PackBits(row.data(), row.size(), packed);
        } else if (img.depth == 16) {
            // Only width words are packed, so padding at the end of a 16-bit row is left out,
            // unlike indexed rows, which are packed whole.
            PackWords(src, size_t(width), packed);
        } else {
            PackBits(src, size_t(rowBytes), packed);
        }
        // The size of the count depends on rowBytes, not on the packed length, because the reader
        // must choose before it knows that length. At 250 bytes the worst case is two literal
        // headers more, 252, which still fits one byte.
        if (rowBytes > 250) Put16(out, uint16_t(packed.size()));
        else out.push_back(uint8_t(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // The next opcode has to start at an even offset.
    if (out.size() % 2 == 0)
        return false;
    out.push_back(0);
    return true;
}

// Starts just after the opcode, which the caller has already read. Rows come out without padding
// for direct pixels, at width times 4 or 2 bytes, and at the stored rowBytes for indexed ones. On
// false, op may be partly filled and error holds the first failure.
bool ReadPixelOp(uint16_t opcode, const ReadFn& read, PixelOp& op, std::string* error)
{
    Reader in{read, error};
    op = PixelOp();
    PixelImage& img = op.image;
    bool direct = opcode == opDirectBitsRect || opcode == opDirectBitsRgn;
    bool rgn = opcode == opBitsRgn || opcode == opPackBitsRgn || opcode == opDirectBitsRgn;
    bool packedOp = opcode != opBitsRect && opcode != opBitsRgn;
    if (direct) in.U32();  // base address, meaningless in a picture
    uint16_t rb = in.U16();
    img.isBitMap = !(rb & 0x8000);
    int rowBytes = rb & 0x3FFF;
    img.bounds = in.R();
    int packType = 0, cmpCount = 1, depth = 1;
    if (!img.isBitMap) {
        in.U16();                 // pmVersion
        packType = in.U16();
        in.U32();                 // packSize
        img.hRes = int32_t(in.U32());
        img.vRes = int32_t(in.U32());
        in.U16();                 // pixelType
        depth = in.U16();
        cmpCount = in.U16();
        in.U16();                 // cmpSize
        in.U32(); in.U32(); in.U32();
        if (!direct) {
            in.U32();             // ctSeed
            uint16_t flags = in.U16();
            int size = int16_t(in.U16()) + 1;
            // Checked before size is used, since a failed read yields zeros that would pass for a
            // one-entry table.
            if (!in.ok) return false;
            if (size < 0 || size > 256) return in.Fail("colour table size");
            // Sized by depth rather than by the entries present, so that any pixel value has a
            // slot: 4 bits give 16, with unlisted ones black. The depth is not validated until
            // later, hence the cap of 8 on the shift.
            img.table.assign(size_t(1) << std::min(depth, 8), Color48{0, 0, 0});
            for (int i = 0; i < size; ++i) {
                uint16_t value = in.U16();
                // Braces evaluate their items from left to right, which keeps red, green and blue
                // in file order.
                Color48 c{in.U16(), in.U16(), in.U16()};
                // With the flag set, entries go by position and their value is ignored; otherwise
                // the value is the index, and one beyond the table is dropped.
                size_t index = (flags & 0x8000) ? size_t(i) : value;
                if (index < img.table.size()) img.table[index] = c;
            }
        }
    } else if (direct) {
        return in.Fail("direct pixels without a pixel map");
    }
    if (!in.ok) return false;
    img.depth = depth;
    bool validDepth = direct ? (depth == 16 || depth == 32) : (depth == 1 || depth == 2 || depth == 4 || depth == 8);
    if (!validDepth) return in.Fail("pixel depth");
    int width = img.width(), height = img.height();
    // Later copies rely on this: a stored row is at least as long as the pixels taken from it.
    if (width < 0 || height < 0 || int64_t(width) * depth > int64_t(rowBytes) * 8)
        return in.Fail("bounds wider than the rows");
    // Only packed rows are split into planes, so the raw types 1 and 2 accept any component count.
    if (direct && depth == 32 && cmpCount != 3 && cmpCount != 4 && packType != 1 && packType != 2)
        return in.Fail("component count");
    if (int64_t(rowBytes) * height > (int64_t(1) << 30))
        return in.Fail("image too large");
    op.srcRect = in.R();
    op.dstRect = in.R();
    op.mode = int16_t(in.U16());
    if (rgn) {
        uint16_t size = in.U16();
        // The size counts itself, 2 bytes, and the bounding rectangle, 8 bytes, so 10 is the
        // least.
        if (size < 10) return in.Fail("mask region size");
        op.maskRegion.resize(size);
        // The size word is put back in front so that the region can be written out again
        // unchanged.
        op.maskRegion[0] = uint8_t(size >> 8);
        op.maskRegion[1] = uint8_t(size);
        in.Raw(op.maskRegion.data() + 2, size - 2);
    }
    if (!in.ok) return false;

    if (direct && packType == 0) packType = depth == 16 ? 3 : 4;
    int canonical = direct ? (depth == 32 ? width * 4 : width * 2) : rowBytes;
    img.rowBytes = canonical;
    size_t consumed = 0;
    Bytes row, packed;
    // The reservation is capped at 16 MB, so a header alone cannot claim a huge block; beyond
    // that, memory grows as rows arrive.
    img.pixels.reserve(std::min<size_t>(size_t(canonical) * size_t(height), size_t(1) << 24));
    for (int y = 0; y < height && in.ok; ++y) {
        row.assign(size_t(canonical), 0);
        // The conditions for rows stored without a byte count.
        bool unpacked = rowBytes < 8 || !packedOp || packType == 1 || packType == 2;
        if (unpacked) {
            if (direct && depth == 32 && packType == 2) {
                packed.resize(size_t(width) * 3);
                in.Raw(packed.data(), packed.size());
                for (int x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * 4 + 1], &packed[size_t(x) * 3], 3);
                consumed += packed.size();
            } else {
                packed.resize(size_t(rowBytes));
                in.Raw(packed.data(), packed.size());
                if (!row.empty() && !packed.empty())  // a row of no pixels copies nothing
                    std::memcpy(row.data(), packed.data(), std::min(packed.size(), row.size()));
                consumed += packed.size();
            }
        } else {
            size_t count = rowBytes > 250 ? in.U16() : [&] { uint8_t b = 0; in.Raw(&b, 1); return size_t(b); }();
            consumed += (rowBytes > 250 ? 2 : 1) + count;
            packed.resize(count);
            if (!in.Raw(packed.data(), count)) break;
            bool good;
            if (direct && depth == 32) {
                int planes = cmpCount == 4 ? 4 : 3;
                // With four planes the first is skipped by the planes - 3 offset: for a width of
                // 10, red starts at byte 10 instead of 0.
                Bytes planar(size_t(width) * size_t(planes));
                good = UnpackBits(packed.data(), count, planar.data(), planar.size());
                for (int x = 0; good && x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        row[size_t(x) * 4 + 1 + size_t(c)] = planar[size_t((planes - 3 + c) * width + x)];
            } else if (direct) {
                if (packType == 3) {
                    good = UnpackWords(packed.data(), count, row.data(), size_t(width));
                } else {
                    // These rows were packed as bytes over the full stored length, so they are
                    // unpacked whole and then cut to the pixels.
                    Bytes full(static_cast<size_t>(rowBytes));
                    good = UnpackBits(packed.data(), count, full.data(), full.size());
                    if (good && !row.empty())
                        std::memcpy(row.data(), full.data(), row.size());
                }
            } else {
                good = UnpackBits(packed.data(), count, row.data(), row.size());
            }
            if (!good) return in.Fail("pixel data does not unpack to a row");
        }
        img.pixels.insert(img.pixels.end(), row.begin(), row.end());
    }
    if (!in.ok) return false;
    // consumed counts the pixel data with its byte counts; an odd total is followed by one pad
    // byte, which is read here so that the caller stands at the next opcode.
    if (consumed % 2) {
        uint8_t pad;
        in.Raw(&pad, 1);
        op.padded = true;
    }
    return in.ok;
}

// Zero or more is the number of data bytes after the opcode. Negative results are codes, not
// lengths, and -1 is the answer when no range matches.
int ReservedOpcodeLength(uint16_t op)
{
    if (op >= 0x0017 && op <= 0x0019) return 0;
    if ((op >= 0x0024 && op <= 0x0027) || (op >= 0x002D && op <= 0x002F)) return -2;
    // Groups opcodes by eight, of which only the last three are reserved: 0x0035 falls under
    // 0x0030 with low bits 5 and gives 8, while 0x0032 runs on to -1.
    switch (op & 0xFFF8) {
    case 0x0030: case 0x0040: case 0x0050:
        if ((op & 7) >= 5) return 8;
        break;
    case 0x0038: case 0x0048: case 0x0058: case 0x0068: case 0x0078: case 0x0088:
        if ((op & 7) >= 5) return 0;
        break;
    case 0x0060:
        if ((op & 7) >= 5) return 12;
        break;
    case 0x0070: case 0x0080:
        if ((op & 7) >= 5) return -3;
        break;
    default: break;
    }
    if ((op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F) ||
        (op >= 0x00A2 && op <= 0x00AF)) return -2;
    if (op >= 0x00B0 && op <= 0x00CF) return 0;
    if (op >= 0x00D0 && op <= 0x00FE) return -4;
    if (op >= 0x0100 && op <= 0x7FFF && op != opHeader) {
        if (op >= 0x7F00) return 254;
        // The high byte gives the length in words, so 0x0100 has 2 bytes of data and 0x0BFF has
        // 22.
        return (op >> 8) * 2;
    }
    if (op >= 0x8000 && op <= 0x80FF) return 0;
    if (op >= 0x8100) return -4;
    return -1;
}

// Must write into an empty buffer: the leading zero holds the place of the size that
// PatchPictureSize later stores in bytes 0 and 1. Resolutions are 16.16 fixed point.
void WritePictureStart(Bytes& out, const Rect& frame, int32_t hRes, int32_t vRes)
{
    Put16(out, 0);
    PutRect(out, frame);
    Put16(out, opVersion);
    Put16(out, 0x02FF);
    Put16(out, opHeader);
    Put16(out, 0xFFFE);          // extended version 2
    Put16(out, 0);
    Put32(out, uint32_t(hRes));
    Put32(out, uint32_t(vRes));
    PutRect(out, frame);
    Put32(out, 0);
}

void WriteEndPicture(Bytes& out)
{
    if (out.size() % 2) out.push_back(0);
    Put16(out, opEndPic);
}

// Call last, after any growth. Only the low 16 bits fit, so a picture of 70000 bytes stores 4464.
void PatchPictureSize(Bytes& picture)
{
    if (picture.size() >= 2) {
        picture[0] = uint8_t(picture.size() >> 8);
        picture[1] = uint8_t(picture.size());
    }
}

// Blends RGBA with straight alpha over the background and cuts the image into tiles, one opcode
// each. Unusable arguments give an empty result. Sides stop at 32767 because rectangles are
// 16-bit, and dpi does too because it is shifted left by 16.
Bytes EncodeRGBA(const uint8_t* rgba, int width, int height, size_t rowBytes, int32_t dpi,
                 Color48 background)
{
    Bytes out;
    if (!rgba || width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        rowBytes < size_t(width) * 4 || dpi <= 0 || dpi > 32767)
        return out;
    Rect frame{0, 0, int16_t(height), int16_t(width)};
    WritePictureStart(out, frame, dpi << 16, dpi << 16);
    Put16(out, opDefHilite);
    Put16(out, opClip);
    // The clip region is a plain rectangle: 2 bytes for this size and 8 for the bounds.
    Put16(out, 10);
    PutRect(out, frame);
    const int kPiece = 4095;  // 32-bit rows stay below the 14-bit row length
    for (int left = 0; left < width; left += kPiece) {
        // A width of 5000 becomes pieces of 4095 and 905.
        int w = std::min(kPiece, width - left);
        // Bands keep each opcode's pixels to a few megabytes.
        int bandRows = std::max(1, (4 << 20) / (w * 4));
        for (int top = 0; top < height; top += bandRows) {
            int h = std::min(bandRows, height - top);
            PixelOp op;
            op.image.depth = 32;
            op.image.bounds = Rect{0, 0, int16_t(h), int16_t(w)};
            op.image.rowBytes = w * 4;
            op.image.hRes = op.image.vRes = dpi << 16;
            op.image.pixels.assign(size_t(w) * 4 * size_t(h), 0);
            for (int y = 0; y < h; ++y) {
                const uint8_t* s = rgba + size_t(top + y) * rowBytes + size_t(left) * 4;
                uint8_t* d = op.image.pixels.data() + size_t(y) * size_t(w) * 4;
                for (int x = 0; x < w; ++x, s += 4, d += 4) {
                    unsigned a = s[3];
                    auto over = [&](unsigned c, uint16_t bg) {
                        // Adding 127 rounds to nearest. Value 200 at alpha 128 over white is
                        // (25600 + 32385 + 127) / 255 = 227; alpha 255 returns the value itself
                        // and alpha 0 the background.
                        return uint8_t((c * a + (bg >> 8) * (255 - a) + 127) / 255);
                    };
                    d[1] = over(s[0], background.r);
                    d[2] = over(s[1], background.g);
                    d[3] = over(s[2], background.b);
                }
            }
            op.srcRect = op.image.bounds;
            // Each tile has its own origin at zero, and only this rectangle places it in the
            // picture.
            op.dstRect = Rect{int16_t(top), int16_t(left), int16_t(top + h), int16_t(left + w)};
            op.mode = 0;
            // The returned pad flag is not needed, as the pad byte is already in the buffer.
            WritePixelOp(out, op, 4);
        }
    }
    WriteEndPicture(out);
    PatchPictureSize(out);
    return out;
}

}  // namespace pict
