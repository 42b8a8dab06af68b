/*
 * Converts colour icon resource bytes into an Image and back, and reads single pixels out of the
 * result. Decode moves one Reader forward through the data in stored order: fixed header, mask
 * rows, black-and-white rows, colour table, pixel rows. It compares the header fields with each
 * other before any row is taken. IndexAt, MaskAt and ColourOf then work on an Image that Decode
 * accepted, and rely on its checks instead of repeating them. Encode8 writes the same layout at 8
 * bits per pixel through the Put helpers.
 */
#include "platform/quickdraw/ColorIconFormat.h"

namespace cicn {
namespace {

constexpr size_t kPixMapBytes = 50;
constexpr size_t kBitMapBytes = 14;
// 50 + 28 + 4 = 82 bytes: everything before the first variable-length part, so one test in Decode
// covers every fixed field.
constexpr size_t kHeaderBytes = kPixMapBytes + 2 * kBitMapBytes + 4;

// U16, U32 and Skip move on without a bounds test, so the caller must ask Has first; Take tests
// for itself. While that holds, m_at never passes m_size.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Subtracting, rather than adding n to m_at, keeps a huge n from wrapping round; it depends on
    // m_at not exceeding m_size.
    bool Has(size_t n) const { return m_size - m_at >= n; }
    uint16_t U16()
    {
        uint16_t v = uint16_t(m_data[m_at] << 8 | m_data[m_at + 1]);
        m_at += 2;
        return v;
    }
    uint32_t U32()
    {
        // The high half is read in its own statement because C++ does not fix the order in which
        // the two operands of | are evaluated.
        uint32_t hi = U16();
        return hi << 16 | U16();
    }
    void Skip(size_t n) { m_at += n; }
    bool Take(size_t n, std::vector<uint8_t>& out)
    {
        // On failure neither the position nor out changes.
        if (!Has(n))
            return false;
        out.assign(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Bits {
    int rowBytes = 0;
    Rect bounds{};
};

Bits ReadBits(Reader& r, bool pixMap)
{
    Bits b;
    r.Skip(4);  // baseAddr: meaningless in a resource
    // The top of this word can carry flags; they are stripped so that the row length is a plain
    // non-negative byte count.
    b.rowBytes = r.U16() & (pixMap ? kRowBytesMask : 0x7FFF);
    // Coordinates are signed, so 0xFFFF must come back as -1. One statement per edge keeps the
    // stored order: top, left, bottom, right.
    b.bounds.top = SInt16(r.U16());
    b.bounds.left = SInt16(r.U16());
    b.bounds.bottom = SInt16(r.U16());
    b.bounds.right = SInt16(r.U16());
    return b;
}

// Subtracting as int keeps extreme edges from wrapping: 32767 - (-32768) gives 65535.
int Width(const Rect& r) { return int(r.right) - int(r.left); }
int Height(const Rect& r) { return int(r.bottom) - int(r.top); }

// Only the extents are compared, so images with different origins still match.
bool SameSize(const Rect& a, const Rect& b) { return Width(a) == Width(b) && Height(a) == Height(b); }

void PutBE16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBE16(out, int(v >> 16));
    PutBE16(out, int(v & 0xFFFF));
}

// Writes the 14-byte bitmap header with a zero address and its origin at 0, 0. Bottom comes before
// right, hence height before width.
void PutBits(std::vector<uint8_t>& out, int rowBytes, int width, int height)
{
    PutBE32(out, 0);
    PutBE16(out, rowBytes);
    PutBE16(out, 0);
    PutBE16(out, 0);
    PutBE16(out, height);
    PutBE16(out, width);
}

// Packs one byte per pixel into bits, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte
// 1. Each row starts zeroed, so the padding bits stay clear.
void PutRows(std::vector<uint8_t>& out, int rowBytes, int width, int height, const std::vector<uint8_t>& set)
{
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(size_t(rowBytes), 0);
        for (int x = 0; x < width; ++x)
            if (set[size_t(y) * size_t(width) + size_t(x)])
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

// The result is reset first and filled along the way, so after a false return it may be partly set
// and must not be used.
bool Decode(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    if (!data)
        return false;
    Reader r(data, size);
    if (!r.Has(kHeaderBytes))
        return false;
    const Bits pix = ReadBits(r, true);
    r.Skip(2 + 2 + 4 + 4 + 4);  // version, packing, resolutions
    const uint16_t pixelType = r.U16();
    const int depth = r.U16();
    const int cmpCount = r.U16();
    const int cmpSize = r.U16();
    r.Skip(4 + 4 + 4);  // plane bytes, table and reserved handles
    const Bits mask = ReadBits(r, false);
    const Bits bw = ReadBits(r, false);
    r.Skip(4);  // data handle

    const int width = Width(pix.bounds), height = Height(pix.bounds);
    // Bounding both sides here keeps the later products small: at most 1023 * 8 bits in a row.
    if (width <= 0 || height <= 0 || width >= kMaxSide || height >= kMaxSide)
        return false;
    if (pixelType != 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8) || cmpCount != 1 || cmpSize != depth)
        return false;
    // Every image of the icon covers the same pixels, in rows long enough to hold them.
    if (!SameSize(mask.bounds, pix.bounds) || pix.rowBytes * 8 < width * depth || mask.rowBytes * 8 < width)
        return false;
    // A row length of 0 means there is no black-and-white image: its bounds are then not compared,
    // and the Take below succeeds with zero bytes.
    if (bw.rowBytes != 0 && (!SameSize(bw.bounds, pix.bounds) || bw.rowBytes * 8 < width))
        return false;

    out.width = width;
    out.height = height;
    out.depth = depth;
    out.pixelRowBytes = pix.rowBytes;
    out.maskRowBytes = mask.rowBytes;
    out.bwRowBytes = bw.rowBytes;
    if (!r.Take(size_t(mask.rowBytes) * size_t(height), out.mask) ||
        !r.Take(size_t(bw.rowBytes) * size_t(height), out.bw))
        return false;

    if (!r.Has(8))
        return false;
    r.Skip(4);  // seed
    out.deviceTable = (r.U16() & 0x8000) != 0;
    // The stored number is one less than the count: 255 means 256 entries, while 0xFFFF reads as
    // -1, gives 0 and is refused.
    const int entries = int(SInt16(r.U16())) + 1;
    if (entries < 1 || entries > 256 || !r.Has(size_t(entries) * 8))
        return false;
    out.colours.resize(size_t(entries));
    for (ColorSpec& c : out.colours) {
        c.value = SInt16(r.U16());
        c.rgb.red = r.U16();
        c.rgb.green = r.U16();
        c.rgb.blue = r.U16();
    }
    if (!r.Take(size_t(pix.rowBytes) * size_t(height), out.pixels))
        return false;
    return true;
}

RGBColor ColourOf(const Image& image, unsigned index)
{
    if (image.deviceTable)
        return index < image.colours.size() ? image.colours[index].rgb : RGBColor{0, 0, 0};
    // The first entry with a matching value wins if the table holds duplicates.
    for (const ColorSpec& c : image.colours)
        if (unsigned(UInt16(c.value)) == index)
            return c.rgb;
    return RGBColor{0, 0, 0};
}

// With depth 4 and x = 3, bit is 12, so byte 1 is read with shift 0 and gives its low four bits.
// The accepted depths all divide 8, so a pixel never straddles two bytes. The caller keeps x and y
// inside the image.
unsigned IndexAt(const Image& image, int x, int y)
{
    const int bit = x * image.depth;
    const uint8_t byte = image.pixels[size_t(y) * size_t(image.pixelRowBytes) + size_t(bit / 8)];
    const int shift = 8 - image.depth - bit % 8;
    return unsigned(byte >> shift) & ((1u << image.depth) - 1);
}

bool MaskAt(const Image& image, int x, int y)
{
    return (image.mask[size_t(y) * size_t(image.maskRowBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
}

// The three pixel arrays need width * height elements each, and colours needs at least one entry,
// since the count is stored less one.
std::vector<uint8_t> Encode8(int width, int height, const std::vector<uint8_t>& indexes,
                             const std::vector<RGBColor>& colours, const std::vector<uint8_t>& mask,
                             const std::vector<uint8_t>& bw)
{
    // Rows are padded to an even number of bytes: a width of 33 gives 34 pixel bytes and 6 bytes
    // for each one-bit row.
    const int pixelRowBytes = (width + 1) & ~1;
    const int bitRowBytes = ((width + 15) / 16) * 2;
    std::vector<uint8_t> out;
    // The pixel map.
    PutBE32(out, 0);
    PutBE16(out, kPixMapFlag | pixelRowBytes);
    PutBE16(out, 0);
    PutBE16(out, 0);
    PutBE16(out, height);
    PutBE16(out, width);
    PutBE16(out, 0);          // version
    PutBE16(out, 0);          // pack type
    PutBE32(out, 0);          // pack size
    PutBE32(out, 0x00480000); // 72 dpi
    PutBE32(out, 0x00480000);
    PutBE16(out, 0);          // indexed
    PutBE16(out, 8);          // pixel size
    PutBE16(out, 1);          // components
    PutBE16(out, 8);          // component size
    PutBE32(out, 0);
    PutBE32(out, 0);
    PutBE32(out, 0);
    PutBits(out, bitRowBytes, width, height);
    PutBits(out, bitRowBytes, width, height);
    PutBE32(out, 0);
    PutRows(out, bitRowBytes, width, height, mask);
    PutRows(out, bitRowBytes, width, height, bw);
    PutBE32(out, 0);
    // With the flags at 0, ColourOf looks entries up by value, so each entry below stores its own
    // index as its value.
    PutBE16(out, 0);
    PutBE16(out, int(colours.size()) - 1);
    for (size_t i = 0; i < colours.size(); ++i) {
        PutBE16(out, int(i));
        PutBE16(out, colours[i].red);
        PutBE16(out, colours[i].green);
        PutBE16(out, colours[i].blue);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out.push_back(indexes[size_t(y) * size_t(width) + size_t(x)]);
        for (int x = width; x < pixelRowBytes; ++x)
            out.push_back(0);
    }
    return out;
}

}  // namespace cicn
