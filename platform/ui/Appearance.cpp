// The theme's state, colours, metrics, fonts and text. The primitives' drawing is in
// ThemeDrawing.cpp.
#include "platform/ui/Appearance.h"

#include "platform/cf/CFString.h"
#include "platform/core/PascalStrings.h"
#include "platform/ui/ThemeInternal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace appearance {

// The inactive state is also a dimmed one, so it is tested first to get its own text colour; the
// other two dimmed states share the disabled one. The accent comes from the emphasized look even
// though the rest does not.
Palette PaletteFor(ThemeDrawState state)
{
    Look look = LookFor(state, Emphasis::none);
    RGBColor text = state == kThemeStateInactive ? colors::kInactiveText
                    : IsDimmed(state)            ? colors::kDisabledText
                                                 : colors::kText;
    RGBColor accent = LookFor(state, Emphasis::on).gel.lower;
    return {look.gel.upper, look.edge, text, accent};
}

bool IsDimmed(ThemeDrawState state)
{
    return state == kThemeStateInactive || state == kThemeStateUnavailable ||
           state == kThemeStateUnavailableInactive;
}

// Limits drawing to a rectangle for the lifetime of the object. The new clip is the intersection
// with the old one, so nested objects can narrow the area but not widen it, and a rectangle wholly
// outside the old clip lets nothing be drawn.
Confined::Confined(const Rect& r)
{
    GetThemeDrawingState(&saved_);
    clip_ = NewRgn();
    GetClip(clip_);
    RgnHandle narrow = NewRgn();
    RectRgn(narrow, &r);
    SectRgn(narrow, clip_, narrow);
    SetClip(narrow);
    DisposeRgn(narrow);
    // The pen is reset after the state was saved, so the caller's pen comes back in the
    // destructor.
    PenNormal();
}

// Works on the current port, so the port that was current in the constructor has to be current
// again here. Passing true also frees the saved state.
Confined::~Confined()
{
    SetClip(clip_);
    DisposeRgn(clip_);
    SetThemeDrawingState(saved_, true);
}

}  // namespace appearance

using appearance::Confined;
using appearance::Palette;
using appearance::PaletteFor;

// The part of the port's state that is saved and put back. The clip and the background pattern are
// not in it; Confined keeps the clip itself.
struct OpaqueThemeDrawingState {
    PenState pen{};
    RGBColor fore{}, back{};
    SInt16 font = 0, size = 0, mode = 0;
    Style face = 0;
};

namespace {

void Fore(const RGBColor& c) { RGBForeColor(&c); }

// An empty rectangle passes; a null or inverted one does not.
bool ValidRect(const Rect* r)
{
    return r && r->right >= r->left && r->bottom >= r->top;
}

struct FontChoice {
    SInt16 font, size;
    Style face;
};

// Maps a theme font to a font, size and style for QuickDraw. An ID without a case gets the
// 13-point system font.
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
        // This choice depends on the port at the time of the call, so it has to be looked up
        // before the port's font is changed.
        CGrafPtr port = nullptr;
        GetPort(&port);
        return {GetPortTextFont(port), GetPortTextSize(port), Style(GetPortTextFace(port))};
    }
    default: return {systemFont, 13, normal};
    }
}

// Converts to the single-byte Mac Roman text that the QuickDraw calls here measure and draw. A
// string with a character outside that encoding fails as a whole and gives empty text.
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

// Measures in the current port's font, so a FontSetter has to be in place first. The count is
// capped because TextWidth takes a 16-bit length.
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
    // The index may equal the size, so the end of the text closes a line just as a return does.
    // Empty text therefore gives one empty line, and "ab" followed by a return gives "ab" and an
    // empty line.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            out.push_back(line);
            line.clear();
            // A return followed by a newline counts as one break.
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            ++i;
            if (i > text.size())
                break;
            continue;
        }
        // At a second space in a row the word is empty, and joining it adds a space to the line,
        // so runs of spaces inside a line are kept.
        size_t end = text.find_first_of(" \r\n", i);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(i, end - i);
        std::string tryLine = line.empty() ? word : line + " " + word;
        // An empty line takes the word whatever its width. Otherwise a word that is too wide would
        // put out an empty line first.
        if (!wrap || Width(tryLine) <= width || line.empty()) {
            line = tryLine;
            if (wrap && Width(line) > width && line.size() > 1) {  // a word wider than the box
                // Shortens by one character at a time but keeps at least one, so even a very
                // narrow box makes progress. With 10-pixel characters and a width of 50,
                // "abcdefgh" puts out "abcde" and goes on with "fgh".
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
        // The space after a word is skipped here and put back only when another word joins the
        // line, so a wrapped line does not begin with it.
        if (i < text.size() && text[i] == ' ')
            ++i;
        // Puts out the last line and leaves at once, so the end-of-text branch above does not add
        // it a second time.
        if (i == text.size()) {
            out.push_back(line);
            break;
        }
    }
    if (out.empty())
        out.push_back({});
    return out;
}

