// Theme drawing through QuickDraw. Every primitive draws inside its rectangle only (the clip is
// narrowed to it for the call) and takes its colours from the palette of its state.
#include "platform/ui/Appearance.h"

#include "platform/cf/CFString.h"
#include "platform/core/PascalStrings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace appearance {

Palette PaletteFor(ThemeDrawState state)
{
    switch (state) {
    case kThemeStatePressed:
    case kThemeStatePressedDown:
        return {{0xA8A8, 0xB8B8, 0xD0D0}, {0x3333, 0x3333, 0x4444}, {0, 0, 0}, {0x1A1A, 0x4040, 0x9999}};
    case kThemeStateRollover:
        return {{0xF6F6, 0xF8F8, 0xFFFF}, {0x5555, 0x5555, 0x6666}, {0, 0, 0}, {0x5050, 0x8C8C, 0xF0F0}};
    case kThemeStateInactive:
        return {{0xF2F2, 0xF2F2, 0xF2F2}, {0xAAAA, 0xAAAA, 0xAAAA}, {0x8080, 0x8080, 0x8080}, {0xB4B4, 0xB4B4, 0xB4B4}};
    case kThemeStateUnavailable:
    case kThemeStateUnavailableInactive:
        return {{0xF7F7, 0xF7F7, 0xF7F7}, {0xC4C4, 0xC4C4, 0xC4C4}, {0xA6A6, 0xA6A6, 0xA6A6}, {0xCFCF, 0xCFCF, 0xCFCF}};
    case kThemeStateActive:
    default:
        return {{0xE8E8, 0xE8E8, 0xE8E8}, {0x5E5E, 0x5E5E, 0x5E5E}, {0, 0, 0}, {0x3030, 0x6A6A, 0xD8D8}};
    }
}

bool IsDimmed(ThemeDrawState state)
{
    return state == kThemeStateInactive || state == kThemeStateUnavailable ||
           state == kThemeStateUnavailableInactive;
}

}  // namespace appearance

using appearance::Palette;
using appearance::PaletteFor;

struct OpaqueThemeDrawingState {
    PenState pen{};
    RGBColor fore{}, back{};
    SInt16 font = 0, size = 0, mode = 0;
    Style face = 0;
};

namespace {

// Narrows the clip to a rectangle for the life of the object and restores the port's state.
class Confined {
public:
    explicit Confined(const Rect& r)
    {
        GetThemeDrawingState(&saved_);
        clip_ = NewRgn();
        GetClip(clip_);
        RgnHandle narrow = NewRgn();
        RectRgn(narrow, &r);
        SectRgn(narrow, clip_, narrow);
        SetClip(narrow);
        DisposeRgn(narrow);
        PenNormal();
    }
    ~Confined()
    {
        SetClip(clip_);
        DisposeRgn(clip_);
        SetThemeDrawingState(saved_, true);
    }
    Confined(const Confined&) = delete;
    Confined& operator=(const Confined&) = delete;

private:
    RgnHandle clip_ = nullptr;
    ThemeDrawingState saved_ = nullptr;
};

void Fore(const RGBColor& c) { RGBForeColor(&c); }

RGBColor Mix(const RGBColor& a, const RGBColor& b, int wa)  // wa of 256 for a
{
    auto m = [&](UInt16 x, UInt16 y) { return UInt16((x * wa + y * (256 - wa)) / 256); };
    return {m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue)};
}

bool ValidRect(const Rect* r)
{
    return r && r->right >= r->left && r->bottom >= r->top;
}

