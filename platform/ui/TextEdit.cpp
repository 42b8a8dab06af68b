// TextEdit: one style per record; lines broken at returns and, inside the destination
// rectangle's width, at spaces; the selection and caret drawn while the record is active.
#include "platform/ui/TextEdit.h"

#include "platform/core/MacMemory.h"
#include "platform/core/MacTime.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Largest text a record holds. Offsets, line starts and teLength are SInt16, so 32767 is the
// highest end-of-text offset they can store.
constexpr SInt16 kMaxText = 32767;

// The one scrap shared by all records. It is null until the first TECopy makes it, and it is
// returned by reference so that TECopy can store the new handle here.
Handle& Scrap()
{
    static Handle scrap = nullptr;
    return scrap;
}

// Guards the public calls below. The helpers in this namespace don't check again, so they must
// only be given a record that has passed this test or, as in TENew, has just been filled in.
bool Valid(TEHandle te) { return te && *te && (**te).hText && (**te).lineStarts; }

// An empty record gives "" so that no caller reads through a zero-length block. The text has no
// terminating zero, teLength bounds it, and the pointer must be fetched again after hText is
// resized.
const char* Text(TEHandle te) { return (**te).teLength ? *(**te).hText : ""; }

// Sets the port's text to the record's for the life of the object.
class TextSetter {
public:
    explicit TextSetter(TEHandle te)
    {
        GetPort(&port_);
        font_ = GetPortTextFont(port_);
        size_ = GetPortTextSize(port_);
        face_ = Style(GetPortTextFace(port_));
        mode_ = GetPortTextMode(port_);
        TextFont((**te).txFont);
        TextSize((**te).txSize);
        TextFace(Style((**te).txFace));
        TextMode(srcOr);
    }
    ~TextSetter()
    {
        // The old settings go back to whatever port is current now, so the port must not be
        // switched while a setter is alive. Setters may nest, as when TEUpdate calls TEGetPoint,
        // because each restores what it found.
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
        TextMode(mode_);
    }
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

private:
    CGrafPtr port_ = nullptr;
    SInt16 font_, size_, mode_;
    Style face_;
};

// Measures with the port's current font, so a TextSetter for the same record must be alive in the
// caller. Without one, breaks and carets would be worked out for some other font.
SInt16 Width(TEHandle te, SInt32 from, SInt32 to)
{
    if (to <= from)
        return 0;
    return TextWidth(Text(te), SInt16(from), SInt16(to - from));
}

SInt16 LineOf(TEHandle te, SInt32 offset)
{
    const auto& starts = *(**te).lineStarts;
    SInt16 line = 0;
    for (size_t i = 1; i + 1 < starts.size(); ++i)
        if (starts[i] <= offset)
            line = SInt16(i);
    return line;
}

// Rebuilds the line height, ascent and line starts from the text, font and destRect width. It must
// run after a change to any of these, since drawing and hit testing trust lineStarts without
// checking it against the text.
void Recalc(TEHandle te)
{
    TextSetter setter(te);
    FontInfo fi{};
    GetFontInfo(&fi);
    (**te).lineHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    (**te).fontAscent = fi.ascent;
    auto& starts = *(**te).lineStarts;
    starts.assign(1, 0);
    const char* t = Text(te);
    SInt32 n = (**te).teLength;
    SInt16 width = SInt16((**te).destRect.right - (**te).destRect.left);
    SInt32 lineStart = 0, lastBreak = -1;
    for (SInt32 i = 0; i < n; ++i) {
        if (t[i] == '\r') {
            starts.push_back(SInt16(i + 1));
            lineStart = i + 1;
            lastBreak = -1;
            continue;
        }
        // The break falls after the space, so the space stays at the end of the line it closes and
        // the next line starts with the word.
        if (t[i] == ' ')
            lastBreak = i + 1;
        // With crOnly set or no width, only returns break lines. The test i > lineStart leaves at
        // least one character on a line however narrow the rectangle, and a word with no space
        // before it on the line is split at the character that overflowed.
        if (!(**te).crOnly && width > 0 && Width(te, lineStart, i + 1) > width && i > lineStart) {
            SInt32 brk = lastBreak > lineStart ? lastBreak : i;
            starts.push_back(SInt16(brk));
            lineStart = brk;
            lastBreak = -1;
        }
    }
    // The closing entry lets every line read its end from starts[line + 1]. Empty text gives 0, 0,
    // which is one empty line.
    starts.push_back(SInt16(n));
    (**te).nLines = SInt16(starts.size() - 1);
}