// Puts a theme font into the current port for the lifetime of the object and then restores the old
// font, size and style. Both ends act on the current port, so it must not change in between. The
// text mode is not covered; the drawing functions rely on Confined for that.
class FontSetter {
public:
    explicit FontSetter(ThemeFontID id)
    {
        GetPort(&port_);
        font_ = GetPortTextFont(port_);
        size_ = GetPortTextSize(port_);
        face_ = Style(GetPortTextFace(port_));
        // Has to come before the Text calls, since the current-port font is read from the port
        // itself.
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
    // A copy would restore the font a second time, possibly in the middle of other drawing.
    FontSetter(const FontSetter&) = delete;
    FontSetter& operator=(const FontSetter&) = delete;

private:
    CGrafPtr port_ = nullptr;
    SInt16 font_ = 0, size_ = 0;
    Style face_ = 0;
};

// A flag, not a count: one unregister undoes any number of registers. IsAppearanceClient ignores
// its argument and answers for the whole process.
bool g_client = false;

}  // namespace

OSStatus RegisterAppearanceClient() { g_client = true; return noErr; }
OSStatus UnregisterAppearanceClient() { g_client = false; return noErr; }
Boolean IsAppearanceClient(const void*) { return g_client; }

// Allocates the state, which the caller then owns. It is freed by SetThemeDrawingState with
// inDisposeNow true or by DisposeThemeDrawingState.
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

// Applies the state to the current port, whichever port it was read from. With inDisposeNow false
// the state remains the caller's and can be applied again; with true the pointer is dead
// afterwards.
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

// Null is accepted here, unlike in SetThemeDrawingState, because deleting null does nothing.
OSStatus DisposeThemeDrawingState(ThemeDrawingState s)
{
    delete s;
    return noErr;
}

// Resets pen, colours, background pattern and text mode, but leaves the font, size and style as
// they are.
OSStatus NormalizeThemeDrawingState()
{
    PenNormal();
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    Pattern p{};
    BackPat(GetQDGlobalsWhite(&p));
    // In this mode text paints just its own pixels and leaves the background between them.
    TextMode(srcOr);
    return noErr;
}

// Depth and colour device are ignored, so a brush has one colour on all screens. An unknown brush
// gives paramErr and leaves out untouched.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16, Boolean, RGBColor* out)
{
    using namespace appearance;
    if (!out)
        return paramErr;
    switch (brush) {
    case kThemeBrushDialogBackgroundActive:
    case kThemeBrushAlertBackgroundActive:
    case kThemeBrushModelessDialogBackgroundActive:
    case kThemeBrushUtilityWindowBackgroundActive:
        *out = colors::kDialog; return noErr;
    case kThemeBrushDialogBackgroundInactive:
    case kThemeBrushAlertBackgroundInactive:
    case kThemeBrushModelessDialogBackgroundInactive:
    case kThemeBrushUtilityWindowBackgroundInactive:
        *out = colors::kInactiveDialog; return noErr;
    case kThemeBrushDocumentWindowBackground:
    case kThemeBrushListViewBackground:
    case kThemeBrushWhite:
    case kThemeBrushIconLabelBackground:
        *out = colors::kWhite; return noErr;
    case kThemeBrushFinderWindowBackground: *out = Hex(0xF5F5F5); return noErr;
    case kThemeBrushListViewSortColumnBackground: *out = Hex(0xEDF3FE); return noErr;
    case kThemeBrushListViewSeparator: *out = Hex(0xD9D9D9); return noErr;
    case kThemeBrushFocusHighlight: *out = colors::kFocus; return noErr;
    case kThemeBrushPrimaryHighlightColor: *out = colors::kHighlight; return noErr;
    case kThemeBrushDragHilite: *out = Hex(0x7FA7E8); return noErr;
    case kThemeBrushSecondaryHighlightColor: *out = colors::kSecondaryHighlight; return noErr;
    case kThemeBrushChasingArrows:
    case kThemeBrushBlack: *out = colors::kBlack; return noErr;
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
        // Codes from -2 to 60 without a case above are black; anything outside that range, such as
        // 61, is refused.
        if (color < -2 || color > 60)
            return paramErr;
        *out = {0, 0, 0};
        return noErr;
    }
}

