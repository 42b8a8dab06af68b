// Playing pictures back: version 1 and 2 opcodes, mapped from the picture frame onto the
// destination rectangle. Damaged data stops playback with pictureDataErr.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"
#include "platform/quickdraw/PictRecording.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDText.h"

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#endif

#include <cstring>
#include <memory>

namespace qd {

namespace {

// Where the opcodes come from: the handle, or the port's own getPicProc.
class PictSource {
public:
    // With a procedure the handle only matters for its frame, which the caller reads; the opcode
    // bytes then come from the procedure.
    PictSource(PicHandle pic, QDGetPicUPP proc) : m_pic(pic), m_proc(proc)
    {
        // The limit is the handle's real length, not the picSize field, which holds only 16 bits.
        // It is taken once, so the handle must keep its size during playback.
        m_size = size_t(GetHandleSize(reinterpret_cast<Handle>(pic)));
    }
    bool Read(uint8_t* dst, size_t n)
    {
        if (m_proc) {
            while (n > 0) {
                // Pieces of 0x4000 bytes keep the count within the positive range of SInt16. A
                // request for 40000 bytes becomes 16384, 16384 and 7232.
                size_t piece = std::min<size_t>(n, 0x4000);
                m_proc(dst, SInt16(piece));
                dst += piece;
                n -= piece;
                m_offset += piece;
            }
            // The procedure returns no status, so reading through it cannot report the end of the
            // data.
            return true;
        }
        // If the offset were past the end, the unsigned subtraction would wrap and the first test
        // could pass; the second test catches that. With 30 bytes and offset 10, a read of 20
        // succeeds and a read of 21 fails without moving the offset.
        if (n > m_size - m_offset || m_offset > m_size) return false;
        // The handle is dereferenced again for each read, because drawing between reads may move a
        // relocatable block.
        std::memcpy(dst, *reinterpret_cast<Handle>(m_pic) + m_offset, n);
        m_offset += n;
        return true;
    }
    size_t Offset() const { return m_offset; }
    bool FromProc() const { return m_proc != nullptr; }

private:
    PicHandle m_pic;
    QDGetPicUPP m_proc;
    size_t m_size = 0;
    size_t m_offset = 10;  // after picSize and picFrame
};

// Snapshot of the port fields that opcodes overwrite, put back by the destructor however playback
// ends. Its clip copy is also the limit that the player holds the picture's clip to.
struct SavedState {
    explicit SavedState(GrafPort* p)
        : port(p), pnLoc(p->pnLoc), pnSize(p->pnSize), pnMode(p->pnMode), pnPat(p->pnPat),
          bkPat(p->bkPat), fillPat(p->fillPat), fg(p->fg), bg(p->bg), op(p->op),
          txFont(p->txFont), txSize(p->txSize), txMode(p->txMode), txFace(p->txFace),
          spExtra(p->spExtra), chExtra(p->chExtra), clip(RegionOrEmpty(p->clipRgn))
    {
    }
    ~SavedState()
    {
        port->pnLoc = pnLoc; port->pnSize = pnSize; port->pnMode = pnMode; port->pnPat = pnPat;
        port->bkPat = bkPat; port->fillPat = fillPat; port->fg = fg; port->bg = bg; port->op = op;
        port->txFont = txFont; port->txSize = txSize; port->txMode = txMode; port->txFace = txFace;
        port->spExtra = spExtra; port->chExtra = chExtra;
        // The saved shape is written back into the port's existing region handle, so the handle
        // itself stays the same throughout.
        WriteRegion(port->clipRgn, clip);
    }
    GrafPort* port;
    Point pnLoc, pnSize;
    SInt16 pnMode;
    Pattern pnPat, bkPat, fillPat;
    RGBColor fg, bg, op;
    SInt16 txFont, txSize, txMode;
    Style txFace;
    Fixed spExtra;
    SInt16 chExtra;
    RegionShape clip;
};

// Interprets one picture. Run finds the version and fetches opcodes, and Op reads the operands and
// draws. A failed read clears m_ok, which stays false, so a group of operands can be read first
// and checked once before drawing.
class Player {
public:
    Player(GrafPort* port, PictSource& src, const Rect& frame, const Rect& dst, const RegionShape& clip)
        : m_port(port), m_src(src), m_frame(frame), m_dst(dst), m_clip(clip)
    {
    }