void Bevel(const Rect& r, const Palette& p, bool sunken)
{
    Fore(p.face);
    PaintRect(&r);
    RGBColor light{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor dark = Mix(p.edge, p.face, 128);
    Fore(sunken ? dark : light);
    MoveTo(SInt16(r.left + 1), SInt16(r.bottom - 2));
    LineTo(SInt16(r.left + 1), SInt16(r.top + 1));
    LineTo(SInt16(r.right - 2), SInt16(r.top + 1));
    Fore(sunken ? light : dark);
    LineTo(SInt16(r.right - 2), SInt16(r.bottom - 2));
    LineTo(SInt16(r.left + 1), SInt16(r.bottom - 2));
    Fore(p.edge);
    FrameRect(&r);
}

void Triangle(const Rect& box, ThemeArrowOrientation o, const RGBColor& c)
{
    SInt16 w = SInt16(box.right - box.left), h = SInt16(box.bottom - box.top);
    if (w <= 0 || h <= 0)
        return;
    PolyHandle poly = OpenPoly();
    switch (o) {
    case kThemeArrowDown:
        MoveTo(box.left, box.top); LineTo(box.right, box.top); LineTo(SInt16(box.left + w / 2), box.bottom);
        break;
    case kThemeArrowUp:
        MoveTo(box.left, box.bottom); LineTo(box.right, box.bottom); LineTo(SInt16(box.left + w / 2), box.top);
        break;
    case kThemeArrowLeft:
        MoveTo(box.right, box.top); LineTo(box.right, box.bottom); LineTo(box.left, SInt16(box.top + h / 2));
        break;
    default:
        MoveTo(box.left, box.top); LineTo(box.left, box.bottom); LineTo(box.right, SInt16(box.top + h / 2));
        break;
    }
    ClosePoly();
    Fore(c);
    PaintPoly(poly);
    KillPoly(poly);
}

struct FontChoice {
    SInt16 font, size;
    Style face;
};

FontChoice FontFor(ThemeFontID id)
{
    switch (id) {
    case kThemeSmallSystemFont: return {systemFont, 11, normal};
    case kThemeSmallEmphasizedSystemFont: return {systemFont, 11, bold};
    case kThemeEmphasizedSystemFont: return {systemFont, 13, bold};
    case kThemeViewsFont: return {applFont, 12, normal};
    case kThemeApplicationFont: return {applFont, 12, normal};
    case kThemeLabelFont: return {systemFont, 10, normal};
    case kThemeMiniSystemFont: return {systemFont, 9, normal};
    case kThemeWindowTitleFont: return {systemFont, 13, normal};
    case kThemeUtilityWindowTitleFont: return {systemFont, 11, normal};
    case kThemeCurrentPortFont: {
        CGrafPtr port = nullptr;
        GetPort(&port);
        return {GetPortTextFont(port), GetPortTextSize(port), Style(GetPortTextFace(port))};
    }
    default: return {systemFont, 13, normal};
    }
}

std::string TextOf(CFStringRef s)
{
    if (!s)
        return {};
    CFIndex n = CFStringGetLength(s);
    std::vector<char> buf(size_t(n) * 4 + 1, 0);
    if (!CFStringGetCString(s, buf.data(), CFIndex(buf.size()), kCFStringEncodingMacRoman))
        return {};
    return std::string(buf.data());
}

SInt16 Width(const std::string& s)
{
    return s.empty() ? SInt16(0) : TextWidth(s.data(), 0, SInt16(std::min<size_t>(s.size(), 32767)));
}

// Lines of the text, broken at spaces (or inside a word too long for the width) and at returns.
std::vector<std::string> Lines(const std::string& text, bool wrap, SInt16 width)
{
    std::vector<std::string> out;
    std::string line;
    size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            out.push_back(line);
            line.clear();
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            ++i;
            if (i > text.size())
                break;
            continue;
        }
        size_t end = text.find_first_of(" \r\n", i);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(i, end - i);
        std::string tryLine = line.empty() ? word : line + " " + word;
        if (!wrap || Width(tryLine) <= width || line.empty()) {
            line = tryLine;
            if (wrap && Width(line) > width && line.size() > 1) {  // a word wider than the box
                size_t fit = line.size();
                while (fit > 1 && Width(line.substr(0, fit)) > width)
                    --fit;
                out.push_back(line.substr(0, fit));
                line = line.substr(fit);
            }
        } else {
            out.push_back(line);
            line = word;
        }
        i = end;
        if (i < text.size() && text[i] == ' ')
            ++i;
        if (i == text.size()) {
            out.push_back(line);
            break;
        }
    }
    if (out.empty())
        out.push_back({});
    return out;
}

class FontSetter {
public:
    explicit FontSetter(ThemeFontID id)
    {
        GetPort(&port_);
        font_ = GetPortTextFont(port_);
        size_ = GetPortTextSize(port_);
        face_ = Style(GetPortTextFace(port_));
        FontChoice f = FontFor(id);
        TextFont(f.font);
        TextSize(f.size);
        TextFace(f.face);
    }
    ~FontSetter()
    {
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
    }
    FontSetter(const FontSetter&) = delete;
    FontSetter& operator=(const FontSetter&) = delete;

private:
    CGrafPtr port_ = nullptr;
    SInt16 font_ = 0, size_ = 0;
    Style face_ = 0;
};

