// Text in the port: measuring, drawing with the text modes, truncation and line breaks.
#include "platform/quickdraw/FontFaces.h"
#include "platform/quickdraw/PictRecording.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDText.h"

#include <algorithm>
#include <cstring>

namespace qd {

namespace {

// Measures, draws, shortens and breaks runs of one-byte characters using the font, spacing and pen
// held in the current port. Everything rests on Widths, which turns bytes into whole-pixel
// advances, so measuring, drawing, truncation and line breaking agree on the size of a run.
// Drawing calls go through Draw to the port's textProc or to StdText, which records the text,
// renders it and only then moves the pen. Render gathers glyph coverage into a box first and
// afterwards blends ink into the port's pixels, so styles act on the whole run at once. Settings
// such as font and size must be in the port before a call, because each call reads them afresh.
FontRequest PortFont(const GrafPort* port)
{
    return FontRequest(port->txFont, port->txSize, port->txFace);
}

// Widths of each character with the port's extra spacing; fractions of space extra carry.
std::vector<int> Widths(const GrafPort* port, const UInt8* text, int count, Fixed slopPerSpace = 0)
{
    FontRequest font = PortFont(port);
    std::vector<int> widths(static_cast<size_t>(std::max(count, 0)));
    // The carry keeps the 16.16 fraction from one space to the next, so rounding does not pile up.
    // With spExtra at 0x8000 (half a pixel), successive spaces gain 0, 1, 0, 1 pixels. Negative
    // extras work too: -0x8000 gives -1 and then 0, since the shift rounds down and the mask
    // leaves a positive remainder.
    Fixed carry = 0;
    for (int i = 0; i < count; ++i) {
        int w = font.Advance(text[i]) + port->chExtra;
        if (text[i] == ' ') {
            carry += port->spExtra + slopPerSpace;
            w += carry >> 16;
            carry &= 0xFFFF;
        }
        // A negative extra can outweigh a narrow character's advance; the clamp stops the pen from
        // ever stepping backwards within a run.
        widths[size_t(i)] = std::max(0, w);
    }
    return widths;
}

int Sum(const std::vector<int>& w)
{
    int s = 0;
    for (int v : w) s += v;
    return s;
}

// Linear blend of one 16-bit channel: cov 0 returns from, 255 returns to. Adding 127 before the
// division rounds to nearest, and the largest sum, 65535 * 255 + 127, still fits in 32 bits.
uint16_t Mix(uint16_t from, uint16_t to, uint32_t cov)
{
    return uint16_t((uint32_t(from) * (255 - cov) + uint32_t(to) * cov + 127) / 255);
}

// Coverage (0..255) of a box of the port, row by row; outside the box it reads 0.
struct Coverage {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> values;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < left + width && y >= top && y < top + height; }
    uint8_t At(int32_t x, int32_t y) const { return Contains(x, y) ? values[Index(x, y)] : uint8_t(0); }
    // Neither Ref nor Index checks bounds, so a caller must have established Contains first; At
    // does that itself.
    uint8_t& Ref(int32_t x, int32_t y) { return values[Index(x, y)]; }
    size_t Index(int32_t x, int32_t y) const { return size_t(y - top) * size_t(width) + size_t(x - left); }
};

// Draws the text with its baseline at the pen; the pen moves on by the width. Only the part
// of the run the port can show is rasterised: glyphs wholly outside it are never rendered.
void Render(GrafPort* port, const UInt8* text, int count, const std::vector<int>& widths)
{
    FontRequest font = PortFont(port);
    // StdText and DrawJustified move the pen themselves, so returning early here leaves the text
    // undrawn but still advances the pen.
    if (!font.Valid() || count <= 0) return;
    FaceMetrics m = font.Metrics();
    int width = Sum(widths);
    Point pen = port->pnLoc;
    // The box of the whole run, with room for overhangs and styles.
    int pad = 2 + (font.Style() & (outline | shadow) ? 2 : 0) + (font.Style() & italic ? m.ascent / 3 : 0);
    int32_t left = pen.h - pad, top = pen.v - m.ascent - pad;
    int32_t cw = width + 2 * pad + font.Size(), ch = m.ascent + m.descent + 2 * pad;
    RegionShape drawable = DrawableArea(port);
    RegionShape area = RegionShape::Combine(RegionShape::FromRect(top, left, top + ch, left + cw), drawable,
                                            AreaOp::Sect);
    if (area.IsEmpty()) return;
    // Coverage for the visible part and the two pixels around it that outline and shadow read.
    Rect shown = area.Bounds();
    Coverage cov;
    // The margin is cut back to the run's own box, so the buffer never outgrows the run even when
    // the port is larger.
    cov.left = std::max<int32_t>(left, shown.left - 2);
    cov.top = std::max<int32_t>(top, shown.top - 2);
    cov.width = std::min<int32_t>(left + cw, shown.right + 2) - cov.left;
    cov.height = std::min<int32_t>(top + ch, shown.bottom + 2) - cov.top;
    cov.values.assign(size_t(cov.width) * size_t(cov.height), 0);
    int32_t x = pen.h;
    for (int i = 0; i < count; ++i) {
        // A glyph's image lies within a size of its pen position on either side.
        int32_t reachLeft = x - font.Size(), reachRight = x + widths[size_t(i)] + 2 * font.Size();
        if (reachRight > cov.left && reachLeft < cov.left + cov.width) {
            Glyph g = font.Render(text[i]);
            for (int gy = 0; gy < g.rows; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    int32_t px = x + g.left + gx, py = pen.v - g.top + gy;
                    if (cov.Contains(px, py)) {
                        uint8_t& c = cov.Ref(px, py);
                        // Taking the maximum rather than the sum keeps overlapping glyph edges
                        // within 0..255 and makes the result independent of drawing order.
                        c = std::max(c, g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)]);
                    }
                }
        }
        x += widths[size_t(i)];
    }
    // This comes before the ring is built, so the underline of outlined or shadowed text is
    // outlined along with the glyphs.
    if (font.Style() & underline) {
        int32_t uy = pen.v + 1;
        for (int32_t ux = pen.h; ux < pen.h + width; ++ux)
            if (cov.Contains(ux, uy)) cov.Ref(ux, uy) = 255;
    }
    if (font.Style() & (outline | shadow)) {
        // Outlined text keeps the ring around each glyph; shadow adds it again one pixel down
        // and right.
        std::vector<uint8_t> ring(cov.values.size(), 0);
        int reach = (font.Style() & shadow) ? 2 : 1;
        for (int32_t yy = cov.top; yy < cov.top + cov.height; ++yy)
            for (int32_t xx = cov.left; xx < cov.left + cov.width; ++xx) {
                uint8_t grown = 0;
                // Each pixel takes the strongest coverage from one pixel right or below to reach
                // pixels left or above. A lone covered pixel at (10, 10) thus spreads over 9..11
                // on both axes for outline and 9..12 for shadow, and subtracting its own coverage
                // hollows out the middle.
                for (int dy = -1; dy <= reach; ++dy)
                    for (int dx = -1; dx <= reach; ++dx)
                        grown = std::max(grown, cov.At(xx - dx, yy - dy));
                int inside = cov.At(xx, yy);
                ring[cov.Index(xx, yy)] = uint8_t(std::max(0, int(grown) - inside));
            }
        cov.values.swap(ring);
    }
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!dst.Valid()) return;
    DrawColors colors = DrawColors::Of(port);
    // The dither flag is removed so that the comparisons below see the bare mode number.
    SInt16 mode = SInt16(port->txMode & ~ditherCopy);
    if (mode == srcCopy || mode == notSrcCopy) {
        // Copy mode paints the background of the text's box as well.
        RegionShape box = RegionShape::Combine(
            RegionShape::FromRect(pen.v - m.ascent, pen.h, pen.v + m.descent + m.leading, pen.h + width), area, AreaOp::Sect);
        // The background is converted to a raw pixel once for the whole box. It has to be painted
        // before the ink, since partly covered edge pixels blend with what is already there.
        uint32_t bgRaw = dst.FromRgb(colors.bg);
        box.ForEachSpan([&](int32_t y, int32_t l, int32_t r) { for (int32_t xx = l; xx < r; ++xx) dst.SetRaw(xx, y, bgRaw); });
    }
    Rgb16 ink = colors.fg;
    if (mode == grayishTextOr)
        ink = {uint16_t((uint32_t(colors.fg.r) + colors.bg.r) / 2), uint16_t((uint32_t(colors.fg.g) + colors.bg.g) / 2),
               uint16_t((uint32_t(colors.fg.b) + colors.bg.b) / 2)};
    if (mode == srcBic || mode == notSrcBic) ink = colors.bg;
    area.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
        for (int32_t xx = l; xx < r; ++xx) {
            uint32_t c = cov.At(xx, y);
            if (!c) continue;
            uint32_t raw = dst.Raw(xx, y);
            // Inversion cannot be applied in part, so coverage is cut at half: 128 and above flips
            // the pixel, less leaves it alone. Drawing the same text again in the same place
            // restores the pixels.
            if (mode == srcXor || mode == notSrcXor) {
                if (c >= 128) dst.SetRaw(xx, y, raw ^ dst.InvertMask());
                continue;
            }
            Rgb16 d = dst.ToRgb(raw), target = ink;
            // The arithmetic modes compute their full-strength result from the pixel underneath,
            // and coverage then fades towards it. grayishTextOr is excluded because its number
            // also lies above blend, while its ink has already been averaged.
            if (mode >= blend && mode != grayishTextOr)
                target = dst.ToRgb(ApplyMode(mode, colors.fg, false, true, dst, raw, colors));
            dst.Set(xx, y, {Mix(d.r, target.r, c), Mix(d.g, target.g, c), Mix(d.b, target.b, c)});
        }
    });
    MarkDirty(port);
}