    bool Run()
    {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        // Version 1 starts with the one-byte opcode 0x11 and version byte 0x01. Version 2 starts
        // with the word 0x0011 followed by the word 0x02FF.
        if (b[0] == 0x11 && b[1] == 0x01) {
            m_v2 = false;
        } else if (b[0] == 0x00 && b[1] == 0x11) {
            uint16_t v = U16();
            if (!m_ok || v != 0x02FF) return Fail();
            m_v2 = true;
        } else {
            return Fail();
        }
        // Each opcode is read whole before it draws; a bounded count guards against loops in
        // data from a procedure that never ends.
        for (long count = 0; m_ok && count < 50'000'000; ++count) {
            // Version 2 opcodes start at even offsets, so a pad byte follows odd-length data. A
            // long text opcode at offset 40 with 4 characters takes 2 + 4 + 1 + 4 bytes and ends
            // at 51; one byte is dropped and the next opcode is read at 52.
            if (m_v2 && (m_src.Offset() % 2) != 0) {
                uint8_t pad;
                if (!Bytes(&pad, 1)) return false;
            }
            uint16_t opcode;
            if (m_v2) opcode = U16();
            else {
                uint8_t o;
                if (!Bytes(&o, 1)) return false;
                opcode = o;
            }
            // A failed U16 yields 0, which would pass for opNOP, so the flag must be checked
            // before the opcode is used.
            if (!m_ok) return false;
            // Only the end opcode counts as success. Data that runs out before it fails, as does
            // reaching the opcode limit.
            if (opcode == pict::opEndPic) return true;
            if (!Op(opcode)) return Fail();
        }
        return Fail();
    }

private:
    bool Fail() { m_ok = false; return false; }
    bool Bytes(uint8_t* dst, size_t n)
    {
        // After one failure the source is not asked again and dst is left unwritten, which is why
        // the integer readers below start from zero. A request for 0 bytes does not reach the
        // source.
        if (m_ok && n && !m_src.Read(dst, n)) m_ok = false;
        return m_ok;
    }
    uint16_t U16() { uint8_t b[2] = {0, 0}; Bytes(b, 2); return uint16_t(b[0] << 8 | b[1]); }
    int16_t S16() { return int16_t(U16()); }
    // The high word is read in its own statement, since the order of two reads inside one
    // expression would not be fixed.
    uint32_t U32() { uint32_t hi = U16(); return hi << 16 | U16(); }
    uint8_t U8() { uint8_t b = 0; Bytes(&b, 1); return b; }
    // Points are stored vertical coordinate first.
    Point Pt() { Point p; p.v = S16(); p.h = S16(); return p; }
    Rect R() { Rect r; r.top = S16(); r.left = S16(); r.bottom = S16(); r.right = S16(); return r; }
    RGBColor Rgb() { RGBColor c; c.red = U16(); c.green = U16(); c.blue = U16(); return c; }
    Pattern Pat() { Pattern p; Bytes(p.pat, 8); return p; }
    // Skipped bytes are really read, because a procedure can only be advanced by asking it for
    // data. Skipping 600 bytes takes reads of 256, 256 and 88.
    bool Skip(size_t n)
    {
        uint8_t buf[256];
        while (m_ok && n) { size_t k = std::min(n, sizeof buf); Bytes(buf, k); n -= k; }
        return m_ok;
    }

