// Reading and writing pixels of any depth, and the transfer modes on one pixel.
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>

namespace qd {

// Reads and writes pixels of 1, 2, 4, 8, 16 or 32 bits and computes transfer modes on them. The
// constructor checks a map and builds its palette; a map it rejects leaves m_valid unset, which
// callers must test before reading pixels. Raw and SetRaw move stored values, while ToRgb and
// FromRgb translate between those and 16-bit colour channels. ApplyMode combines a source colour
// with the raw value already in place and returns the raw value to store, leaving the write to its
// caller.
PixelAccess::PixelAccess(const BitMap* bits)
{
    if (!bits || !bits->baseAddr)
        return;
    m_base = reinterpret_cast<uint8_t*>(bits->baseAddr);
    m_bounds = bits->bounds;
    // The row length shares its field with flags. kPixMapFlag tells a full PixMap record from a
    // plain BitMap, and the flags must be masked off before the value serves as a length.
    UInt16 rb = UInt16(bits->rowBytes);
    m_rowBytes = rb & kRowBytesMask;
    const ColorTable* table = nullptr;
    if (rb & kPixMapFlag) {
        const PixMap* pm = reinterpret_cast<const PixMap*>(bits);
        m_depth = pm->pixelSize;
        m_direct = m_depth == 16 || m_depth == 32;
        if (pm->pmTable && *pm->pmTable)
            table = *pm->pmTable;
    } else {
        m_depth = 1;
        m_isBitMap = true;
    }
    if (m_depth != 1 && m_depth != 2 && m_depth != 4 && m_depth != 8 && m_depth != 16 &&
        m_depth != 32)
        return;
    int width = m_bounds.right - m_bounds.left;
    // A row must have room for its pixels: a width of 100 at depth 8 needs 800 bits, so a row
    // length below 100 bytes is refused.
    if (width < 0 || m_bounds.bottom < m_bounds.top || int64_t(width) * m_depth > int64_t(m_rowBytes) * 8)
        return;
    if (!m_direct) {
        const ColorTable* def = DefaultTable(m_depth);
        if (!table || table->ctSize < 0)
            table = def;
        int entries = 1 << m_depth;
        m_palette.assign(size_t(entries), Rgb16{0, 0, 0});
        // In a device table the position of an entry is its index; otherwise the entry's value
        // field names it. Entries outside the depth's range are skipped, and indexes that no entry
        // names stay black.
        bool device = (table->ctFlags & 0x8000) != 0;
        for (int i = 0; i <= table->ctSize && i < 256; ++i) {
            int index = device ? i : table->ctTable[i].value;
            if (index >= 0 && index < entries)
                m_palette[size_t(index)] = ToRgb16(table->ctTable[i].rgb);
        }
        m_seed = table->ctSeed;
    }
    m_valid = true;
}

// There is no bounds check here: x and y are in the map's own coordinates and must lie inside
// m_bounds. RecordBits ensures this by cutting its rectangle to the bounds first.
uint32_t PixelAccess::Raw(int x, int y) const
{
    const uint8_t* row = m_base + ptrdiff_t(y - m_bounds.top) * m_rowBytes;
    int col = x - m_bounds.left;
    switch (m_depth) {
    case 32: {
        const uint8_t* p = row + col * 4;
        return (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    case 16: {
        const uint8_t* p = row + col * 2;
        return (uint32_t(p[0]) << 8) | p[1];
    }
    case 8: return row[col];
    default: {
        int bit = col * m_depth;
        // The leftmost pixel sits in the high bits: depth 2, column 1 gives bit 2 and a shift of 8
        // - 2 - 2 = 4.
        int shift = 8 - m_depth - (bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << m_depth) - 1);
    }
    }
}

// Coordinates must lie inside the bounds, as for Raw. The unused bits are stored as zero: the
// first byte at depth 32, the top bit at depth 16.
void PixelAccess::SetRaw(int x, int y, uint32_t v)
{
    uint8_t* row = m_base + ptrdiff_t(y - m_bounds.top) * m_rowBytes;
    int col = x - m_bounds.left;
    switch (m_depth) {
    case 32: {
        uint8_t* p = row + col * 4;
        p[0] = 0;
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
        break;
    }
    case 16: {
        uint8_t* p = row + col * 2;
        p[0] = uint8_t(v >> 8) & 0x7F;
        p[1] = uint8_t(v);
        break;
    }
    case 8: row[col] = uint8_t(v); break;
    default: {
        int bit = col * m_depth;
        int shift = 8 - m_depth - (bit & 7);
        // The mask limits the change to this pixel and spares its neighbours in the same byte:
        // depth 4, column 0 has shift 4 and mask 0xF0.
        uint8_t mask = uint8_t(((1u << m_depth) - 1) << shift);
        uint8_t& b = row[bit >> 3];
        b = uint8_t((b & ~mask) | ((v << shift) & mask));
        break;
    }
    }
}

Rgb16 PixelAccess::ToRgb(uint32_t raw) const
{
    if (m_depth == 32) {
        // Multiplying by 257 repeats the byte in both halves, so 0xFF becomes 0xFFFF and 0x80
        // becomes 0x8080. FromRgb gets the byte back from the high half.
        return {uint16_t(((raw >> 16) & 0xFF) * 257), uint16_t(((raw >> 8) & 0xFF) * 257),
                uint16_t((raw & 0xFF) * 257)};
    }
    if (m_depth == 16) {
        // The five bits are repeated downwards to fill 16, so 31 becomes 65535; a plain shift by
        // 11 would stop at 63488.
        auto widen = [](uint32_t v5) { return uint16_t((v5 << 11) | (v5 << 6) | (v5 << 1) | (v5 >> 4)); };
        return {widen((raw >> 10) & 31), widen((raw >> 5) & 31), widen(raw & 31)};
    }
    return raw < m_palette.size() ? m_palette[raw] : Rgb16{0, 0, 0};
}

uint32_t PixelAccess::FromRgb(Rgb16 c) const
{
    if (m_depth == 32)
        return (uint32_t(c.r >> 8) << 16) | (uint32_t(c.g >> 8) << 8) | uint32_t(c.b >> 8);
    if (m_depth == 16)
        return (uint32_t(c.r >> 11) << 10) | (uint32_t(c.g >> 11) << 5) | uint32_t(c.b >> 11);
    // Adding 1 keeps black's key from being 0, which a zeroed slot would match. The slot holds the
    // whole key above the 8-bit index, so a hit means the same colour and not just the same hash.
    uint64_t key = (uint64_t(c.r) << 32 | uint64_t(c.g) << 16 | c.b) + 1;
    // The top 10 bits of the product choose the slot. The mask keeps it in range, which needs a
    // cache size that is a power of two; colours that share a slot replace each other.
    size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 54) & (m_cache.size() - 1);
    if ((m_cache[slot] >> 8) == key)
        return uint32_t(m_cache[slot] & 0xFF);
    // Nearest entry; the first of equals wins, so white and black keep their usual indexes.
    uint32_t best = 0;
    // Squared distances reach about 12.9 billion, more than 32 bits can hold.
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        int64_t dr = int64_t(m_palette[i].r) - c.r, dg = int64_t(m_palette[i].g) - c.g,
                db = int64_t(m_palette[i].b) - c.b;
        int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = uint32_t(i);
        }
    }
    m_cache[slot] = (key << 8) | best;
    return best;
}