// Every selection change passes through here, which keeps 0 <= selStart <= selEnd <= teLength.
// Callers may pass ends in either order or out of range, such as -1 from a left arrow at offset 0.
// The caret is shown at once and its blink starts again.
void SetSel(TEHandle te, SInt32 a, SInt32 b)
{
    SInt32 n = (**te).teLength;
    a = std::clamp<SInt32>(a, 0, n);
    b = std::clamp<SInt32>(b, 0, n);
    if (a > b)
        std::swap(a, b);
    (**te).selStart = SInt16(a);
    (**te).selEnd = SInt16(b);
    (**te).caretVisible = true;
    (**te).caretTicks = TickCount();
}

// The edit behind typing, deleting, inserting and pasting: it swaps the range for the new text,
// breaks the lines again and leaves the caret after what went in.
void Replace(TEHandle te, SInt32 from, SInt32 to, const char* text, SInt32 len)
{
    SInt32 n = (**te).teLength;
    from = std::clamp<SInt32>(from, 0, n);
    to = std::clamp<SInt32>(to, from, n);
    // Room counts the range about to go. With a limit of 10, 8 characters and 2 of them replaced,
    // it is 10 - (8 - 2) = 4. Longer text is cut to fit, and a negative room counts as 0.
    SInt32 room = std::min<SInt32>((**te).maxLength, kMaxText) - (n - (to - from));
    len = std::clamp<SInt32>(len, 0, std::max<SInt32>(room, 0));
    std::string s(Text(te), size_t(n));
    s.replace(size_t(from), size_t(to - from), text ? std::string(text, size_t(len)) : std::string());
    SetHandleSize((**te).hText, Size(s.size()));
    // Leaves before the length, lines or selection change, so they still agree with each other
    // when memory runs out.
    if (MemError() != noErr)
        return;
    if (!s.empty())
        std::memcpy(*(**te).hText, s.data(), s.size());
    (**te).teLength = SInt16(s.size());
    Recalc(te);
    SetSel(te, from + len, from + len);
}

bool IsWordChar(char c)
{
    // Bytes from 0x80 up all count as word characters, so an accented letter doesn't end a word on
    // a double click.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (unsigned char)c >= 0x80;
}

SInt16 JustOffset(TEHandle te, SInt16 line)
{
    const auto& starts = *(**te).lineStarts;
    SInt32 end = starts[size_t(line) + 1];
    // The return that ends a line is left out of its width, or centred and right-aligned lines
    // would shift by the width of that character.
    if (end > starts[size_t(line)] && Text(te)[end - 1] == '\r')
        --end;
    SInt16 w = Width(te, starts[size_t(line)], end);
    // A 60-wide line in a 100-wide rectangle starts at 20 when centred and at 40 when flush right.
    // Room is negative when the line is too wide, and the text then sticks out on the left as
    // well.
    SInt16 room = SInt16((**te).destRect.right - (**te).destRect.left - w);
    if ((**te).just == teCenter)
        return SInt16(room / 2);
    if ((**te).just == teFlushRight)
        return room;
    return 0;
}

}  // namespace

// Nothing needs setting up: the scrap is made by the first copy and everything else belongs to a
// record.
void TEInit() {}

TEHandle TENew(const Rect* destRect, const Rect* viewRect)
{
    if (!destRect || !viewRect)
        return nullptr;
    auto te = reinterpret_cast<TEHandle>(NewHandleClear(sizeof(TERec)));
    if (!te)
        return nullptr;
    TERec& r = **te;
    r.destRect = *destRect;
    r.viewRect = *viewRect;
    r.hText = NewHandle(0);
    r.lineStarts = new std::vector<SInt16>{0, 0};
    r.nLines = 1;
    CGrafPtr port = nullptr;
    GetPort(&port);
    r.inPort = port;
    r.txFont = GetPortTextFont(port);
    // A port size of 0 is stored as 12, so the record always has a definite size to measure and
    // draw with. Font, size and face are taken once; later changes to the port don't reach the
    // record.
    r.txSize = GetPortTextSize(port) ? GetPortTextSize(port) : SInt16(12);
    r.txFace = GetPortTextFace(port);
    r.txMode = srcOr;
    r.just = teFlushDefault;
    r.maxLength = kMaxText;
    if (!r.hText) {
        delete r.lineStarts;
        DisposeHandle(reinterpret_cast<Handle>(te));
        return nullptr;
    }
    Recalc(te);
    return te;
}