    // Picture coordinates to port coordinates.
    int MapH(int h) const
    {
        int fw = m_frame.right - m_frame.left, dw = m_dst.right - m_dst.left;
        // Equal widths give a plain shift with no rounding. Otherwise the distance from the
        // frame's left edge is scaled: with a frame of 0 to 100 and a destination of 50 to 250, h
        // = 25 gives 50 + 25 * 200 / 100 = 100. The 64-bit product cannot overflow, and a zero
        // width divides by 1.
        return fw == dw ? h - m_frame.left + m_dst.left : m_dst.left + int((int64_t(h - m_frame.left) * dw) / (fw ? fw : 1));
    }
    int MapV(int v) const
    {
        int fh = m_frame.bottom - m_frame.top, dh = m_dst.bottom - m_dst.top;
        return fh == dh ? v - m_frame.top + m_dst.top : m_dst.top + int((int64_t(v - m_frame.top) * dh) / (fh ? fh : 1));
    }
    // The origin is added in picture coordinates, before scaling, so an origin change is scaled
    // along with the point.
    Point MapPt(Point p) const { return Point{SInt16(MapV(p.v + m_origin.v)), SInt16(MapH(p.h + m_origin.h))}; }
    Rect MapR(const Rect& r) const
    {
        return Rect{SInt16(MapV(r.top + m_origin.v)), SInt16(MapH(r.left + m_origin.h)),
                    SInt16(MapV(r.bottom + m_origin.v)), SInt16(MapH(r.right + m_origin.h))};
    }

    // Reads a region whose leading size word counts itself, and leaves the shape in port
    // coordinates. The size word is put back into the buffer so the offsets match those
    // ParseRegion uses.
    bool ReadRegionBytes(pict::Bytes& bytes, RegionShape& shape)
    {
        uint16_t size = U16();
        // Ten bytes are the size word and the box. A smaller size would leave no whole box to
        // parse, and below 2 the subtraction further down would wrap.
        if (!m_ok || size < 10) return false;
        bytes.assign(size, 0);
        bytes[0] = uint8_t(size >> 8);
        bytes[1] = uint8_t(size);
        if (!Bytes(bytes.data() + 2, size - 2u)) return false;
        return ParseRegion(bytes, shape);
    }

    // Expects the complete region bytes, at least 10 of them, since the box is read without a
    // length check. Uses the current origin, so the result belongs to the moment of the call.
    bool ParseRegion(const pict::Bytes& bytes, RegionShape& shape)
    {
        auto at = [&](size_t i) { return int16_t(bytes[i] << 8 | bytes[i + 1]); };
        Rect box{at(2), at(4), at(6), at(8)};
        // A region with no data after its box is simply that rectangle.
        if (bytes.size() == 10) {
            shape = RegionShape::FromRect(box);
        } else {
            std::vector<int16_t> pts;
            for (size_t i = 10; i + 1 < bytes.size(); i += 2) pts.push_back(at(i));
            if (!RegionShape::FromInversionPoints(pts.data(), pts.size(), shape)) return false;
        }
        // Into port coordinates.
        if (m_frame.right - m_frame.left == m_dst.right - m_dst.left &&
            m_frame.bottom - m_frame.top == m_dst.bottom - m_dst.top) {
            // Same size means a pure move, which needs no temporary region. With origin 5, frame
            // left 10 and destination left 100 the shape moves by 5 + 90 = 95, so h = 20 lands on
            // 115, just as MapPt would place it.
            shape = shape.Offset(MapH(m_origin.h) - MapH(0), MapV(m_origin.v) - MapV(0))
                        .Offset(m_dst.left - m_frame.left, m_dst.top - m_frame.top);
        } else {
            RgnHandle h = NewRgn();
            WriteRegion(h, shape);
            Rect from = m_frame, to = m_dst;
            // Moving the source rectangle back by the origin equals moving the shape forward by
            // it. With frame left 0 and origin 10 the rectangle starts at -10, so h = 5 lies 15
            // from its edge, the same as MapH(5 + 10).
            OffsetRect(&from, SInt16(-m_origin.h), SInt16(-m_origin.v));
            MapRgn(h, &from, &to);
            ReadRegion(h, shape);
            DisposeRgn(h);
        }
        return true;
    }