// A textProc installed in the port replaces StdText entirely, including the recording and the pen
// movement. The scale is passed as 1 over 1.
void Draw(const UInt8* text, int count)
{
    if (!text || count <= 0) return;
    GrafPort* port = ThePort();
    CQDProcs* p = port->procs;
    Point one{1, 1};
    (p && p->textProc) ? p->textProc(SInt16(count), text, one, one) : StdText(SInt16(count), text, one, one);
}

}  // namespace
}  // namespace qd

void StdText(SInt16 count, const void* textAddr, Point, Point)
{
    if (!textAddr || count <= 0) return;
    GrafPtr port = qd::ThePort();
    const UInt8* text = static_cast<const UInt8*>(textAddr);
    // Recording must see the pen where the text starts, so it comes before the pen moves.
    qd::RecordText(port, port->pnLoc, text, count);
    std::vector<int> widths = qd::Widths(port, text, count);
    qd::Render(port, text, count, widths);
    port->pnLoc.h = SInt16(port->pnLoc.h + qd::Sum(widths));
}

SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point*, Point*, FontInfo* info)
{
    if (info) GetFontInfo(info);
    return TextWidth(textAddr, 0, byteCount);
}

void TextFont(SInt16 font) { qd::ThePort()->txFont = font; }
void TextFace(StyleParameter face) { qd::ThePort()->txFace = Style(face); }
void TextMode(SInt16 mode) { qd::ThePort()->txMode = mode; }
void TextSize(SInt16 size) { qd::ThePort()->txSize = size; }
void SpaceExtra(Fixed extra) { qd::ThePort()->spExtra = extra; }
// Only whole pixels are kept: 0x18000 (one and a half) is stored as 1. Widths therefore has no
// fraction to carry for chExtra, unlike spExtra.
void CharExtra(Fixed extra) { qd::ThePort()->chExtra = SInt16(extra >> 16); }

