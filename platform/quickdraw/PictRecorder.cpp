// Recording into an open picture: opcodes go to the port's putPicProc when it has its own,
// else into the picture handle. State opcodes precede each drawing opcode when state changed.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"
#include "platform/quickdraw/PictRecording.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDText.h"

#include <algorithm>
#include <cstring>

namespace qd {

namespace {

// Turns drawing calls into PICT opcodes while a picture is open on a port. OpenCPicture attaches a
// PictureRecording to the current port and writes the header. The Record functions then build
// opcode bytes, and for drawing opcodes RecordState first emits whatever state differs from the
// copy kept in the recording. Sink passes the bytes to the port's own put-picture procedure or
// appends them to the handle. ClosePicture adds the end opcode, fills in the size field and drops
// the recording; without an open picture the Record functions return early.
bool SameColor(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
bool SamePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(a.pat, b.pat, 8) == 0;
}

// A port that names StdPutPic itself counts as having no procedure of its own, so Sink appends
// straight to the handle for it. RecordBits asks the same question before it drops a pad byte, so
// both sides agree on who aligns the data.
bool HasOwnPutPic(const GrafPort* port)
{
    const CQDProcs* procs = port->procs;
    return procs && procs->putPicProc && procs->putPicProc != StdPutPic;
}

// The picture size the handle shows: a put-picture procedure keeps it up to date, or not.
uint16_t SizeField(const PictureRecording* rec)
{
    // The size is the handle's first two bytes, high byte first: 0x01 0x2C reads as 300. The
    // handle is dereferenced afresh at each call because growing it can move the block.
    const UInt8* p = reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(rec->pic));
    return uint16_t(p[0] << 8 | p[1]);
}

// A recording that has failed once takes no more bytes, so nothing is appended behind a gap. An
// empty buffer, which RecordState produces when no state has changed, ends here too.
void Sink(GrafPort* port, const Bytes& data)
{
    PictureRecording* rec = port->picture;
    if (!rec || rec->failed || data.empty())
        return;
    CQDProcs* procs = port->procs;
    if (HasOwnPutPic(port)) {
        // QuickDraw aligns an opcode by the size field: a procedure that leaves the field
        // alone aligns the data itself.
        if (rec->unaligned && SizeField(rec) % 2) {
            const UInt8 pad = 0;
            procs->putPicProc(&pad, 1);
            rec->total += 1;
        }
        // Cleared whether or not a pad byte went out: the flag concerns the opcode just before
        // this one, and RecordBits sets it again after its own call.
        rec->unaligned = false;
        // The procedure takes a 16-bit count: hand over large opcodes in pieces.
        size_t done = 0;
        // Pieces of 0x4000 keep the count inside the positive range of SInt16: 40000 bytes go out
        // as 16384, 16384 and 7232.
        while (done < data.size()) {
            size_t n = std::min<size_t>(data.size() - done, 0x4000);
            procs->putPicProc(data.data() + done, SInt16(n));
            done += n;
        }
    } else {
        Handle h = reinterpret_cast<Handle>(rec->pic);
        // The old size is the offset at which the new bytes land, so it is taken before the
        // resize. *h is read again afterwards, as the block may have moved while growing.
        Size old = GetHandleSize(h);
        SetHandleSize(h, old + Size(data.size()));
        if (MemError() != noErr) {
            rec->failed = true;
            SetError(noMemForPictPlaybackErr);
            return;
        }
        std::memcpy(*h + old, data.data(), data.size());
    }
    rec->total += uint32_t(data.size());
}

void Color(Bytes& b, uint16_t opcode, const RGBColor& c)
{
    Put16(b, opcode);
    Put16(b, c.red); Put16(b, c.green); Put16(b, c.blue);
}

void PatternOp(Bytes& b, uint16_t opcode, const Pattern& p)
{
    Put16(b, opcode);
    b.insert(b.end(), p.pat, p.pat + 8);
}

// State opcodes the next drawing opcode relies on.
void RecordState(GrafPort* port, bool pen, bool fill, bool back, bool text)
{
    // Each block compares a port field with the copy in the recording, writes an opcode on a
    // difference and updates the copy. Opcode and copy must change together: a copy updated
    // without its opcode would leave the picture drawing with the old value.
    PictureRecording* rec = port->picture;
    Bytes b;
    RegionShape clip = RegionOrEmpty(port->clipRgn);
    // While clipKnown is false the clip is written even if it equals the stored shape, so the
    // picture states its clip before a drawing opcode depends on it.
    if (!rec->clipKnown || !(clip == rec->clip)) {
        Put16(b, pict::opClip);
        PutRegion(b, clip);
        rec->clip = clip;
        rec->clipKnown = true;
    }
    if (!SameColor(port->fg, rec->fg)) { Color(b, pict::opRGBFgCol, port->fg); rec->fg = port->fg; }
    if (!SameColor(port->bg, rec->bg)) { Color(b, pict::opRGBBkCol, port->bg); rec->bg = port->bg; }
    if (!rec->opKnown || !SameColor(port->op, rec->op)) {
        Color(b, pict::opOpColor, port->op);
        rec->op = port->op;
        rec->opKnown = true;
    }
    // The flags name the state the coming opcode uses. A field that is skipped keeps its old copy,
    // so the difference is still there later: a pen size changed before a text is written with the
    // next line.
    if (pen) {
        if (port->pnSize.h != rec->pnSize.h || port->pnSize.v != rec->pnSize.v) {
            Put16(b, pict::opPnSize);
            PutPoint(b, port->pnSize);
            rec->pnSize = port->pnSize;
        }
        if (port->pnMode != rec->pnMode) { Put16(b, pict::opPnMode); Put16(b, uint16_t(port->pnMode)); rec->pnMode = port->pnMode; }
        if (!SamePattern(port->pnPat, rec->pnPat)) { PatternOp(b, pict::opPnPat, port->pnPat); rec->pnPat = port->pnPat; }
    }
    if (fill && !SamePattern(port->fillPat, rec->fillPat)) { PatternOp(b, pict::opFillPat, port->fillPat); rec->fillPat = port->fillPat; }
    if (back && !SamePattern(port->bkPat, rec->bkPat)) { PatternOp(b, pict::opBkPat, port->bkPat); rec->bkPat = port->bkPat; }
    if (text) {
        if (!rec->fontNamed || port->txFont != rec->txFont) {
            Str255 name;
            GetFontName(port->txFont, name);
            Put16(b, pict::opFontName);
            // The length counts the font number, the length byte and the characters, but not the
            // pad: a six-letter name gives 2 + 1 + 6 = 9. With the opcode and the length word that
            // makes 13 bytes, so a zero follows. Testing the size of the whole buffer works
            // because the opcodes before this one all have even length.
            Put16(b, uint16_t(2 + 1 + name[0]));
            Put16(b, uint16_t(port->txFont));
            b.insert(b.end(), name, name + 1 + name[0]);
            if (b.size() % 2) b.push_back(0);
            Put16(b, pict::opTxFont);
            Put16(b, uint16_t(port->txFont));
            rec->txFont = port->txFont;
            rec->fontNamed = true;
        }
        if (port->txSize != rec->txSize) { Put16(b, pict::opTxSize); Put16(b, uint16_t(port->txSize)); rec->txSize = port->txSize; }
        // The face is a single byte; the zero after it keeps the opcode's length even.
        if (port->txFace != rec->txFace) { Put16(b, pict::opTxFace); b.push_back(port->txFace); b.push_back(0); rec->txFace = port->txFace; }
        if (port->txMode != rec->txMode) { Put16(b, pict::opTxMode); Put16(b, uint16_t(port->txMode)); rec->txMode = port->txMode; }
    }
    Sink(port, b);
}

}  // namespace