    // The caller owns the returned handle and must dispose of it; it is null when the region could
    // not be allocated.
    RgnHandle TempRegion(const RegionShape& shape)
    {
        RgnHandle h = NewRgn();
        if (h) WriteRegion(h, shape);
        return h;
    }

    // The count comes from a single byte, so at most 255 characters arrive and the 256-byte buffer
    // holds them.
    bool Text(Point at, int count)
    {
        uint8_t text[256];
        if (!Bytes(text, size_t(count))) return false;
        // The location is kept unmapped, because the relative text opcodes add their offsets in
        // picture coordinates.
        m_textLoc = at;
        Point p = MapPt(at);
        MoveTo(p.h, p.v);
        DrawText(text, 0, SInt16(count));
        return true;
    }

    // Reads the whole opcode before drawing, then wraps the decoded pixels in a BitMap or PixMap
    // without copying them. The record points into op, so op must live until CopyBits returns.
    bool Pixels(uint16_t opcode)
    {
        pict::PixelOp op;
        auto read = [this](uint8_t* dst, size_t n) { return Bytes(dst, n); };
        if (!pict::ReadPixelOp(opcode, read, op)) return false;
        pict::PixelImage& img = op.image;
        CTabHandle table = nullptr;
        PixMap pm{};
        BitMap bm{};
        const BitMap* bits;
        if (img.isBitMap) {
            bm.baseAddr = reinterpret_cast<Ptr>(img.pixels.data());
            bm.rowBytes = SInt16(img.rowBytes);
            bm.bounds = img.bounds;
            bits = &bm;
        } else {
            pm.baseAddr = reinterpret_cast<Ptr>(img.pixels.data());
            // The flag in the high bits of rowBytes is what tells CopyBits that the record it
            // receives as a BitMap is really a PixMap.
            pm.rowBytes = SInt16(kPixMapFlag | img.rowBytes);
            pm.bounds = img.bounds;
            pm.pixelSize = SInt16(img.depth);
            // Depths of 16 and 32 hold their colours directly in three components; smaller depths
            // hold one index into the table.
            pm.pixelType = img.depth >= 16 ? RGBDirect : 0;
            pm.cmpCount = img.depth >= 16 ? 3 : 1;
            pm.hRes = img.hRes;
            pm.vRes = img.vRes;
            if (!img.table.empty()) {
                // The table is a header followed by one ColorSpec per colour; ctSize then holds
                // the last index, so 256 colours store 255.
                Size size = Size(offsetof(ColorTable, ctTable) + img.table.size() * sizeof(ColorSpec));
                table = reinterpret_cast<CTabHandle>(NewHandleClear(size));
                if (!table) return false;
                (**table).ctSeed = NextSeed();
                (**table).ctFlags = SInt16(0x8000);
                (**table).ctSize = SInt16(img.table.size() - 1);
                for (size_t i = 0; i < img.table.size(); ++i)
                    (**table).ctTable[i] = ColorSpec{SInt16(i), {img.table[i].r, img.table[i].g, img.table[i].b}};
                pm.pmTable = table;
            }
            bits = reinterpret_cast<const BitMap*>(&pm);
        }
        RgnHandle mask = nullptr;
        if (!op.maskRegion.empty()) {
            RegionShape shape;
            // The colour table already exists here, so this early exit has to release it.
            if (!ParseRegion(op.maskRegion, shape)) { DisposeCTable(table); return false; }
            mask = TempRegion(shape);
        }
        // Only the destination is mapped. The source rectangle stays in the image's own
        // coordinates, and the mask was already brought to port coordinates by ParseRegion.
        Rect dst = MapR(op.dstRect);
        CopyBits(bits, GetPortBitMapForCopyBits(m_port), &op.srcRect, &dst, op.mode, mask);
        if (mask) DisposeRgn(mask);
        DisposeCTable(table);
        return true;
    }