void GetFontInfo(FontInfo* info)
{
    if (!info) return;
    qd::FaceMetrics m = qd::PortFont(qd::ThePort()).Metrics();
    *info = FontInfo{SInt16(m.ascent), SInt16(m.descent), SInt16(m.widMax), SInt16(m.leading)};
}

void DrawChar(SInt16 ch)
{
    UInt8 c = UInt8(ch);
    qd::Draw(&c, 1);
}

void DrawString(ConstStr255Param s)
{
    // The first byte of a Pascal string is its length, so the characters start at s + 1.
    if (s) qd::Draw(s + 1, s[0]);
}

void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount)
{
    if (textBuf && firstByte >= 0) qd::Draw(static_cast<const UInt8*>(textBuf) + firstByte, byteCount);
}

void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop, SInt16, Point, Point)
{
    if (!textPtr || textLength <= 0) return;
    GrafPtr port = qd::ThePort();
    const UInt8* text = static_cast<const UInt8*>(textPtr);
    int count = int(std::min<SInt32>(textLength, 32767));
    int spaces = int(std::count(text, text + count, UInt8(' ')));
    // The slop is shared among the spaces only: 5 pixels over 2 spaces is 2.5 each, which Widths
    // lays out as 2 and then 3. Text without spaces is drawn at its natural width, and the test
    // also avoids dividing by zero.
    Fixed perSpace = spaces ? slop / spaces : 0;
    qd::RecordText(port, port->pnLoc, text, count);
    std::vector<int> widths = qd::Widths(port, text, count, perSpace);
    qd::Render(port, text, count, widths);
    port->pnLoc.h = SInt16(port->pnLoc.h + qd::Sum(widths));
}