// An empty or rectangular region is fully described by its bounds, so it takes just the size word
// and the rectangle, 10 bytes. Other shapes add their inversion points as 16-bit values: 20 of
// them make a size of 10 + 40 = 50.
void PutRegion(Bytes& b, const RegionShape& shape)
{
    std::vector<int16_t> points;
    if (!shape.IsEmpty() && !shape.IsRect())
        points = shape.InversionPoints();
    size_t size = 10 + points.size() * 2;
    Put16(b, uint16_t(size > 0xFFFF ? 0xFFFF : size));
    PutRect(b, shape.Bounds());
    for (int16_t p : points) Put16(b, uint16_t(p));
}

// Lines and frames that define a polygon or region go there, not into the picture.
static bool Defining(const GrafPort* port)
{
    return port->poly || port->region;
}

// The verb is added to the opcode, so callers pass the first opcode of a shape's group: 0x30 with
// the paint verb, 1, becomes 0x31. While a polygon or region is being defined, frames are left out
// but the other verbs are still recorded.
void RecordShape(GrafPort* port, uint16_t opcode, const Bytes& payload, GrafVerb verb)
{
    if (!port->picture || (Defining(port) && verb == kQDGrafVerbFrame))
        return;
    // With a negative verb the opcode is written as given, with no state before it and no pad, so
    // the payload itself must have even length to keep the next opcode aligned.
    if (verb < 0) {  // a state opcode of its own
        Bytes b;
        Put16(b, opcode);
        b.insert(b.end(), payload.begin(), payload.end());
        Sink(port, b);
        return;
    }
    // Frame and paint draw with the pen, fill and erase with patterns of their own. Inverting
    // needs none of these, so for it the clip and the colours alone are compared.
    bool pen = verb == kQDGrafVerbFrame || verb == kQDGrafVerbPaint;
    RecordState(port, pen, verb == kQDGrafVerbFill, verb == kQDGrafVerbErase, false);
    Bytes b;
    Put16(b, uint16_t(opcode + verb));
    b.insert(b.end(), payload.begin(), payload.end());
    if (b.size() % 2) b.push_back(0);
    Sink(port, b);
}