void TEDispose(TEHandle te)
{
    if (!te)
        return;
    if (*te) {
        // The line starts live on the C++ heap and the text in its own handle, so both must go
        // before the record that points to them.
        delete (**te).lineStarts;
        DisposeHandle((**te).hText);
    }
    DisposeHandle(reinterpret_cast<Handle>(te));
}

void TESetText(const void* text, SInt32 length, TEHandle te)
{
    if (!Valid(te) || length < 0)
        return;
    length = std::min<SInt32>(length, std::min<SInt32>((**te).maxLength, kMaxText));
    SetHandleSize((**te).hText, length);
    if (MemError() != noErr)
        return;
    if (length && text)
        std::memcpy(*(**te).hText, text, size_t(length));
    (**te).teLength = SInt16(length);
    Recalc(te);
    SetSel(te, length, length);
}

CharsHandle TEGetText(TEHandle te)
{
    // This is the record's own handle, not a copy: the caller must not dispose it, and TEDispose
    // ends its life. Read teLength for the length.
    return Valid(te) ? reinterpret_cast<CharsHandle>((**te).hText) : nullptr;
}

void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te)
{
    if (Valid(te))
        SetSel(te, selStart, selEnd);
}

void TEKey(CharParameterTE key, TEHandle te)
{
    if (!Valid(te))
        return;
    UInt8 ch = UInt8(key & 0xFF);
    SInt32 a = (**te).selStart, b = (**te).selEnd;
    switch (ch) {
    case 8:  // delete backwards
        if (a != b)
            Replace(te, a, b, nullptr, 0);
        else if (a > 0)
            Replace(te, a - 1, a, nullptr, 0);
        return;
    case 127:  // forward delete
        if (a != b)
            Replace(te, a, b, nullptr, 0);
        else if (a < (**te).teLength)
            Replace(te, a, a + 1, nullptr, 0);
        return;
    case 28:  // left
        // With a selection, left and right only collapse it to the near end; without one they move
        // by a character, and SetSel holds the result inside the text.
        SetSel(te, a == b ? a - 1 : a, a == b ? a - 1 : a);
        return;
    case 29:  // right
        SetSel(te, a == b ? b + 1 : b, a == b ? b + 1 : b);
        return;
    case 30:
    case 31: {  // up, down: the same horizontal place on the neighbouring line
        Point p = TEGetPoint(SInt16(a), te);
        p.v = SInt16(p.v + (ch == 30 ? -1 : 1) * (**te).lineHeight - (**te).lineHeight / 2);
        SInt16 off = TEGetOffset(p, te);
        SetSel(te, off, off);
        return;
    }
    default:
        if (ch < 0x20 && ch != '\r' && ch != '\t')
            return;  // other control characters are not text
        {
            char c = char(ch);
            Replace(te, a, b, &c, 1);
        }
        return;
    }
}

SInt16 TEGetOffset(Point pt, TEHandle te)
{
    if (!Valid(te))
        return 0;
    TextSetter setter(te);
    const auto& starts = *(**te).lineStarts;
    SInt32 line = (pt.v - (**te).destRect.top) / std::max<SInt16>((**te).lineHeight, 1);
    // Points above or below the text go to the first or last line.
    line = std::clamp<SInt32>(line, 0, (**te).nLines - 1);
    SInt32 from = starts[size_t(line)], to = starts[size_t(line) + 1];
    if (to > from && Text(te)[to - 1] == '\r')
        --to;
    SInt16 x = SInt16(pt.h - (**te).destRect.left - JustOffset(te, SInt16(line)));
    for (SInt32 i = from; i < to; ++i) {
        SInt16 left = Width(te, from, i), right = Width(te, from, i + 1);
        // The nearer side of a character wins: if it spans 10 to 18, x 13 gives the offset before
        // it and x 14 the one after.
        if (x < (left + right) / 2)
            return SInt16(i);
    }
    return SInt16(to);
}

Point TEGetPoint(SInt16 offset, TEHandle te)
{
    if (!Valid(te))
        return Point{};
    TextSetter setter(te);
    offset = std::clamp<SInt16>(offset, 0, (**te).teLength);
    SInt16 line = LineOf(te, offset);
    const auto& starts = *(**te).lineStarts;
    SInt16 h = SInt16((**te).destRect.left + JustOffset(te, line) + Width(te, starts[size_t(line)], offset));
    // The point is at the bottom of the line, not its baseline. TEKey, TESelView and the caret in
    // TEUpdate all subtract from it on that understanding.
    SInt16 v = SInt16((**te).destRect.top + (line + 1) * (**te).lineHeight);
    return Point{v, h};
}

