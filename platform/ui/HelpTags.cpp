/*
 * Shows help tags in a small window of their own and remembers the help content attached to
 * controls and windows. Displaying a tag checks the content record, turns its two content items
 * into strings, logs them for the tests and opens a window for the first. Hiding, switching tags
 * off, resetting or opening another tag closes that window through one shared routine. Everything
 * lives in a single state object, so at most one tag window is tracked at a time. Attached content
 * is only stored and handed back here.
 */
#include "platform/ui/HelpTags.h"

#include "platform/cf/CFString.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/UIInternal.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <map>

namespace {

// The tag on the screen: a small help-class window (never active) below its hot rectangle,
// or above it when there is no room below. It takes no clicks: one on it goes to the window
// beneath, as the pointer moved there to reach that control, not the tag.
struct TagWindow {
    WindowRef window = nullptr;
    EventHandlerRef drawHandler = nullptr;
    // Owned: OpenTagWindow creates it and CloseTagWindow releases it.
    CFStringRef text = nullptr;
};

struct HelpState {
    bool displayed = true;
    bool visible = false;
    SInt32 delay = 15;
    // A log of the tags displayed. Hiding a tag doesn't remove its entry; only hmtest::Reset
    // empties the log.
    std::vector<hmtest::Tag> shown;
    // Controls and windows share this map, keyed by address. An entry left behind by a dead object
    // would pass to a new one at the same address, which is what ForgetHelpContent prevents.
    std::map<void*, HMHelpContentRec> content;
    TagWindow tag;
};

HelpState& H()
{
    static HelpState h;
    return h;
}

// Gives the content as Mac Roman bytes, the encoding in which OpenTagWindow reads them back.
// Content that is absent or can't be read gives an empty string, not an error.
std::string Resolve(const HMHelpContent& c)
{
    switch (c.contentType) {
    case kHMCFStringContent:
    case kHMCFStringLocalizedContent: {
        if (!c.u.tagCFString)
            return {};
        // Four bytes per character plus the terminator, more than Mac Roman's single byte needs:
        // 10 characters get 41 bytes.
        std::vector<char> buf(size_t(CFStringGetLength(c.u.tagCFString)) * 4 + 1, 0);
        if (!CFStringGetCString(c.u.tagCFString, buf.data(), CFIndex(buf.size()), kCFStringEncodingMacRoman))
            return {};
        return buf.data();
    }
    case kHMPascalStrContent:
        return std::string(reinterpret_cast<const char*>(c.u.tagString + 1), c.u.tagString[0]);
    case kHMStringResContent: {
        Str255 s{};
        GetIndString(s, c.u.tagStringRes.hmmResID, c.u.tagStringRes.hmmIndex);
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    case kHMStrResContent: {
        Handle h = GetResource('STR ', c.u.tagStrRes);
        if (!h || !*h || GetHandleSize(h) < 1)
            return {};
        const auto* p = reinterpret_cast<const UInt8*>(*h);
        // The length byte is limited to what the handle holds. A 4-byte handle that claims 9
        // characters yields min(9, 3) = 3.
        size_t n = std::min<size_t>(p[0], size_t(GetHandleSize(h) - 1));
        return std::string(reinterpret_cast<const char*>(p + 1), n);
    }
    case kHMTextResContent: {
        Handle h = GetResource('TEXT', c.u.tagTextRes);
        if (!h || !*h)
            return {};
        return std::string(*h, size_t(GetHandleSize(h)));
    }
    case kHMTEHandleContent:
        return {};
    default:
        return {};
    }
}

// Decides which types HMDisplayTag accepts. A type added to Resolve must be added here as well, or
// its tags are refused with paramErr.
bool KnownType(HMContentType t)
{
    switch (t) {
    case kHMNoContent: case kHMCFStringContent: case kHMCFStringLocalizedContent: case kHMPascalStrContent:
    case kHMStringResContent: case kHMTEHandleContent: case kHMTextResContent: case kHMStrResContent:
        return true;
    default:
        return false;
    }
}

constexpr SInt16 kTagMaxTextWidth = 260;
constexpr SInt16 kTagInset = 5;
constexpr SInt16 kTagGap = 4;
constexpr RGBColor kTagFill{0xFFFF, 0xFFFF, 0xCCCC};
constexpr RGBColor kTagEdge{0x9999, 0x9999, 0x8888};

void DrawTag(WindowRef w, CFStringRef text)
{
    ui::PortSetter setter(GetWindowPort(w));
    Rect r{};
    GetPortBounds(GetWindowPort(w), &r);
    RGBForeColor(&kTagFill);
    PaintRect(&r);
    RGBForeColor(&kTagEdge);
    FrameRect(&r);
    // Leaves 5 pixels at the sides and 3 above and below. OpenTagWindow adds the same margins to
    // the window size, so change both together.
    InsetRect(&r, kTagInset, kTagInset - 2);
    DrawThemeTextBox(text, kThemeSmallSystemFont, kThemeStateActive, true, &r, 0, nullptr);
}

OSStatus DrawTagContent(EventHandlerCallRef, EventRef, void* data)
{
    const TagWindow& tag = *static_cast<TagWindow*>(data);
    if (tag.window && tag.text)
        DrawTag(tag.window, tag.text);
    return noErr;
}

// The handler goes before the window whose event target it is installed on. Clearing the struct at
// the end makes a second call harmless and lets the next tag start from nulls.
void CloseTagWindow()
{
    TagWindow& tag = H().tag;
    if (tag.drawHandler)
        RemoveEventHandler(tag.drawHandler);
    if (tag.window)
        DisposeWindow(tag.window);
    if (tag.text)
        CFRelease(tag.text);
    tag = TagWindow{};
}

void OpenTagWindow(const std::string& text, const Rect& hot)
{
    CloseTagWindow();
    if (text.empty())
        return;
    // This function owns the string until it is stored in the tag, so the failure path below has
    // to release it.
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingMacRoman);
    if (!string)
        return;
    Rect provisional{0, 0, 10, 10};
    WindowRef w = nullptr;
    if (CreateNewWindow(kHelpWindowClass, kWindowStandardHandlerAttribute | kWindowIgnoreClicksAttribute, &provisional,
                        &w) != noErr || !w) {
        CFRelease(string);
        return;
    }
    // Point is v first, so this sets the wrap width to 260. The call below replaces it with the
    // measured size.
    Point size{0, kTagMaxTextWidth};
    {
        ui::PortSetter setter(GetWindowPort(w));
        GetThemeTextDimensions(string, kThemeSmallSystemFont, kThemeStateActive, true, &size, nullptr);
    }
    // Text measuring 100 by 12 gives a window of 110 by 18.
    const SInt16 width = SInt16(size.h + 2 * kTagInset), height = SInt16(size.v + 2 * (kTagInset - 2));
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    SInt16 top = SInt16(hot.bottom + kTagGap);
    // With a screen bottom of 600, a hot rectangle from 580 to 590 and a height of 18, the top
    // would be 594 and the bottom 612, so the tag moves above, to 580 - 4 - 18 = 558.
    if (top + height > screen.bottom)
        top = SInt16(hot.top - kTagGap - height);
    SInt16 left = std::min<SInt16>(hot.left, SInt16(screen.right - width));
    // Applied after the right-hand limit, so a tag wider than the screen keeps its left edge
    // visible.
    left = std::max<SInt16>(left, screen.left);
    top = std::max<SInt16>(top, screen.top);
    SizeWindow(w, width, height, false);
    MoveWindow(w, left, top, false);
    TagWindow& tag = H().tag;
    tag.window = w;
    tag.text = string;
    static const EventTypeSpec kDraw = {kEventClassWindow, kEventWindowDrawContent};
    // The handler keeps this pointer. It stays valid because the tag is part of the static state,
    // not a local.
    InstallEventHandler(GetWindowEventTarget(w), DrawTagContent, 1, &kDraw, &tag, &tag.drawHandler);
    ShowWindow(w);
    DrawTag(w, string);
}

}  // namespace