SInt16 CharWidth(SInt16 ch)
{
    UInt8 c = UInt8(ch);
    // The carry starts at zero for every call, so a space measured alone loses its fraction. With
    // half a pixel of spExtra, two spaces in one run come out a pixel wider than two calls added
    // up.
    return SInt16(qd::Sum(qd::Widths(qd::ThePort(), &c, 1)));
}

SInt16 StringWidth(ConstStr255Param s)
{
    return s ? SInt16(qd::Sum(qd::Widths(qd::ThePort(), s + 1, s[0]))) : 0;
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount)
{
    if (!textBuf || firstByte < 0 || byteCount <= 0) return 0;
    return SInt16(qd::Sum(qd::Widths(qd::ThePort(), static_cast<const UInt8*>(textBuf) + firstByte, byteCount)));
}

void GetFNum(ConstStr255Param name, SInt16* familyID)
{
    // An unknown or null name leaves the id at 0.
    if (!familyID) return;
    *familyID = 0;
    if (!name) return;
    const qd::FontEntry* f = qd::FindFontByName(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    if (f) *familyID = f->id;
}

void GetFontName(SInt16 familyID, Str255 name)
{
    if (!name) return;
    // An unknown family gives an empty string.
    const qd::FontEntry* f = qd::FindFont(familyID);
    size_t n = f ? std::strlen(f->name) : 0;
    name[0] = UInt8(n);
    if (n) std::memcpy(name + 1, f->name, n);
}

Boolean RealFont(SInt16 fontNum, SInt16 size)
{
    return qd::FindFont(fontNum) && size >= 0 && qd::FontRequest(fontNum, size, 0).Valid();
}

SInt16 GetSysFont() { return systemFont; }
SInt16 GetAppFont() { return kFontIDGeneva; }
SInt16 GetDefFontSize() { return 12; }

namespace {

const UInt8 kEllipsis = 0xC9;

// Keeps as much as fits with an ellipsis at the end or in the middle; the result goes to out.
SInt16 Truncate(int width, const UInt8* text, int length, TruncCode where, std::vector<UInt8>& out)
{
    GrafPtr port = qd::ThePort();
    std::vector<int> w = qd::Widths(port, text, length);
    out.assign(text, text + length);
    if (qd::Sum(w) <= width) return notTruncated;
    int ellipsis = qd::Sum(qd::Widths(port, &kEllipsis, 1));
    // Tries the longest result first and drops one character at a time, so the first fit keeps the
    // most. In the middle mode the head gets the odd character: keeping 5 of 10 leaves the first 3
    // and the last 2. At keep 0 only the ellipsis remains.
    for (int keep = length - 1; keep >= 0; --keep) {
        int head = where == truncMiddle ? (keep + 1) / 2 : keep;
        int tail = keep - head;
        int total = ellipsis;
        for (int i = 0; i < head; ++i) total += w[size_t(i)];
        for (int i = length - tail; i < length; ++i) total += w[size_t(i)];
        if (total <= width) {
            out.assign(text, text + head);
            out.push_back(kEllipsis);
            out.insert(out.end(), text + length - tail, text + length);
            return truncated;
        }
    }
    // Not even the ellipsis fits, so the text becomes empty, and this still counts as truncated.
    out.clear();
    return truncated;
}

}  // namespace

SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere)
{
    if (!theString || width < 0) return truncErr;
    std::vector<UInt8> out;
    SInt16 result = Truncate(width, theString + 1, theString[0], truncWhere, out);
    theString[0] = UInt8(std::min<size_t>(out.size(), 255));
    // Writing in place is possible because the result is never longer than the original string.
    std::memcpy(theString + 1, out.data(), theString[0]);
    return result;
}