bool g_client = false;

}  // namespace

OSStatus RegisterAppearanceClient() { g_client = true; return noErr; }
OSStatus UnregisterAppearanceClient() { g_client = false; return noErr; }
Boolean IsAppearanceClient(const void*) { return g_client; }

OSStatus GetThemeDrawingState(ThemeDrawingState* outState)
{
    if (!outState)
        return paramErr;
    auto* s = new OpaqueThemeDrawingState;
    CGrafPtr port = nullptr;
    GetPort(&port);
    GetPenState(&s->pen);
    GetForeColor(&s->fore);
    GetBackColor(&s->back);
    s->font = GetPortTextFont(port);
    s->size = GetPortTextSize(port);
    s->face = Style(GetPortTextFace(port));
    s->mode = GetPortTextMode(port);
    *outState = s;
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState s, Boolean inDisposeNow)
{
    if (!s)
        return paramErr;
    SetPenState(&s->pen);
    RGBForeColor(&s->fore);
    RGBBackColor(&s->back);
    TextFont(s->font);
    TextSize(s->size);
    TextFace(s->face);
    TextMode(s->mode);
    if (inDisposeNow)
        delete s;
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState s)
{
    delete s;
    return noErr;
}

OSStatus NormalizeThemeDrawingState()
{
    PenNormal();
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    Pattern p{};
    BackPat(GetQDGlobalsWhite(&p));
    TextMode(srcOr);
    return noErr;
}

OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16, Boolean, RGBColor* out)
{
    if (!out)
        return paramErr;
    switch (brush) {
    case kThemeBrushDialogBackgroundActive:
    case kThemeBrushAlertBackgroundActive:
    case kThemeBrushModelessDialogBackgroundActive:
    case kThemeBrushUtilityWindowBackgroundActive:
        *out = {0xEEEE, 0xEEEE, 0xEEEE}; return noErr;
    case kThemeBrushDialogBackgroundInactive:
    case kThemeBrushAlertBackgroundInactive:
    case kThemeBrushModelessDialogBackgroundInactive:
    case kThemeBrushUtilityWindowBackgroundInactive:
        *out = {0xF4F4, 0xF4F4, 0xF4F4}; return noErr;
    case kThemeBrushDocumentWindowBackground:
    case kThemeBrushListViewBackground:
    case kThemeBrushWhite:
    case kThemeBrushIconLabelBackground:
        *out = {0xFFFF, 0xFFFF, 0xFFFF}; return noErr;
    case kThemeBrushListViewSortColumnBackground: *out = {0xEDED, 0xF3F3, 0xFEFE}; return noErr;
    case kThemeBrushListViewSeparator: *out = {0xD9D9, 0xD9D9, 0xD9D9}; return noErr;
    case kThemeBrushFocusHighlight:
    case kThemeBrushPrimaryHighlightColor:
    case kThemeBrushDragHilite: *out = {0x7E7E, 0xA6A6, 0xE0E0}; return noErr;
    case kThemeBrushSecondaryHighlightColor: *out = {0xD4D4, 0xD4D4, 0xD4D4}; return noErr;
    case kThemeBrushChasingArrows:
    case kThemeBrushBlack: *out = {0, 0, 0}; return noErr;
    default: return paramErr;
    }
}

OSStatus GetThemeTextColor(ThemeTextColor color, SInt16, Boolean, RGBColor* out)
{
    if (!out)
        return paramErr;
    switch (color) {
    case kThemeTextColorWhite: *out = {0xFFFF, 0xFFFF, 0xFFFF}; return noErr;
    case kThemeTextColorDialogInactive: case kThemeTextColorAlertInactive:
    case kThemeTextColorModelessDialogInactive: case kThemeTextColorWindowHeaderInactive:
    case kThemeTextColorPushButtonInactive: case kThemeTextColorBevelButtonInactive:
    case kThemeTextColorPopupButtonInactive:
        *out = PaletteFor(kThemeStateInactive).text; return noErr;
    default:
        if (color < -2 || color > 60)
            return paramErr;
        *out = {0, 0, 0};
        return noErr;
    }
}

OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean color)
{
    RGBColor c{};
    if (OSStatus err = GetThemeBrushAsColor(brush, depth, color, &c); err != noErr)
        return err;
    RGBBackColor(&c);
    Pattern p{};
    BackPat(GetQDGlobalsWhite(&p));
    return noErr;
}

OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean color)
{
    RGBColor c{};
    if (OSStatus err = GetThemeBrushAsColor(brush, depth, color, &c); err != noErr)
        return err;
    RGBForeColor(&c);
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColor)
{
    RGBColor c{};
    if (OSStatus err = GetThemeTextColor(color, depth, isColor, &c); err != noErr)
        return err;
    RGBForeColor(&c);
    return noErr;
}

OSStatus GetThemeMetric(ThemeMetric metric, SInt32* out)
{
    if (!out)
        return paramErr;
    switch (metric) {
    case kThemeMetricScrollBarWidth: *out = 15; return noErr;
    case kThemeMetricSmallScrollBarWidth: *out = 11; return noErr;
    case kThemeMetricCheckBoxHeight: case kThemeMetricRadioButtonHeight: *out = 18; return noErr;
    case kThemeMetricEditTextWhitespace: *out = 2; return noErr;
    case kThemeMetricEditTextFrameOutset: case kThemeMetricListBoxFrameOutset: *out = 3; return noErr;
    case kThemeMetricFocusRectOutset: *out = 4; return noErr;
    case kThemeMetricImageWellThickness: *out = 4; return noErr;
    case kThemeMetricLargeTabHeight: *out = 20; return noErr;
    case kThemeMetricSmallTabHeight: *out = 19; return noErr;
    case kThemeMetricLargeTabCapsWidth: case kThemeMetricSmallTabCapsWidth: *out = 8; return noErr;
    case kThemeMetricTabFrameOverlap: *out = 1; return noErr;
    case kThemeMetricPushButtonHeight: *out = 20; return noErr;
    case kThemeMetricPopupButtonHeight: *out = 20; return noErr;
    case kThemeMetricLittleArrowsHeight: *out = 22; return noErr;
    case kThemeMetricLittleArrowsWidth: *out = 13; return noErr;
    case kThemeMetricNormalProgressBarThickness: *out = 14; return noErr;
    case kThemeMetricLargeProgressBarThickness: *out = 16; return noErr;
    case kThemeMetricMenuBarHeight: *out = 22; return noErr;
    case kThemeMetricDisclosureTriangleHeight: case kThemeMetricDisclosureTriangleWidth: *out = 12; return noErr;
    case kThemeMetricListHeaderHeight: *out = 17; return noErr;
    default: return paramErr;
    }
}

OSStatus GetThemeFont(ThemeFontID id, UInt32, Str255 outFontName, SInt16* outFontSize, Style* outStyle)
{
    FontChoice f = FontFor(id);
    if (outFontName)
        GetFontName(f.font, outFontName);
    if (outFontSize)
        *outFontSize = f.size;
    if (outStyle)
        *outStyle = f.face;
    return noErr;
}

OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID fontID, ThemeDrawState, Boolean wrap,
                                Point* ioBounds, SInt16* outBaseline)
{
    if (!inString || !ioBounds)
        return paramErr;
    FontSetter font(fontID);
    FontInfo fi{};
    GetFontInfo(&fi);
    SInt16 limit = ioBounds->h > 0 ? ioBounds->h : SInt16(32767);
    auto lines = Lines(TextOf(inString), wrap && ioBounds->h > 0, limit);
    SInt16 widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, Width(l));
    SInt16 lineHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    ioBounds->h = widest;
    ioBounds->v = SInt16(lineHeight * SInt16(lines.size()));
    if (outBaseline)
        *outBaseline = SInt16(-fi.descent);
    return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID fontID, ThemeDrawState state, Boolean wrap,
                          const Rect* box, SInt16 just, void*)
{
    if (!inString || !ValidRect(box))
        return paramErr;
    Confined confine(*box);
    FontSetter font(fontID);
    FontInfo fi{};
    GetFontInfo(&fi);
    Fore(PaletteFor(state).text);
    TextMode(srcOr);
    SInt16 lineHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    SInt16 width = SInt16(box->right - box->left);
    SInt16 v = SInt16(box->top + fi.ascent);
    for (const auto& line : Lines(TextOf(inString), wrap, width)) {
        SInt16 w = Width(line);
        SInt16 h = box->left;
        if (just == 1)
            h = SInt16(box->left + (width - w) / 2);
        else if (just == -1)
            h = SInt16(box->right - w);
        MoveTo(h, v);
        if (!line.empty())
            DrawText(line.data(), 0, SInt16(line.size()));
        v = SInt16(v + lineHeight);
        if (v - fi.ascent >= box->bottom)
            break;
    }
    return noErr;
}