uint32_t PixelAccess::InvertMask() const
{
    switch (m_depth) {
    case 32: return 0xFFFFFF;
    case 16: return 0x7FFF;
    default: return (1u << m_depth) - 1;
    }
}

DrawColors DrawColors::Of(const GrafPort* port)
{
    return {ToRgb16(port->fg), ToRgb16(port->bg), ToRgb16(port->op), ToRgb16(port->hiliteColor)};
}

namespace {

uint16_t Lerp(uint16_t from, uint16_t to, uint32_t weight)
{
    // Weight 0 gives from and 65535 gives to, exactly. The largest sum, 65535 * 65535 + 32767,
    // still fits in 32 bits.
    return uint16_t((uint32_t(from) * (65535 - weight) + uint32_t(to) * weight + 32767) / 65535);
}
Rgb16 Lerp(Rgb16 from, Rgb16 to, Rgb16 w)
{
    return {Lerp(from.r, to.r, w.r), Lerp(from.g, to.g, w.g), Lerp(from.b, to.b, w.b)};
}
template <typename F>
Rgb16 PerChannel(Rgb16 a, Rgb16 b, F f)
{
    return {uint16_t(f(a.r, b.r)), uint16_t(f(a.g, b.g)), uint16_t(f(a.b, b.b))};
}

}  // namespace