SInt16 TruncText(SInt16 width, Ptr textPtr, SInt16* length, TruncCode truncWhere)
{
    if (!textPtr || !length || *length < 0 || width < 0) return truncErr;
    std::vector<UInt8> out;
    SInt16 result = Truncate(width, reinterpret_cast<UInt8*>(textPtr), *length, truncWhere, out);
    // The result is never longer than the text (the ellipsis replaces at least one character).
    *length = SInt16(std::min<size_t>(out.size(), size_t(*length)));
    std::memcpy(textPtr, out.data(), size_t(*length));
    return result;
}

StyledLineBreakCode StyledLineBreak(Ptr textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd,
                                    SInt32, Fixed* textWidth, SInt32* textOffset)
{
    // Bad arguments return the same code as a run that fits, but leave textWidth and textOffset
    // untouched.
    if (!textPtr || !textWidth || !textOffset || textStart < 0 || textEnd > textLen || textStart > textEnd)
        return smBreakOverflow;
    const UInt8* text = reinterpret_cast<const UInt8*>(textPtr);
    // textOffset works both ways: on entry a nonzero value marks the first run on the line, on
    // return it holds the break position. It must be read before anything is stored there.
    bool firstOnLine = *textOffset != 0;
    int avail = *textWidth >> 16;
    GrafPtr port = qd::ThePort();
    std::vector<int> w = qd::Widths(port, text + textStart, int(textEnd - textStart));
    int used = 0;
    for (SInt32 i = textStart; i < textEnd; ++i) {
        if (text[i] == '\r') {  // a return ends the line after itself
            *textOffset = i + 1;
            return smBreakWord;
        }
        // Spaces are never tested but do add to used. With 10-pixel characters and 35 available,
        // "ab cd" overflows at c (30 + 10) and breaks at offset 3, just after the space.
        if (text[i] != ' ' && used + w[size_t(i - textStart)] > avail) {
            // Back to the last space; spaces hang past the edge.
            for (SInt32 s = i - 1; s >= textStart; --s)
                if (text[s] == ' ') {
                    SInt32 k = s + 1;
                    *textOffset = k;
                    return smBreakWord;
                }
            // With no space to break at, the first run on a line is split inside the word, taking
            // at least one character so that the caller moves forward. A later run goes to the
            // next line whole, through an offset equal to textStart.
            if (firstOnLine) {
                *textOffset = std::max<SInt32>(i, textStart + 1);
                return smBreakChar;
            }
            *textOffset = textStart;
            return smBreakWord;
        }
        used += w[size_t(i - textStart)];
    }
    *textWidth -= Fixed(used) << 16;
    *textOffset = textEnd;
    // The whole run fits: textWidth now holds what is left for the next run on the line. Hanging
    // spaces can make it negative, in which case the next visible character breaks.
    return smBreakOverflow;
}