    bool Op(uint16_t opcode);

    GrafPort* m_port;
    PictSource& m_src;
    Rect m_frame, m_dst;
    bool m_ok = true;
    bool m_v2 = true;
    RegionShape m_clip;
    // End of the last line in picture coordinates, where the "from" line opcodes start. It is
    // mapped again at each use, so a later origin change affects it.
    Point m_pen{0, 0};
    Point m_origin{0, 0};
    Point m_textLoc{0, 0};
    Point m_ovSize{0, 0};
    // The last shape of each family, in picture coordinates, for the "same" opcodes, which map it
    // afresh.
    Rect m_lastRect{}, m_lastRRect{}, m_lastOval{}, m_lastArc{};
    // Unlike the shapes above, this one is already in port coordinates, because ParseRegion maps
    // it while reading.
    RegionShape m_lastRgn;
    std::vector<Point> m_lastPoly;
};

// Carries out one opcode, consuming exactly its operands; false stops playback. Single opcodes are
// handled in the switch, shape opcodes by their bit pattern, and what remains is skipped by
// length.
bool Player::Op(uint16_t opcode)
{
    GrafPort* p = m_port;
    switch (opcode) {
    case pict::opNOP: case pict::opDefHilite: case 0x0017: case 0x0018: case 0x0019: return true;
    case pict::opClip: {
        pict::Bytes bytes;
        RegionShape shape;
        if (!ReadRegionBytes(bytes, shape)) return false;
        // The picture's clip never reaches beyond the port's own.
        WriteRegion(p->clipRgn, RegionShape::Combine(shape, m_clip, AreaOp::Sect));
        return true;
    }
    case pict::opBkPat: p->bkPat = Pat(); return m_ok;
    case pict::opTxFont: p->txFont = S16(); return m_ok;
    // In version 2 the face byte is followed by a filler byte, read here as part of the operand.
    case pict::opTxFace: p->txFace = U8(); if (m_v2) U8(); return m_ok;
    case pict::opTxMode: p->txMode = S16(); return m_ok;
    case pict::opSpExtra: p->spExtra = Fixed(U32()); return m_ok;
    case pict::opPnSize: p->pnSize = Pt(); return m_ok;
    case pict::opPnMode: p->pnMode = S16(); return m_ok;
    case pict::opPnPat: p->pnPat = Pat(); return m_ok;
    case pict::opFillPat: p->fillPat = Pat(); return m_ok;
    case pict::opOvSize: m_ovSize = Pt(); return m_ok;
    // Offsets accumulate, and the horizontal one comes first, unlike in a point. Two opcodes with
    // dh 10 and 5 leave the origin at 15.
    case pict::opOrigin: { SInt16 dh = S16(), dv = S16(); m_origin.h = SInt16(m_origin.h + dh); m_origin.v = SInt16(m_origin.v + dv); return m_ok; }
    case pict::opTxSize: p->txSize = S16(); return m_ok;
    case pict::opFgColor: { SInt32 c = SInt32(U32()); ForeColor(c); return m_ok; }
    case pict::opBkColor: { SInt32 c = SInt32(U32()); BackColor(c); return m_ok; }
    case pict::opTxRatio: return Skip(8);
    // A repeated version opcode carries one byte in version 1 and a word in version 2.
    case pict::opVersion: return Skip(m_v2 ? 2 : 1);
    case pict::opPnLocHFrac: case pict::opChExtra: return Skip(2);
    case pict::opRGBFgCol: p->fg = Rgb(); return m_ok;
    case pict::opRGBBkCol: p->bg = Rgb(); return m_ok;
    case pict::opHiliteMode: return true;
    case pict::opHiliteColor: p->hiliteColor = Rgb(); return m_ok;
    case pict::opOpColor: p->op = Rgb(); return m_ok;
    case pict::opLine: { Point a = Pt(), b = Pt(); if (!m_ok) return false; m_textLoc = b; Point ma = MapPt(a), mb = MapPt(b); MoveTo(ma.h, ma.v); LineTo(mb.h, mb.v); m_pen = b; return true; }
    case pict::opLineFrom: { Point b = Pt(); if (!m_ok) return false; Point mb = MapPt(b); Point ma = MapPt(m_pen); MoveTo(ma.h, ma.v); LineTo(mb.h, mb.v); m_pen = b; return true; }
    case pict::opShortLine: {
        Point a = Pt();
        // The offsets are signed bytes, horizontal first, so 0xFE means -2.
        int8_t dh = int8_t(U8()), dv = int8_t(U8());
        if (!m_ok) return false;
        // Added before mapping, so the short offset scales with the picture. From v = 10, h = 20
        // with dh = 5 and dv = -2 the line ends at v = 8, h = 25.
        Point b{SInt16(a.v + dv), SInt16(a.h + dh)};
        Point ma = MapPt(a), mb = MapPt(b);
        MoveTo(ma.h, ma.v); LineTo(mb.h, mb.v); m_pen = b;
        return true;
    }
    case pict::opShortLineFrom: {
        int8_t dh = int8_t(U8()), dv = int8_t(U8());
        if (!m_ok) return false;
        Point b{SInt16(m_pen.v + dv), SInt16(m_pen.h + dh)};
        Point ma = MapPt(m_pen), mb = MapPt(b);
        MoveTo(ma.h, ma.v); LineTo(mb.h, mb.v); m_pen = b;
        return true;
    }
    case pict::opLongText: { Point at = Pt(); int n = U8(); return m_ok && Text(at, n); }
    // Text offsets are unsigned here, 0 to 255, so they only move right or down from the last text
    // location.
    case pict::opDHText: { int dh = U8(); int n = U8(); Point at{m_textLoc.v, SInt16(m_textLoc.h + dh)}; return m_ok && Text(at, n); }
    case pict::opDVText: { int dv = U8(); int n = U8(); Point at{SInt16(m_textLoc.v + dv), m_textLoc.h}; return m_ok && Text(at, n); }
    case pict::opDHDVText: { int dh = U8(); int dv = U8(); int n = U8(); Point at{SInt16(m_textLoc.v + dv), SInt16(m_textLoc.h + dh)}; return m_ok && Text(at, n); }
    case pict::opFontName: { uint16_t len = U16(); return m_ok && Skip(len); }
    case pict::opShortComment: return Skip(2);
    case pict::opLongComment: { U16(); uint16_t len = U16(); return m_ok && Skip(len); }
    case pict::opHeader: return Skip(24);
    case pict::opBitsRect: case pict::opBitsRgn: case pict::opPackBitsRect: case pict::opPackBitsRgn:
    case pict::opDirectBitsRect: case pict::opDirectBitsRgn:
        return Pixels(opcode);
    default: break;
    }
    uint16_t kind = opcode & 0xFFF8;
    int verb = opcode & 7;
    // The low three bits are the verb, bit 3 asks for the previous shape, and the high digit is
    // the family. 0x59 is verb 1, same shape, family 0x50: paint the last oval again. Verbs 5 to 7
    // fall through to the reserved lengths.
    if (opcode >= 0x30 && opcode <= 0x8F && verb <= 4) {
        bool same = (opcode & 8) != 0;
        uint16_t family = kind & 0xF0;
        switch (family) {
        case 0x30: case 0x40: case 0x50: case 0x60: {
            Rect* last = family == 0x30 ? &m_lastRect : family == 0x40 ? &m_lastRRect : family == 0x50 ? &m_lastOval : &m_lastArc;
            if (!same) *last = R();
            SInt16 start = 0, arc = 0;
            // The angles follow even a "same" arc, which reuses only the rectangle.
            if (family == 0x60) { start = S16(); arc = S16(); }
            if (!m_ok) return false;
            Rect r = MapR(*last);
            CQDProcs* procs = p->procs;
            // A drawing procedure installed in the port takes precedence over the standard one,
            // here and for the other shapes.
            if (family == 0x30) (procs && procs->rectProc) ? procs->rectProc(GrafVerb(verb), &r) : StdRect(GrafVerb(verb), &r);
            else if (family == 0x40) (procs && procs->rRectProc) ? procs->rRectProc(GrafVerb(verb), &r, m_ovSize.h, m_ovSize.v) : StdRRect(GrafVerb(verb), &r, m_ovSize.h, m_ovSize.v);
            else if (family == 0x50) (procs && procs->ovalProc) ? procs->ovalProc(GrafVerb(verb), &r) : StdOval(GrafVerb(verb), &r);
            else (procs && procs->arcProc) ? procs->arcProc(GrafVerb(verb), &r, start, arc) : StdArc(GrafVerb(verb), &r, start, arc);
            return true;
        }
        case 0x70: {
            if (!same) {
                uint16_t size = U16();
                // The size counts its own word, the 8-byte box and 4 bytes per point, so 26 means
                // 4 points and 27 is damaged.
                if (!m_ok || size < 10 || (size - 10) % 4 != 0) return false;
                // The box is read only to move past it.
                R();
                m_lastPoly.clear();
                for (int i = 0; i < (size - 10) / 4; ++i) m_lastPoly.push_back(Pt());
                if (!m_ok) return false;
            }
            size_t n = m_lastPoly.size();
            Handle h = NewHandleClear(Size(10 + n * 4));
            if (!h) return false;
            PolyHandle poly = reinterpret_cast<PolyHandle>(h);
            (**poly).polySize = SInt16(10 + n * 4);
            // Points are mapped into a temporary polygon at each draw, leaving the stored ones in
            // picture coordinates for the next "same" opcode.
            for (size_t i = 0; i < n; ++i) (**poly).polyPoints[i] = MapPt(m_lastPoly[i]);
            CQDProcs* procs = p->procs;
            (procs && procs->polyProc) ? procs->polyProc(GrafVerb(verb), poly) : StdPoly(GrafVerb(verb), poly);
            DisposeHandle(h);
            return true;
        }
        case 0x80: {
            if (!same) {
                pict::Bytes bytes;
                if (!ReadRegionBytes(bytes, m_lastRgn)) return false;
            }
            RgnHandle rgn = TempRegion(m_lastRgn);
            CQDProcs* procs = p->procs;
            (procs && procs->rgnProc) ? procs->rgnProc(GrafVerb(verb), rgn) : StdRgn(GrafVerb(verb), rgn);
            DisposeRgn(rgn);
            return true;
        }
        default: break;
        }
    }
    int length = pict::ReservedOpcodeLength(opcode);
    if (!m_v2 && opcode >= 0x100) return false;
    switch (length) {
    case -1: return false;
    case -2: { uint16_t n = U16(); return m_ok && Skip(n); }
    // Here the count includes its own two bytes, so a count of 10 leaves 8 to skip, and one below
    // 2 would wrap.
    case -3: { uint16_t n = U16(); return m_ok && n >= 2 && Skip(n - 2u); }
    // The bound rejects absurd 32-bit counts before any of the data is read.
    case -4: { uint32_t n = U32(); return m_ok && n < (1u << 30) && Skip(n); }
    default: return Skip(size_t(length));
    }
}

}  // namespace
}  // namespace qd