uint32_t ApplyMode(SInt16 mode, Rgb16 src, bool oneBitSource, bool bit, PixelAccess& dst,
                   uint32_t dstRaw, const DrawColors& colors)
{
    mode &= ~ditherCopy;
    if (mode < 32 || mode == grayishTextOr) {
        // The low two bits choose the operation and the next one inverts the source, so mode 12 is
        // a copy with the source inverted.
        int op = mode & 3;
        bool invertSource = (mode & 4) != 0;
        // Ink is how strongly the source marks a pixel: a set bit or black is 65535, white is 0.
        // It serves as a weight below, so copying black gives the foreground, white the background
        // and a grey a mixture.
        Rgb16 ink = oneBitSource ? (bit ? Rgb16{65535, 65535, 65535} : Rgb16{0, 0, 0})
                                 : Rgb16{uint16_t(65535 - src.r), uint16_t(65535 - src.g),
                                         uint16_t(65535 - src.b)};
        if (invertSource)
            ink = {uint16_t(65535 - ink.r), uint16_t(65535 - ink.g), uint16_t(65535 - ink.b)};
        Rgb16 fg = colors.fg;
        if (mode == grayishTextOr) {
            fg = Lerp(colors.fg, colors.bg, Rgb16{0x8000, 0x8000, 0x8000});
            op = srcOr;
        }
        switch (op) {
        case srcCopy: return dst.FromRgb(Lerp(colors.bg, fg, ink));
        case srcOr: return dst.FromRgb(Lerp(dst.ToRgb(dstRaw), fg, ink));
        case srcXor: {
            // Flipping bits cannot be done in part, so the mean ink decides: from half upwards the
            // whole raw value is inverted. Doing it twice restores the pixel.
            uint32_t level = (uint32_t(ink.r) + ink.g + ink.b) / 3;
            return level >= 0x8000 ? (dstRaw ^ dst.InvertMask()) : dstRaw;
        }
        default: return dst.FromRgb(Lerp(dst.ToRgb(dstRaw), colors.bg, ink));
        }
    }
    Rgb16 s = oneBitSource ? (bit ? colors.fg : colors.bg) : src;
    Rgb16 d = dst.ToRgb(dstRaw);
    Rgb16 o = colors.op;
    switch (mode) {
    case blend: return dst.FromRgb(Lerp(d, s, o));
    case addPin:
        // The sum is held at 65535 before the op colour limits it: 0x9000 + 0x9000 becomes 0xFFFF,
        // and with an op channel of 0xC000 the result is 0xC000.
        return dst.FromRgb(PerChannel(PerChannel(s, d, [](uint32_t a, uint32_t b) { return std::min<uint32_t>(a + b, 65535); }),
                                      o, [](uint32_t a, uint32_t p) { return std::min(a, p); }));
    // Here the sum wraps instead: 0xF000 + 0x2000 gives 0x1000.
    case addOver: return dst.FromRgb(PerChannel(s, d, [](uint32_t a, uint32_t b) { return (a + b) & 0xFFFF; }));
    case subPin:
        // The difference is taken signed so that it can stop at 0; the op colour is then the lower
        // limit.
        return dst.FromRgb(PerChannel(PerChannel(d, s, [](int32_t a, int32_t b) { return std::max(a - b, 0); }),
                                      o, [](uint32_t a, uint32_t p) { return std::max(a, p); }));
    case transparent: return s == colors.bg ? dstRaw : dst.FromRgb(s);
    case addMax: return dst.FromRgb(PerChannel(s, d, [](uint32_t a, uint32_t b) { return std::max(a, b); }));
    case subOver: return dst.FromRgb(PerChannel(d, s, [](uint32_t a, uint32_t b) { return (a - b) & 0xFFFF; }));
    case adMin: return dst.FromRgb(PerChannel(s, d, [](uint32_t a, uint32_t b) { return std::min(a, b); }));
    case hilite: {
        // Only where the source marks it: background pixels take the highlight colour and back.
        if (oneBitSource ? !bit : s == colors.bg) return dstRaw;
        // The comparison is on raw values, so colours that share a palette index count as equal.
        // Pixels of neither colour stay unchanged.
        uint32_t bgRaw = dst.FromRgb(colors.bg), hiRaw = dst.FromRgb(colors.hilite);
        if (dstRaw == bgRaw) return hiRaw;
        if (dstRaw == hiRaw) return bgRaw;
        return dstRaw;
    }
    default: return dst.FromRgb(s);  // unknown arithmetic modes copy
    }
}

}  // namespace qd