// The opcode carries both end points, so it does not depend on where an earlier opcode left the
// pen.
void RecordLine(GrafPort* port, Point from, Point to)
{
    if (!port->picture || Defining(port))
        return;
    RecordState(port, true, false, false, false);
    Bytes b;
    Put16(b, pict::opLine);
    PutPoint(b, from);
    PutPoint(b, to);
    Sink(port, b);
}

// The count is stored in one byte, so a run is cut at 255: 600 bytes go out as 255, 255 and 90.
// Unlike lines and frames, text is recorded even while a polygon or region is being defined.
void RecordText(GrafPort* port, Point at, const uint8_t* text, int count)
{
    if (!port->picture || count <= 0)
        return;
    RecordState(port, false, false, false, true);
    Bytes b;
    // Long runs go as several texts; the pen position of each follows from the widths.
    int done = 0;
    while (done < count) {
        int n = std::min(255, count - done);
        Put16(b, pict::opLongText);
        PutPoint(b, at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), text + done, text + done + n);
        if (b.size() % 2) b.push_back(0);
        at.h = SInt16(at.h + TextWidth(text, SInt16(done), SInt16(n)));
        done += n;
    }
    Sink(port, b);
}

// Copies the source pixels into an image of its own and writes that as one pixel opcode. Nothing
// is sent until the checks have passed, including the reading of the mask, so an unusable source
// leaves the recording as it was.
void RecordBits(GrafPort* port, const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect,
                SInt16 mode, RgnHandle maskRgn)
{
    if (!port->picture)
        return;
    PixelAccess src(srcBits);
    if (!src.Valid())
        return;
    // Only the source pixels that exist are recorded; the destination shrinks to match.
    Rect s;
    if (!SectRect(&srcRect, &src.Bounds(), &s))
        return;
    Rect d = dstRect;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    if (sw <= 0 || sh <= 0) return;
    // The edges move in the same proportion as the source edges, which keeps the scale. With
    // srcRect from 0 to 100, a map that ends at 50 and dstRect from 0 to 200, the right edge
    // becomes 0 + 50 * 200 / 100 = 100.
    d.left = SInt16(dstRect.left + (s.left - srcRect.left) * dw / sw);
    d.right = SInt16(dstRect.left + (s.right - srcRect.left) * dw / sw);
    d.top = SInt16(dstRect.top + (s.top - srcRect.top) * dh / sh);
    d.bottom = SInt16(dstRect.top + (s.bottom - srcRect.top) * dh / sh);

    pict::PixelOp op;
    pict::PixelImage& img = op.image;
    img.isBitMap = src.IsBitMap();
    img.depth = src.Depth();
    img.bounds = s;
    int w = s.right - s.left, h = s.bottom - s.top;
    if (src.Direct()) {
        img.rowBytes = w * (img.depth / 8);
    } else {
        // Rows are rounded up to whole 16-bit words: 17 pixels of depth 1 give (17 + 15) / 16 * 2
        // = 4 bytes.
        img.rowBytes = (w * img.depth + 15) / 16 * 2;
        for (const Rgb16& c : src.Palette()) img.table.push_back({c.r, c.g, c.b});
    }
    // A source that is not a BitMap had the pixel-map flag set, which is what makes the cast
    // valid. A resolution of zero becomes 72 dpi in 16.16 fixed point.
    if (!img.isBitMap && srcBits) {
        const PixMap* pm = reinterpret_cast<const PixMap*>(srcBits);
        img.hRes = pm->hRes ? pm->hRes : 72 << 16;
        img.vRes = pm->vRes ? pm->vRes : 72 << 16;
    }
    // Starts at zero because depths below 8 OR their bits into the row; it also leaves the padding
    // at the row ends zero.
    img.pixels.assign(size_t(img.rowBytes) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = img.pixels.data() + size_t(y) * size_t(img.rowBytes);
        for (int x = 0; x < w; ++x) {
            uint32_t raw = src.Raw(s.left + x, s.top + y);
            switch (img.depth) {
            case 32: row[x * 4] = 0; row[x * 4 + 1] = uint8_t(raw >> 16); row[x * 4 + 2] = uint8_t(raw >> 8); row[x * 4 + 3] = uint8_t(raw); break;
            case 16: row[x * 2] = uint8_t(raw >> 8); row[x * 2 + 1] = uint8_t(raw); break;
            case 8: row[x] = uint8_t(raw); break;
            default: {
                int bit = x * img.depth;
                // Pixels fill a byte from the high end: at depth 4, x = 1 gives bit 4 and a shift
                // of 8 - 4 - 4 = 0, the low half.
                row[bit >> 3] |= uint8_t(raw << (8 - img.depth - (bit & 7)));
                break;
            }
            }
        }
    }
    op.srcRect = s;
    op.dstRect = d;
    op.mode = mode;
    if (maskRgn) {
        RegionShape m;
        if (!ReadRegion(maskRgn, m)) return;
        PutRegion(op.maskRegion, m);
    }
    RecordState(port, false, false, false, false);
    Bytes b;
    // A put-picture procedure gets the pixel data as it ends; the pad byte comes before the
    // next opcode, when the size field asks for it.
    const bool unaligned = pict::WritePixelOp(b, op) && HasOwnPutPic(port);
    if (unaligned)
        b.pop_back();
    Sink(port, b);
    // Set after Sink, which clears the flag for a port with its own procedure. In the other order
    // the note about the missing pad would be lost, and the next opcode could start at an odd
    // offset.
    port->picture->unaligned = unaligned;
}