// Clears the record before filling it, so entries not set here are empty. A caller can then
// replace single procedures.
void SetStdCProcs(CQDProcs* procs)
{
    if (!procs) return;
    *procs = CQDProcs{};
    procs->textProc = StdText;
    procs->lineProc = StdLine;
    procs->rectProc = StdRect;
    procs->rRectProc = StdRRect;
    procs->ovalProc = StdOval;
    procs->arcProc = StdArc;
    procs->polyProc = StdPoly;
    procs->rgnProc = StdRgn;
    procs->bitsProc = StdBits;
    procs->commentProc = StdComment;
    procs->txMeasProc = StdTxMeas;
    // DrawPicture compares against this very function to decide that it may read the handle
    // directly.
    procs->getPicProc = StdGetPic;
    procs->putPicProc = StdPutPic;
    procs->opcodeProc = StdOpcode;
}

void SetStdProcs(QDProcs* procs)
{
    SetStdCProcs(procs);
}

void StdGetPic(void*, SInt16)
{
    // Playback reads the handle itself when the port has the standard procedure.
}

void StdOpcode(const Rect*, const Rect*, UInt16, SInt16)
{
}

// Gives an empty rectangle and sets pictureDataErr for a bad handle or one shorter than 10 bytes.
// Success leaves the error value alone, and a null outRect is just returned.
Rect* QDGetPictureBounds(PicHandle picH, Rect* outRect)
{
    if (!outRect) return outRect;
    *outRect = Rect{0, 0, 0, 0};
    Handle h = reinterpret_cast<Handle>(picH);
    if (!h || !IsValidHandle(h) || !*h || GetHandleSize(h) < 10) {
        qd::SetError(pictureDataErr);
        return outRect;
    }
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    // Assembling the bytes by hand reads the big-endian fields correctly on any host.
    auto at = [&](int i) { return SInt16(p[i] << 8 | p[i + 1]); };
    *outRect = Rect{at(2), at(4), at(6), at(8)};
    return outRect;
}