namespace appearance {

void DrawLabel(const Rect& box, ConstStr255Param text, ThemeDrawState state, SInt16 just, ThemeFontID fontID)
{
    if (!text || !text[0] || !ValidRect(&box))
        return;
    Confined confine(box);
    FontSetter font(fontID);
    FontInfo fi{};
    GetFontInfo(&fi);
    Fore(PaletteFor(state).text);
    TextMode(srcOr);
    SInt16 w = StringWidth(text);
    SInt16 h = box.left;
    if (just == 1)
        h = SInt16(box.left + (box.right - box.left - w) / 2);
    else if (just == -1)
        h = SInt16(box.right - w);
    SInt16 v = SInt16(box.top + (box.bottom - box.top + fi.ascent - fi.descent) / 2);
    MoveTo(h, v);
    DrawString(text);
}

SInt16 LabelWidth(ConstStr255Param text, ThemeFontID fontID)
{
    if (!text)
        return 0;
    FontSetter font(fontID);
    return StringWidth(text);
}

}  // namespace appearance

OSStatus GetThemeTextShadowOutset(ThemeFontID, ThemeDrawState, Rect* outOutset)
{
    if (!outOutset)
        return paramErr;
    *outOutset = Rect{0, 0, 0, 0};
    return noErr;
}

OSStatus GetThemeButtonContentBounds(const Rect* inBounds, ThemeButtonKind kind, const ThemeButtonDrawInfo*,
                                     Rect* out)
{
    if (!ValidRect(inBounds) || !out)
        return paramErr;
    *out = *inBounds;
    switch (kind) {
    case kThemeCheckBox: case kThemeRadioButton: case kThemeSmallCheckBox: case kThemeSmallRadioButton:
        out->left = SInt16(std::min<int>(inBounds->left + 18, inBounds->right));
        break;
    case kThemePopupButton:
        InsetRect(out, 6, 2);
        out->right = SInt16(std::max<int>(out->left, out->right - 18));
        break;
    default:
        InsetRect(out, 3, 3);
        break;
    }
    return noErr;
}

OSStatus GetThemeButtonBackgroundBounds(const Rect* inBounds, ThemeButtonKind, const ThemeButtonDrawInfo*,
                                        Rect* out)
{
    if (!ValidRect(inBounds) || !out)
        return paramErr;
    *out = *inBounds;
    return noErr;
}