void TEClick(Point pt, Boolean fExtend, TEHandle te)
{
    if (!Valid(te))
        return;
    SInt16 off = TEGetOffset(pt, te);
    UInt32 now = TickCount();
    // A second click counts only at the same offset and within the double-click time. The zero
    // test keeps a new record's cleared fields from passing for an earlier click at offset 0.
    bool doubleClick = !fExtend && off == (**te).lastClickOffset && now - (**te).lastClickTicks <= GetDblTime() &&
                       (**te).lastClickTicks != 0;
    (**te).lastClickTicks = now;
    (**te).lastClickOffset = off;
    if (doubleClick) {
        const char* t = Text(te);
        SInt32 a = off, b = off;
        while (a > 0 && IsWordChar(t[a - 1]))
            --a;
        while (b < (**te).teLength && IsWordChar(t[b]))
            ++b;
        SetSel(te, a, b);
        return;
    }
    if (fExtend) {
        // The end farther from a click outside stays put. From 3 to 7, a click at 1 gives 1 to 7
        // and one at 10 gives 3 to 10; a click inside, at 5, keeps the start and gives 3 to 5.
        SInt32 anchor = off < (**te).selStart ? (**te).selEnd : (**te).selStart;
        SetSel(te, anchor, off);
    } else {
        SetSel(te, off, off);
    }
}

void TEIdle(TEHandle te)
{
    if (!Valid(te) || !(**te).active)
        return;
    UInt32 now = TickCount();
    // Only the flag changes here; the caret appears or goes at the next TEUpdate.
    if (now - (**te).caretTicks >= GetCaretTime()) {
        (**te).caretVisible = !(**te).caretVisible;
        (**te).caretTicks = now;
    }
}

void TEActivate(TEHandle te)
{
    if (!Valid(te))
        return;
    (**te).active = 1;
    (**te).caretVisible = true;
    (**te).caretTicks = TickCount();
}

void TEDeactivate(TEHandle te)
{
    if (Valid(te))
        (**te).active = 0;
}

Boolean TEIsActive(TEHandle te) { return Valid(te) && (**te).active; }

void TEInsert(const void* text, SInt32 length, TEHandle te)
{
    if (!Valid(te) || length <= 0 || !text)
        return;
    SInt32 a = (**te).selStart, b = (**te).selEnd;
    Replace(te, a, a, static_cast<const char*>(text), length);
    // Replace may have cut the text to the room left, so the selection moves by what really went
    // in. Inserting 3 characters before a selection of 2 to 5 leaves 5 to 8, the same characters
    // as before.
    SInt32 added = (**te).selStart - a;
    SetSel(te, a + added, b + added);
}

void TEDelete(TEHandle te)
{
    if (Valid(te) && (**te).selStart != (**te).selEnd)
        Replace(te, (**te).selStart, (**te).selEnd, nullptr, 0);
}

void TECopy(TEHandle te)
{
    if (!Valid(te))
        return;
    // Copying with nothing selected leaves the scrap empty rather than keeping its old text.
    SInt32 n = (**te).selEnd - (**te).selStart;
    Handle& scrap = Scrap();
    if (!scrap)
        scrap = NewHandle(0);
    SetHandleSize(scrap, n);
    if (MemError() == noErr && n > 0)
        std::memcpy(*scrap, Text(te) + (**te).selStart, size_t(n));
}

void TECut(TEHandle te)
{
    TECopy(te);
    TEDelete(te);
}

void TEPaste(TEHandle te)
{
    if (!Valid(te) || !Scrap())
        return;
    Size n = GetHandleSize(Scrap());
    std::string copy(*Scrap(), size_t(n));
    // An empty scrap still replaces the selection, so pasting it deletes what was selected.
    Replace(te, (**te).selStart, (**te).selEnd, copy.data(), SInt32(n));
}

Handle TEScrapHandle() { return Scrap(); }
SInt32 TEGetScrapLength() { return Scrap() ? SInt32(GetHandleSize(Scrap())) : 0; }

void TECalText(TEHandle te)
{
    // For callers that change destRect's width, the font or crOnly in the record themselves.
    if (Valid(te))
        Recalc(te);
}