void DrawPicture(PicHandle pic, const Rect* dstRect)
{
    Handle h = reinterpret_cast<Handle>(pic);
    if (!h || !IsValidHandle(h) || !*h || GetHandleSize(h) < 10 || !dstRect) {
        qd::SetError(pictureDataErr);
        return;
    }
    GrafPtr port = qd::ThePort();
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    // An empty frame or destination counts as success with nothing drawn; it also keeps zero
    // widths and heights out of the scaling.
    if (EmptyRect(&frame) || EmptyRect(dstRect)) {
        qd::SetError(noErr);
        return;
    }
    CQDProcs* procs = port->procs;
    QDGetPicUPP reader = (procs && procs->getPicProc && procs->getPicProc != StdGetPic) ? procs->getPicProc : nullptr;
    qd::PictSource source(pic, reader);
    bool ok;
    {
        // Must come before the resets below, which would otherwise be saved as the port's own
        // state. The block ends before the result is recorded, so the port is restored by then.
        qd::SavedState saved(port);
        PenNormal();
        // Pictures start from fixed defaults, so the result does not depend on the pen, text or
        // colours the caller had set.
        port->txFont = 0; port->txSize = 0; port->txFace = 0; port->txMode = srcOr;
        port->fg = {0, 0, 0};
        port->bg = {0xFFFF, 0xFFFF, 0xFFFF};
        std::memset(port->bkPat.pat, 0, 8);
        qd::Player player(port, source, frame, *dstRect, saved.clip);
        ok = player.Run();
    }
    // On failure, whatever was drawn before the damaged opcode stays in the port.
    qd::SetError(ok ? OSErr(noErr) : OSErr(pictureDataErr));
}

// A null or invalid handle is ignored without setting an error.
void KillPicture(PicHandle pic)
{
    Handle h = reinterpret_cast<Handle>(pic);
    if (h && IsValidHandle(h))
        DisposeHandle(h);
}

PicHandle GetPicture(SInt16 pictureID)
{
#if VELMORA_QUICKDRAW_HAVE_RESOURCES
    Handle h = GetResource(FourCC("PICT"), pictureID);
    // The resource error is only consulted when no handle came back.
    qd::SetError(h ? OSErr(noErr) : ResError());
    return reinterpret_cast<PicHandle>(h);
#else
    // Built without resource support, every request reports the picture as not found.
    qd::SetError(resNotFound);
    return nullptr;
#endif
}