OSStatus DrawThemeButton(const Rect* r, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                         const ThemeButtonDrawInfo*, ThemeEraseUPP, ThemeButtonDrawUPP labelProc, UInt32 userData)
{
    if (!ValidRect(r) || !info)
        return paramErr;
    {
        Confined confine(*r);
        Palette p = PaletteFor(info->state);
        bool on = info->value == kThemeButtonOn;
        switch (kind) {
        case kThemeCheckBox:
        case kThemeSmallCheckBox: {
            SInt16 s = SInt16(std::min<int>(14, std::min(r->right - r->left, r->bottom - r->top)));
            Rect box{SInt16(r->top + (r->bottom - r->top - s) / 2), r->left, 0, SInt16(r->left + s)};
            box.bottom = SInt16(box.top + s);
            Bevel(box, p, info->state == kThemeStatePressed);
            Fore(p.accent);
            if (on) {
                PenSize(2, 2);
                MoveTo(SInt16(box.left + 3), SInt16(box.top + s / 2));
                LineTo(SInt16(box.left + s / 2 - 1), SInt16(box.bottom - 4));
                LineTo(SInt16(box.right - 4), SInt16(box.top + 2));
                PenNormal();
            } else if (info->value == kThemeButtonMixed) {
                Rect bar{SInt16(box.top + s / 2 - 1), SInt16(box.left + 3), SInt16(box.top + s / 2 + 1), SInt16(box.right - 3)};
                PaintRect(&bar);
            }
            break;
        }
        case kThemeRadioButton:
        case kThemeSmallRadioButton: {
            SInt16 s = SInt16(std::min<int>(14, std::min(r->right - r->left, r->bottom - r->top)));
            Rect box{SInt16(r->top + (r->bottom - r->top - s) / 2), r->left, 0, SInt16(r->left + s)};
            box.bottom = SInt16(box.top + s);
            Fore(p.face);
            PaintOval(&box);
            Fore(p.edge);
            FrameOval(&box);
            if (on) {
                Rect dot = box;
                InsetRect(&dot, SInt16(s / 3), SInt16(s / 3));
                Fore(p.accent);
                PaintOval(&dot);
            }
            break;
        }
        case kThemeIncDecButton: {
            Rect up = *r, down = *r;
            up.bottom = down.top = SInt16(r->top + (r->bottom - r->top) / 2);
            ThemeDrawState base = (info->state == kThemeStatePressedUp || info->state == kThemeStatePressedDown)
                                      ? kThemeStateActive : info->state;
            Palette pu = PaletteFor(info->state == kThemeStatePressedUp ? kThemeStatePressed : base);
            Palette pd = PaletteFor(info->state == kThemeStatePressedDown ? kThemeStatePressed : base);
            Bevel(up, pu, info->state == kThemeStatePressedUp);
            Bevel(down, pd, info->state == kThemeStatePressedDown);
            Rect a = up;
            InsetRect(&a, SInt16(std::max(2, (a.right - a.left) / 2 - 3)), SInt16(std::max(2, (a.bottom - a.top) / 2 - 2)));
            Triangle(a, kThemeArrowUp, pu.text);
            a = down;
            InsetRect(&a, SInt16(std::max(2, (a.right - a.left) / 2 - 3)), SInt16(std::max(2, (a.bottom - a.top) / 2 - 2)));
            Triangle(a, kThemeArrowDown, pd.text);
            break;
        }
        case kThemeDisclosureButton: {
            Triangle(*r, on ? kThemeArrowDown : kThemeArrowRight, p.text);
            break;
        }
        case kThemePopupButton: {
            Rect body = *r;
            Fore(p.face);
            PaintRoundRect(&body, 6, 6);
            Fore(p.edge);
            FrameRoundRect(&body, 6, 6);
            Rect cap{SInt16(r->top + 1), SInt16(std::max<int>(r->left, r->right - 18)), SInt16(r->bottom - 1), SInt16(r->right - 1)};
            Fore(p.accent);
            PaintRect(&cap);
            Rect arrow{SInt16(cap.top + (cap.bottom - cap.top) / 2 - 2), SInt16(cap.left + 5), 0, SInt16(cap.left + 12)};
            arrow.bottom = SInt16(arrow.top + 4);
            Triangle(arrow, kThemeArrowDown, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
            break;
        }
        case kThemeBevelButton:
        case kThemeSmallBevelButton:
        case kThemeLargeBevelButton:
        case kThemeRoundedBevelButton:
        case kThemeListHeaderButton: {
            Palette q = on ? PaletteFor(info->state == kThemeStateActive ? kThemeStatePressed : info->state) : p;
            Bevel(*r, q, info->state == kThemeStatePressed || on);
            if (kind == kThemeLargeBevelButton) {
                Rect inner = *r;
                InsetRect(&inner, 1, 1);
                Fore(q.edge);
                FrameRect(&inner);
            }
            break;
        }
        case kThemeArrowButton: {
            Bevel(*r, p, info->state == kThemeStatePressed);
            Rect a = *r;
            InsetRect(&a, SInt16(std::max(2, (a.right - a.left) / 2 - 3)), SInt16(std::max(2, (a.bottom - a.top) / 2 - 2)));
            Triangle(a, kThemeArrowDown, p.text);
            break;
        }
        default: {  // push buttons and round buttons
            Palette q = p;
            if ((info->adornment & kThemeAdornmentDefault) && info->state == kThemeStateActive)
                q.face = Mix(p.accent, p.face, 90);
            Fore(q.face);
            PaintRoundRect(r, 10, 10);
            Fore(q.edge);
            FrameRoundRect(r, 10, 10);
            if (info->adornment & kThemeAdornmentFocus) {
                Rect f = *r;
                InsetRect(&f, 1, 1);
                Fore(p.accent);
                FrameRoundRect(&f, 8, 8);
            }
            break;
        }
        }
    }
    if (labelProc) {
        Rect content{};
        GetThemeButtonContentBounds(r, kind, info, &content);
        labelProc(&content, kind, info, userData, 32, true);
    }
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Fore(p.edge);
    FrameRect(r);
    Rect inner = *r;
    InsetRect(&inner, 1, 1);
    Fore(Mix(p.edge, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, 96));
    MoveTo(inner.left, SInt16(inner.bottom - 1));
    LineTo(inner.left, inner.top);
    LineTo(SInt16(inner.right - 1), inner.top);
    return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* r, ThemeDrawState state)
{
    return DrawThemeEditTextFrame(r, state);
}

OSStatus DrawThemeFocusRect(const Rect* r, Boolean hasFocus)
{
    if (!ValidRect(r))
        return paramErr;
    if (!hasFocus)
        return noErr;
    Confined confine(*r);
    Fore(PaletteFor(kThemeStateActive).accent);
    PenSize(2, 2);
    FrameRect(r);
    return noErr;
}

OSStatus DrawThemeGenericWell(const Rect* r, ThemeDrawState state, Boolean fillCenter)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Rect outer = *r;
    Fore(p.edge);
    FrameRect(&outer);
    InsetRect(&outer, 1, 1);
    Fore(Mix(p.edge, p.face, 100));
    PenSize(2, 2);
    FrameRect(&outer);
    PenNormal();
    if (fillCenter) {
        InsetRect(&outer, 2, 2);
        Fore(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        PaintRect(&outer);
    }
    return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Rect inner = *r;
    InsetRect(&inner, 1, 1);
    Fore(Mix(p.face, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, 128));
    PaintRect(&inner);
    Fore(p.edge);
    FrameRect(r);
    return noErr;
}

OSStatus DrawThemeSecondaryGroup(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Fore(Mix(p.edge, p.face, 128));
    FrameRect(r);
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Fore(p.edge);
    if (r->right - r->left >= r->bottom - r->top) {
        SInt16 v = SInt16(r->top + (r->bottom - r->top) / 2);
        MoveTo(r->left, v);
        LineTo(SInt16(r->right - 1), v);
    } else {
        SInt16 h = SInt16(r->left + (r->right - r->left) / 2);
        MoveTo(h, r->top);
        LineTo(h, SInt16(r->bottom - 1));
    }
    return noErr;
}

OSStatus DrawThemePlacard(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Bevel(*r, PaletteFor(state), false);
    return noErr;
}

OSStatus DrawThemeWindowHeader(const Rect* r, ThemeDrawState state)
{
    return DrawThemePlacard(r, state);
}

OSStatus DrawThemePopupArrow(const Rect* r, ThemeArrowOrientation o, ThemePopupArrowSize size, ThemeDrawState state,
                             ThemeEraseUPP, UInt32)
{
    if (!ValidRect(r) || o > kThemeArrowUp || size > kThemeArrow9pt)
        return paramErr;
    Confined confine(*r);
    static constexpr SInt16 kLength[] = {3, 5, 7, 9};
    SInt16 len = kLength[size];
    bool vertical = o == kThemeArrowDown || o == kThemeArrowUp;
    SInt16 w = vertical ? len : SInt16((len + 1) / 2);
    SInt16 h = vertical ? SInt16((len + 1) / 2) : len;
    Rect a{SInt16(r->top + (r->bottom - r->top - h) / 2), SInt16(r->left + (r->right - r->left - w) / 2), 0, 0};
    a.bottom = SInt16(a.top + h);
    a.right = SInt16(a.left + w);
    Palette p = PaletteFor(state);
    Triangle(a, o, state == kThemeStatePressed ? p.accent : p.text);
    return noErr;
}

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* d, RgnHandle, ThemeEraseUPP, UInt32)
{
    if (!d || !ValidRect(&d->bounds))
        return paramErr;
    const Rect& r = d->bounds;
    Confined confine(r);
    ThemeDrawState state = d->enableState == kThemeTrackActive ? kThemeStateActive
                           : d->enableState == kThemeTrackInactive ? kThemeStateInactive : kThemeStateUnavailable;
    Palette p = PaletteFor(state);
    bool horizontal = (d->attributes & kThemeTrackHorizontal) || (r.right - r.left) >= (r.bottom - r.top);
    Fore(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PaintRect(&r);
    Fore(p.edge);
    FrameRect(&r);
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    if (EmptyRect(&inner))
        return noErr;
    switch (d->kind) {
    case kThemeIndeterminateBar:
    case kThemeLargeIndeterminateBar: {
        // Diagonal stripes moved along by the phase.
        Fore(Mix(p.accent, p.face, 120));
        PaintRect(&inner);
        Fore(p.accent);
        SInt16 phase = SInt16(d->trackInfo.progress.phase % 16);
        for (SInt16 x = SInt16(inner.left - 16 + phase); x < inner.right + 16; x = SInt16(x + 16)) {
            PenSize(6, 1);
            MoveTo(x, inner.bottom);
            LineTo(SInt16(x + (inner.bottom - inner.top)), inner.top);
        }
        PenNormal();
        break;
    }
    case kThemeProgressBar:
    case kThemeLargeProgressBar:
    case kThemeRelevanceBar: {
        SInt64 span = SInt64(d->max) - d->min;
        SInt64 at = std::clamp<SInt64>(SInt64(d->value) - d->min, 0, std::max<SInt64>(span, 0));
        Rect fill = inner;
        if (span > 0) {
            if (horizontal)
                fill.right = SInt16(inner.left + (inner.right - inner.left) * at / span);
            else
                fill.top = SInt16(inner.bottom - (inner.bottom - inner.top) * at / span);
        } else {
            fill.right = fill.left;
        }
        Fore(p.accent);
        PaintRect(&fill);
        break;
    }
    default: {  // scroll bars and sliders: the track and a thumb
        Fore(p.face);
        PaintRect(&inner);
        SInt64 span = SInt64(d->max) - d->min;
        if (span > 0 && (d->attributes & kThemeTrackShowThumb)) {
            SInt64 at = std::clamp<SInt64>(SInt64(d->value) - d->min, 0, span);
            Rect thumb = inner;
            if (horizontal) {
                SInt16 len = SInt16(std::min<int>(inner.right - inner.left, 16));
                thumb.left = SInt16(inner.left + (inner.right - inner.left - len) * at / span);
                thumb.right = SInt16(thumb.left + len);
            } else {
                SInt16 len = SInt16(std::min<int>(inner.bottom - inner.top, 16));
                thumb.top = SInt16(inner.top + (inner.bottom - inner.top - len) * at / span);
                thumb.bottom = SInt16(thumb.top + len);
            }
            Fore(p.accent);
            PaintRect(&thumb);
        }
        break;
    }
    }
    return noErr;
}

OSStatus DrawThemeTab(const Rect* r, ThemeTabStyle style, ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                      UInt32 userData)
{
    if (!ValidRect(r) || style > kThemeTabFrontUnavailable || direction > kThemeTabWest)
        return paramErr;
    {
        Confined confine(*r);
        ThemeDrawState state;
        switch (style) {
        case kThemeTabNonFrontPressed: state = kThemeStatePressed; break;
        case kThemeTabNonFrontInactive:
        case kThemeTabFrontInactive: state = kThemeStateInactive; break;
        case kThemeTabNonFrontUnavailable:
        case kThemeTabFrontUnavailable: state = kThemeStateUnavailable; break;
        default: state = kThemeStateActive; break;
        }
        Palette p = PaletteFor(state);
        bool front = style == kThemeTabFront || style == kThemeTabFrontInactive || style == kThemeTabFrontUnavailable;
        Rect body = *r;
        if (direction == kThemeTabNorth)
            body.bottom = SInt16(body.bottom + 6);  // rounded only on the outer side
        else if (direction == kThemeTabSouth)
            body.top = SInt16(body.top - 6);
        else if (direction == kThemeTabEast)
            body.left = SInt16(body.left - 6);
        else
            body.right = SInt16(body.right + 6);
        Fore(front ? (state == kThemeStateActive ? p.accent : p.edge) : p.face);
        PaintRoundRect(&body, 8, 8);
        Fore(p.edge);
        FrameRoundRect(&body, 8, 8);
    }
    if (labelProc)
        labelProc(r, style, direction, 32, true, userData);
    return noErr;
}

RGBColor appearance::TabPaneFill(ThemeDrawState state)
{
    return Mix(PaletteFor(state).face, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, 100);
}

OSStatus DrawThemeTabPane(const Rect* r, ThemeDrawState state)
{
    if (!ValidRect(r))
        return paramErr;
    Confined confine(*r);
    Palette p = PaletteFor(state);
    Fore(appearance::TabPaneFill(state));
    PaintRect(r);
    Fore(p.edge);
    FrameRect(r);
    return noErr;
}