// Without data the short form is written, which holds just the kind. With data the length is cut
// to what the handle holds, so a size of 100 on a 40-byte handle records 40 bytes; the pad byte is
// not counted. No state precedes a comment, since it draws nothing.
void RecordComment(GrafPort* port, SInt16 kind, SInt16 size, Handle data)
{
    if (!port->picture)
        return;
    Bytes b;
    if (!data || size <= 0) {
        Put16(b, pict::opShortComment);
        Put16(b, uint16_t(kind));
    } else {
        Size have = std::min<Size>(size, GetHandleSize(data));
        Put16(b, pict::opLongComment);
        Put16(b, uint16_t(kind));
        Put16(b, uint16_t(have));
        b.insert(b.end(), *data, *data + have);
        if (b.size() % 2) b.push_back(0);
    }
    Sink(port, b);
}

}  // namespace qd

// The recording belongs to the port that is current now, and ClosePicture looks for it on the port
// current then, so the same port must be set again before closing.
PicHandle OpenCPicture(const OpenCPicParams* params)
{
    if (!params) {
        qd::SetError(paramErr);
        return nullptr;
    }
    GrafPtr port = qd::ThePort();
    Handle h = NewHandleClear(10);
    if (!h) {
        qd::SetError(memFullErr);
        return nullptr;
    }
    const Rect& f = params->srcRect;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    int16_t fields[4] = {f.top, f.left, f.bottom, f.right};
    for (int i = 0; i < 4; ++i) {
        // Coordinates are stored high byte first whatever the processor's order: 258 becomes 1, 2.
        // They start at offset 2, behind the size word.
        p[2 + i * 2] = uint8_t(uint16_t(fields[i]) >> 8);
        p[3 + i * 2] = uint8_t(fields[i]);
    }
    delete port->picture;
    port->picture = new PictureRecording;
    port->picture->pic = reinterpret_cast<PicHandle>(h);
    port->picture->frame = f;
    // Counts the size word and the frame, which are already in the handle; they are cut from the
    // start data below so that Sink does not send them again.
    port->picture->total = 10;
    qd::Bytes start;
    pict::WritePictureStart(start, f, params->hRes ? params->hRes : 72 << 16,
                            params->vRes ? params->vRes : 72 << 16);
    start.erase(start.begin(), start.begin() + 10);  // size and frame live in the handle
    qd::Put16(start, pict::opDefHilite);
    qd::Sink(port, start);
    qd::SetError(noErr);
    return port->picture->pic;
}