void TESetAlignment(SInt16 just, TEHandle te)
{
    if (Valid(te))
        (**te).just = just;
}

void TEScroll(SInt16 dh, SInt16 dv, TEHandle te)
{
    // Moves the text under a fixed viewRect without drawing. The width stays the same, so the line
    // starts still hold.
    if (Valid(te))
        OffsetRect(&(**te).destRect, dh, dv);
}

void TEAutoView(Boolean, TEHandle) {}

void TESelView(TEHandle te)
{
    if (!Valid(te))
        return;
    // Scrolls by the least that brings the end of the selection into viewRect. With the view's
    // bottom at 100 and the line's at 116, dv is -16.
    Point p = TEGetPoint((**te).selEnd, te);
    const Rect& v = (**te).viewRect;
    SInt16 dh = 0, dv = 0;
    if (p.h > v.right)
        dh = SInt16(v.right - p.h);
    else if (p.h < v.left)
        dh = SInt16(v.left - p.h);
    if (p.v > v.bottom)
        dv = SInt16(v.bottom - p.v);
    else if (p.v - (**te).lineHeight < v.top)
        dv = SInt16(v.top - (p.v - (**te).lineHeight));
    TEScroll(dh, dv, te);
}

SInt32 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle te)
{
    if (!Valid(te))
        return 0;
    if (endLine < startLine)
        std::swap(endLine, startLine);
    endLine = std::min<SInt32>(endLine, (**te).nLines);
    startLine = std::max<SInt32>(startLine, 1);
    return std::max<SInt32>(0, endLine - startLine + 1) * (**te).lineHeight;
}

void TESetMaxLength(TEHandle te, SInt16 maxLength)
{
    // Text already longer than the new limit isn't cut; the limit applies to what is put in later.
    if (Valid(te))
        (**te).maxLength = std::clamp<SInt16>(maxLength, 0, kMaxText);
}

void TEUpdate(const Rect*, TEHandle te)
{
    if (!Valid(te))
        return;
    TextSetter setter(te);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle view = NewRgn();
    RectRgn(view, &(**te).viewRect);
    // Drawing is held to viewRect and the clip the caller had, both; the caller's clip is put back
    // at the end.
    SectRgn(view, saved, view);
    SetClip(view);
    DisposeRgn(view);
    EraseRect(&(**te).viewRect);
    const auto& starts = *(**te).lineStarts;
    const char* t = Text(te);
    RGBColor fore{};
    // Kept so that the text is drawn in the caller's colour after the highlight has used the
    // port's.
    GetForeColor(&fore);
    for (SInt16 line = 0; line < (**te).nLines; ++line) {
        SInt32 from = starts[size_t(line)], to = starts[size_t(line) + 1];
        SInt16 top = SInt16((**te).destRect.top + line * (**te).lineHeight);
        SInt16 left = SInt16((**te).destRect.left + JustOffset(te, line));
        // The selection's part of this line, highlighted while active.
        SInt32 a = std::max<SInt32>(from, (**te).selStart), b = std::min<SInt32>(to, (**te).selEnd);
        if ((**te).active && a < b) {
            Rect hi{top, SInt16(left + Width(te, from, a)), SInt16(top + (**te).lineHeight), SInt16(left + Width(te, from, b))};
            RGBColor sel{0xB5B5, 0xD5D5, 0xFFFF};
            RGBForeColor(&sel);
            PaintRect(&hi);
            RGBForeColor(&fore);
        }
        SInt32 end = to;
        if (end > from && t[end - 1] == '\r')
            --end;
        // The text goes on after the highlight, which would otherwise paint over it.
        MoveTo(left, SInt16(top + (**te).fontAscent));
        if (end > from)
            DrawText(t, SInt16(from), SInt16(end - from));
    }
    if ((**te).active && (**te).selStart == (**te).selEnd && (**te).caretVisible) {
        Point p = TEGetPoint((**te).selStart, te);
        MoveTo(p.h, SInt16(p.v - (**te).lineHeight));
        LineTo(p.h, SInt16(p.v - 1));
    }
    SetClip(saved);
    DisposeRgn(saved);
}

void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just)
{
    if (!box || length < 0)
        return;
    // A throwaway record does the wrapping and alignment in the port's current font. It is never
    // activated, so no highlight or caret is drawn.
    TEHandle te = TENew(box, box);
    if (!te)
        return;
    TESetText(text, length, te);
    TESetAlignment(just, te);
    TEUpdate(box, te);
    TEDispose(te);
}