// Looks the colour up before touching the port, so an unknown brush leaves the background as it
// was.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean color)
{
    RGBColor c{};
    if (OSStatus err = GetThemeBrushAsColor(brush, depth, color, &c); err != noErr)
        return err;
    RGBBackColor(&c);
    // The white pattern makes erasing use the plain background colour, whatever pattern was set
    // before.
    Pattern p{};
    BackPat(GetQDGlobalsWhite(&p));
    return noErr;
}

// Sets the foreground colour alone; the pen's size, mode and pattern stay as they are.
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

// Fixed sizes in pixels; a metric without a case gives paramErr. The alert window has its own
// constant for the button height, also 20, so a change here does not move its layout.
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

// Each output may be null when the caller does not need it.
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

// On entry ioBounds->h is the width to wrap to, and 0 or less means no limit. On return h is the
// widest line and v the height of all lines: three lines of 16 with the widest at 280 give 280 and
// 48. The height passed in is not read.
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
    // Counted upward from the bottom of the text, hence negative.
    if (outBaseline)
        *outBaseline = SInt16(-fi.descent);
    return noErr;
}

// Draws line by line from the top of the box, clipped to it. The state affects just the text
// colour.
OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID fontID, ThemeDrawState state, Boolean wrap,
                          const Rect* box, SInt16 just, void*)
{
    if (!inString || !ValidRect(box))
        return paramErr;
    Confined confine(*box);
    // Declared after confine, so it is destroyed first, and the full saved state is put back last.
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
        // 1 centres each line, -1 sets it against the right edge, and any other value leaves it at
        // the left.
        if (just == 1)
            h = SInt16(box->left + (width - w) / 2);
        else if (just == -1)
            h = SInt16(box->right - w);
        MoveTo(h, v);
        if (!line.empty())
            DrawText(line.data(), 0, SInt16(line.size()));
        v = SInt16(v + lineHeight);
        // Stops once the next line's top reaches the bottom of the box. With lines of 16 in a box
        // 40 high, the third starts at 32 and is drawn cut off, and the fourth would start at 48
        // and is skipped.
        if (v - fi.ascent >= box->bottom)
            break;
    }
    return noErr;
}

namespace appearance {

// Draws a Pascal string on a single line without wrapping; what does not fit is clipped. A length
// byte of 0 draws nothing.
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
    // Centres the span from ascent to descent. In a box 20 high with ascent 12 and descent 4 the
    // baseline is at 14, so the text runs from 2 to 18.
    SInt16 v = SInt16(box.top + (box.bottom - box.top + fi.ascent - fi.descent) / 2);
    MoveTo(h, v);
    DrawString(text);
}

// Gives the width DrawLabel needs for the same font ID. The port's font is restored on return.
SInt16 LabelWidth(ConstStr255Param text, ThemeFontID fontID)
{
    if (!text)
        return 0;
    FontSetter font(fontID);
    return StringWidth(text);
}

}  // namespace appearance

// The text here is drawn without a shadow, so the outset is zero for each font and state.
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
        // Keeps the first 18 pixels out of the content. The limit at the right edge makes a narrow
        // button's content empty rather than inverted: 10 to 20 gives a left of 20.
        out->left = SInt16(std::min<int>(inBounds->left + 18, inBounds->right));
        break;
    case kThemePopupButton:
        InsetRect(out, 6, 2);
        // After the inset, 18 more pixels come off the right: 0 to 100 becomes 6 to 76. At a width
        // of 20 the result would be inverted, so right is held at left.
        out->right = SInt16(std::max<int>(out->left, out->right - 18));
        break;
    default:
        InsetRect(out, 3, 3);
        break;
    }
    return noErr;
}

// The background fills the whole button, whatever its kind.
OSStatus GetThemeButtonBackgroundBounds(const Rect* inBounds, ThemeButtonKind, const ThemeButtonDrawInfo*,
                                        Rect* out)
{
    if (!ValidRect(inBounds) || !out)
        return paramErr;
    *out = *inBounds;
    return noErr;
}