PicHandle OpenPicture(const Rect* picFrame)
{
    if (!picFrame) {
        qd::SetError(paramErr);
        return nullptr;
    }
    OpenCPicParams params{*picFrame, 72 << 16, 72 << 16, -2, 0, 0};
    return OpenCPicture(&params);
}

// The end opcode must go through Sink while the recording is still attached to the port. The
// handle is dereferenced after that, since appending may have moved the block.
void ClosePicture()
{
    GrafPtr port = qd::ThePort();
    PictureRecording* rec = port->picture;
    if (!rec)
        return;
    qd::Bytes end;
    pict::WriteEndPicture(end);
    qd::Sink(port, end);
    UInt8* p = reinterpret_cast<UInt8*>(*reinterpret_cast<Handle>(rec->pic));
    // The field has 16 bits, so a larger total keeps its low part: 70000 is 0x11170 and is stored
    // as 0x11, 0x70.
    p[0] = uint8_t(rec->total >> 8);
    p[1] = uint8_t(rec->total);
    port->picture = nullptr;
    delete rec;
}

// A comment procedure on the port replaces the recording of the comment; it can call StdComment to
// have it recorded as well.
void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle)
{
    CQDProcs* p = qd::ThePort()->procs;
    (p && p->commentProc) ? p->commentProc(kind, dataSize, dataHandle) : StdComment(kind, dataSize, dataHandle);
}

void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle)
{
    qd::RecordComment(qd::ThePort(), kind, dataSize, dataHandle);
}

void StdPutPic(const void* dataPtr, SInt16 byteCount)
{
    GrafPtr port = qd::ThePort();
    if (!port->picture || !dataPtr || byteCount <= 0) return;
    // Into the handle, whatever procedure the port has.
    CQDProcs* saved = port->procs;
    // With the procedure still in place Sink would call it again, and one that ends in StdPutPic
    // would recurse without end.
    port->procs = nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(dataPtr);
    qd::Sink(port, qd::Bytes(p, p + byteCount));
    port->procs = saved;
}