OSStatus HMDisplayTag(const HMHelpContentRec* in)
{
    if (!in || in->version != kMacHelpVersion)
        return paramErr;
    // Both items are checked before anything is logged or opened, so a refused record leaves the
    // current tag alone.
    if (!KnownType(in->content[0].contentType) || !KnownType(in->content[1].contentType))
        return paramErr;
    if (!H().displayed)
        return noErr;  // the user has switched help tags off
    H().shown.push_back({Resolve(in->content[0]), Resolve(in->content[1]), in->absHotRect, in->tagSide});
    H().visible = true;
    OpenTagWindow(H().shown.back().minimum, in->absHotRect);
    return noErr;
}

OSStatus HMHideTag()
{
    H().visible = false;
    CloseTagWindow();
    return noErr;
}

Boolean HMAreHelpTagsDisplayed() { return H().displayed; }

OSStatus HMSetHelpTagsDisplayed(Boolean on)
{
    H().displayed = on != 0;
    if (!on) {
        H().visible = false;
        CloseTagWindow();
    }
    return noErr;
}

OSStatus HMSetTagDelay(SInt32 d)
{
    if (d < 0)
        return paramErr;
    H().delay = d;
    return noErr;
}

OSStatus HMGetTagDelay(SInt32* d)
{
    if (!d)
        return paramErr;
    *d = H().delay;
    return noErr;
}

OSStatus HMSetControlHelpContent(ControlRef c, const HMHelpContentRec* in)
{
    if (!ui::IsControl(c))
        return errUnknownControl;
    // Null removes the entry; otherwise the record is copied. Pointers inside it, such as a
    // CFString, are copied without being retained.
    if (!in)
        H().content.erase(c);
    else
        H().content[c] = *in;
    return noErr;
}

OSStatus HMGetControlHelpContent(ControlRef c, HMHelpContentRec* out)
{
    if (!ui::IsControl(c) || !out)
        return paramErr;
    auto it = H().content.find(c);
    // No stored content is not an error: the caller gets an empty record of the current version
    // and noErr.
    if (it == H().content.end()) {
        *out = HMHelpContentRec{kMacHelpVersion, {}, kHMDefaultSide, {{kHMNoContent, {}}, {kHMNoContent, {}}}};
        return noErr;
    }
    *out = it->second;
    return noErr;
}

OSStatus HMSetWindowHelpContent(WindowRef w, const HMHelpContentRec* in)
{
    if (!IsValidWindowPtr(w))
        return errInvalidWindowRef;
    if (!in)
        H().content.erase(w);
    else
        H().content[w] = *in;
    return noErr;
}

OSStatus HMGetWindowHelpContent(WindowRef w, HMHelpContentRec* out)
{
    if (!IsValidWindowPtr(w) || !out)
        return paramErr;
    auto it = H().content.find(w);
    *out = it == H().content.end()
               ? HMHelpContentRec{kMacHelpVersion, {}, kHMDefaultSide, {{kHMNoContent, {}}, {kHMNoContent, {}}}}
               : it->second;
    return noErr;
}

namespace ui {

void ForgetHelpContent(void* object) { H().content.erase(object); }

}  // namespace ui

namespace hmtest {

std::vector<Tag> Shown() { return H().shown; }
bool TagVisible() { return H().visible; }
void Reset()
{
    H().shown.clear();
    H().displayed = true;
    H().visible = false;
    H().content.clear();
    CloseTagWindow();
}

}  // namespace hmtest
