/*
 * Shows an alert as a modal window and returns the item the person chose. RunAlertWindow measures
 * the texts, places icon, text and buttons from those heights, and then runs its own event loop.
 * LetThrough decides which events reach their handlers; a choice comes either from a key through
 * KeyChoice or from a click through ButtonClicked, and both end up in Running::chosen, which ends
 * the loop. The event handlers hold pointers to locals of RunAlertWindow, so the window has to be
 * disposed of before that function returns.
 */
#include "platform/ui/AlertWindow.h"

#include "platform/alerts/DialogTypes.h"
#include "platform/cf/CFString.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QDSmooth.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ThemeInternal.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {

// The layout of an alert: the icon at the top left, the message in bold beside it with the
// explanation in small type below, both wrapped to the text column, and the buttons along the
// bottom at the right.
constexpr SInt16 kWidth = 440, kMargin = 20, kIconLeft = 24, kIconTop = 15, kIconSize = 64;
constexpr SInt16 kTextGap = 16, kTextRight = 24, kButtonHeight = 20, kButtonGap = 12, kMinButtonWidth = 69;
constexpr SInt16 kMaxTextHeight = 520;  // a longer text is cut at the bottom of its column

// The state the loop and the button handlers share. A chosen of 0 means no answer yet, so an item
// number has to be nonzero to close the alert.
struct Running {
    WindowRef window = nullptr;
    DialogItemIndex chosen = 0;
};

// The user data of one button's handler: which alert it belongs to and which item it answers with.
struct ButtonHit {
    Running* running;
    DialogItemIndex item;
};

// Records the answer and leaves the window alone; the loop in RunAlertWindow sees it once the
// dispatch returns.
OSStatus ButtonClicked(EventHandlerCallRef, EventRef, void* data)
{
    auto* hit = static_cast<ButtonHit*>(data);
    hit->running->chosen = hit->item;
    return noErr;
}

// The caller owns the result and releases it. It can be null, which is why the callers test it
// before CFRelease.
CFStringRef MacRomanString(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                   kCFStringEncodingMacRoman, false);
}

// The height of the text wrapped to the width in the font.
SInt16 TextHeight(const std::string& text, ThemeFontID font, SInt16 width)
{
    // The theme code measures an empty string as one line high, so without this an alert lacking a
    // message would keep a blank line above its explanation.
    if (text.empty())
        return 0;
    CFStringRef s = MacRomanString(text);
    // Point lists v first: the width goes in as the wrapping limit, and v comes back as the
    // height. If the string could not be made, the call fails and v stays 0.
    Point size{0, width};
    GetThemeTextDimensions(s, font, kThemeStateActive, true, &size, nullptr);
    if (s)
        CFRelease(s);
    return std::min(size.v, kMaxTextHeight);
}

// What the alert's face shows besides its buttons.
struct Face {
    AlertType type = kAlertPlainAlert;
    std::string message, explanation;
    // In the window's own coordinates, filled in by RunAlertWindow before the window is shown.
    Rect icon{}, messageBox{}, explanationBox{};
};

// Draws a bar that narrows from w to 0.6w, with a dot below it. The bar ends 1.9w above the bottom
// and the dot is 1.1w high, which leaves a gap of 0.8w. In a 64-pixel icon w is about 7 pixels.
void Exclamation(const qdsmooth::Box& icon, float cx, float top, float bottom, const RGBColor& ink)
{
    float w = icon.Width() * 0.11f;
    qdsmooth::FillPolygon({{cx - w / 2, top}, {cx + w / 2, top}, {cx + w * 0.3f, bottom - w * 1.9f},
                           {cx - w * 0.3f, bottom - w * 1.9f}},
                          qdsmooth::Paint::Solid(ink));
    qdsmooth::FillOval({cx - w * 0.55f, bottom - w * 1.1f, cx + w * 0.55f, bottom}, qdsmooth::Paint::Solid(ink));
}

// The alert's icon, drawn: a red octagon for a stop, a yellow triangle for a caution, a blue
// disc with an i for a note.
void DrawIcon(AlertType type, const Rect& r)
{
    using appearance::Hex;
    using qdsmooth::Paint;
    qdsmooth::Box b = qdsmooth::Box::Of(r);
    float cx = (b.left + b.right) / 2, s = b.Width();
    switch (type) {
    case kAlertStopAlert: {
        std::vector<qdsmooth::PointF> octagon;
        for (int i = 0; i < 8; ++i) {
            // Steps of 45 degrees, started at 22.5 so that the octagon has flat sides at the top
            // and bottom instead of points.
            float a = float(i) * 0.785398f + 0.392699f;
            octagon.push_back({cx + std::cos(a) * s * 0.47f, b.top + s / 2 + std::sin(a) * s * 0.47f});
        }
        // The full-size octagon is the shadow. The coloured one is the same shape shrunk by 3
        // percent about the centre and raised 0.8 pixel, so the shadow shows mostly along the
        // lower edge.
        qdsmooth::FillPolygon(octagon, appearance::Over(Hex(0x000000), 0.2f));
        for (auto& p : octagon)
            p = {cx + (p.h - cx) * 0.97f, b.top + s / 2 + (p.v - b.top - s / 2) * 0.97f - 0.8f};
        qdsmooth::FillPolygon(octagon, Paint::Vertical(b.top, b.bottom, {{0, Hex(0xF26B5B)}, {0.5f, Hex(0xD93A2B)}, {1, Hex(0xA81C12)}}));
        Exclamation(b, cx, b.top + s * 0.2f, b.top + s * 0.78f, Hex(0xFFFFFF));
        break;
    }
    case kAlertCautionAlert: {
        qdsmooth::PointF top{cx, b.top + s * 0.06f}, left{b.left + s * 0.04f, b.top + s * 0.9f},
            right{b.right - s * 0.04f, b.top + s * 0.9f};
        // The outline is stroked first and the fill then covers its inner half, so about half of
        // the stroke's width remains visible around the triangle.
        qdsmooth::StrokeLines({top, left, right, top}, s * 0.09f, Paint::Solid(Hex(0xB07A00)));
        qdsmooth::FillPolygon({top, left, right},
                              Paint::Vertical(b.top, b.bottom, {{0, Hex(0xFFE680)}, {1, Hex(0xF5B800)}}));
        Exclamation(b, cx, b.top + s * 0.3f, b.top + s * 0.83f, Hex(0x1A1A1A));
        break;
    }
    case kAlertNoteAlert: {
        qdsmooth::Box disc = b.Inset(s * 0.04f);
        // The shadow is the same disc one pixel lower, and has to be drawn before the gel that
        // covers the rest of it.
        qdsmooth::FillOval(disc.Offset(0, 1), appearance::Over(Hex(0x000000), 0.2f));
        appearance::DrawGel(disc, disc.Width() / 2, appearance::LookFor(kThemeStateActive, appearance::Emphasis::on), false);
        float w = s * 0.12f;
        qdsmooth::FillOval({cx - w * 0.6f, b.top + s * 0.2f, cx + w * 0.6f, b.top + s * 0.2f + w * 1.2f},
                           Paint::Solid(Hex(0xFFFFFF)));
        qdsmooth::FillRoundRect({cx - w / 2, b.top + s * 0.42f, cx + w / 2, b.top + s * 0.8f}, w * 0.2f,
                                Paint::Solid(Hex(0xFFFFFF)));
        break;
    }
    // A plain alert ends here and gets no icon.
    default:
        break;
    }
}

// Uses the same wrapping, and from DrawFace the same fonts, as TextHeight was given, so the lines
// break where they were measured. Text beyond the box is clipped.
void DrawText(const std::string& text, ThemeFontID font, const Rect& box)
{
    if (text.empty())
        return;
    CFStringRef s = MacRomanString(text);
    DrawThemeTextBox(s, font, kThemeStateActive, true, &box, 0, nullptr);
    if (s)
        CFRelease(s);
}

// Draws for the user pane that covers the window above the buttons; data is the Face held by
// RunAlertWindow.
OSStatus DrawFace(EventHandlerCallRef, EventRef, void* data)
{
    const auto* face = static_cast<const Face*>(data);
    DrawIcon(face->type, face->icon);
    DrawText(face->message, kThemeEmphasizedSystemFont, face->messageBox);
    DrawText(face->explanation, kThemeSmallSystemFont, face->explanationBox);
    return noErr;
}

// The keys of an alert: Return and Enter the default, Escape and Command-period the cancel.
DialogItemIndex KeyChoice(EventRef e, const platform::alerts::AlertPresentation& alert)
{
    // Both values start at 0, so a missing parameter matches none of the keys below.
    UInt8 c = 0;
    UInt32 modifiers = 0;
    GetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
    GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (c == kReturnCharCode || c == kEnterCharCode)
        return alert.defaultItem;
    // With no cancel item, a lone button answers instead: a single button with item 1 gives 1.
    // With two buttons and no cancel item the key gives 0, and the alert stays up.
    if (c == kEscapeCharCode || (c == '.' && (modifiers & cmdKey)))
        return alert.cancelItem ? alert.cancelItem : alert.buttons.size() == 1 ? alert.buttons[0].item : 0;
    return 0;
}

// Whether the event may go on to its handlers while the alert is up: a click only inside the
// alert (or a floating window), keys only as the alert's own choices.
bool LetThrough(EventRef e, const Running& running, const platform::alerts::AlertPresentation& alert,
                DialogItemIndex* chosen)
{
    const UInt32 cls = GetEventClass(e), kind = GetEventKind(e);
    // Keyboard events stop here whether or not they make a choice. Just the first press counts, so
    // a key held down does not answer through its repeats.
    if (cls == kEventClassKeyboard) {
        if (kind == kEventRawKeyDown)
            *chosen = KeyChoice(e, alert);
        return false;
    }
    if (cls == kEventClassMouse && kind == kEventMouseDown) {
        Point where{};
        GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        // A press outside any window leaves hit null and the class 0, so it is dropped. Other
        // mouse events, such as the release, pass through below.
        WindowRef hit = nullptr;
        FindWindow(where, &hit);
        WindowClass c = 0;
        if (hit)
            GetWindowClass(hit, &c);
        return hit == running.window || c == kFloatingWindowClass;
    }
    return true;
}

}  // namespace

DialogItemIndex RunAlertWindow(const platform::alerts::AlertPresentation& alert)
{
    // With no button to click, the default is the answer and no window is made.
    if (alert.buttons.empty())
        return alert.defaultItem;
    Face face;
    face.type = alert.type;
    face.message = alert.message;
    face.explanation = alert.explanation;
    const bool hasIcon = alert.type != kAlertPlainAlert;
    // With an icon the text starts at 24 + 64 + 16 = 104 and is 440 - 104 - 24 = 312 wide; without
    // one it starts at 24 and is 392 wide.
    const SInt16 textLeft = hasIcon ? SInt16(kIconLeft + kIconSize + kTextGap) : kIconLeft;
    const SInt16 textWidth = SInt16(kWidth - textLeft - kTextRight);
    face.icon = hasIcon ? Rect{kIconTop, kIconLeft, SInt16(kIconTop + kIconSize), SInt16(kIconLeft + kIconSize)} : Rect{};
    const SInt16 messageHeight = TextHeight(alert.message, kThemeEmphasizedSystemFont, textWidth);
    face.messageBox = Rect{kIconTop, textLeft, SInt16(kIconTop + messageHeight), SInt16(textLeft + textWidth)};
    const SInt16 explanationTop = SInt16(face.messageBox.bottom + (messageHeight ? 8 : 0));
    face.explanationBox = Rect{explanationTop, textLeft,
                               SInt16(explanationTop + TextHeight(alert.explanation, kThemeSmallSystemFont, textWidth)),
                               SInt16(textLeft + textWidth)};
    // The buttons go below whichever reaches lower, the text or the icon. With an icon and short
    // text that is 79, so they start at 99 and the window is 139 high.
    const SInt16 buttonsTop =
        SInt16(std::max<SInt16>(face.explanationBox.bottom, hasIcon ? face.icon.bottom : 0) + kMargin);
    const SInt16 height = SInt16(buttonsTop + kButtonHeight + kMargin);
    Rect content{0, 0, height, kWidth};
    Running running;
    if (CreateNewWindow(kMovableAlertWindowClass, kWindowStandardHandlerAttribute, &content, &running.window) != noErr ||
        !running.window)
        return alert.defaultItem;
    WindowRef w = running.window;
    // The title is not drawn; it names the alert on the desktop.
    CFStringRef title = MacRomanString(alert.message.substr(0, std::min(alert.message.find('\r'), size_t(80))));
    // Without a return in the message, find gives npos, and the limit of 80 characters applies.
    SetWindowTitleWithCFString(w, title);
    if (title)
        CFRelease(title);
    RepositionWindow(w, nullptr, kWindowAlertPositionMainScreen);
    ControlRef root = nullptr;
    // The root has to exist before the pane and buttons are made, so that they are embedded in it.
    CreateRootControl(w, &root);
    // Ends where the buttons start, so drawing the face does not paint over them.
    Rect all{0, 0, buttonsTop, kWidth};
    if (ControlRef pane = NewControl(w, &all, reinterpret_cast<ConstStr255Param>(""), true, 0, 0, 0,
                                     kControlUserPaneProc, 0)) {
        const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
        InstallEventHandler(GetControlEventTarget(pane), DrawFace, 1, &draw, &face, nullptr);
    }

    // The buttons along the bottom: the default at the right, the cancel button beside it, the
    // others from the text's left edge.
    auto rank = [&](const platform::alerts::AlertButton& b) {
        // The default is tested first, so a button that is both default and cancel takes the
        // rightmost place.
        return b.item == alert.defaultItem ? 2 : b.item == alert.cancelItem ? 1 : 0;
    };
    // LabelWidth takes a Pascal string, so the title is measured up to 255 bytes. The label gets
    // 28 pixels of padding: one 60 wide gives 88, and one 30 wide gives the minimum of 69.
    auto widthOf = [](const std::string& text) {
        Str255 p{};
        p[0] = UInt8(std::min<size_t>(text.size(), 255));
        std::copy(text.begin(), text.begin() + p[0], p + 1);
        return SInt16(std::max<int>(kMinButtonWidth, appearance::LabelWidth(p, kThemeSystemFont) + 28));
    };
    // Sized once, before the loop, because each handler keeps a pointer to its element; growing
    // the vector later would leave those pointers dangling.
    std::vector<ButtonHit> hits(alert.buttons.size());
    SInt16 right = SInt16(kWidth - kMargin), left = textLeft;
    std::vector<size_t> order(alert.buttons.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Default first, then cancel, then the others in the order they were given, which the stable
    // sort keeps.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(alert.buttons[a]) > rank(alert.buttons[b]); });
    for (size_t i : order) {
        const auto& button = alert.buttons[i];
        SInt16 width = widthOf(button.title);
        Rect r{buttonsTop, 0, SInt16(buttonsTop + kButtonHeight), 0};
        // The right-hand group is placed from the right edge inward. With two buttons of 69, the
        // default spans 351 to 420 and the cancel button 270 to 339.
        if (rank(button) > 0) {
            r.right = right;
            r.left = SInt16(right - width);
            right = SInt16(r.left - kButtonGap);
        } else {
            r.left = left;
            r.right = SInt16(left + width);
            left = SInt16(r.right + kButtonGap);
        }
        CFStringRef t = MacRomanString(button.title);
        ControlRef b = nullptr;
        CreatePushButtonControl(w, &r, t, &b);
        if (t)
            CFRelease(t);
        // A button that could not be made is left out; the default and cancel keys still work
        // without it.
        if (!b)
            continue;
        if (button.item == alert.defaultItem) {
            // This marks the button as the default for its look; Return and Enter are handled in
            // KeyChoice.
            Boolean isDefault = true;
            SetControlData(b, 0, 'dflt', sizeof isDefault, &isDefault);
        }
        hits[i] = ButtonHit{&running, button.item};
        const EventTypeSpec hit{kEventClassControl, kEventControlHit};
        InstallEventHandler(GetControlEventTarget(b), ButtonClicked, 1, &hit, &hits[i], nullptr);
    }
    ShowWindow(w);
    SelectWindow(w);

    // The alert's own loop: the same queue as the application's, other windows kept out.
    while (!running.chosen) {
        EventRef e = nullptr;
        // The short timeout brings the loop back to test running.chosen even when no event
        // arrives. The event is taken off the queue, so it is released below whether or not it was
        // sent on.
        if (ReceiveNextEvent(0, nullptr, 0.05, true, &e) != noErr)
            continue;
        DialogItemIndex chosen = 0;
        if (LetThrough(e, running, alert, &chosen))
            SendEventToEventTarget(e, GetEventDispatcherTarget());
        ReleaseEvent(e);
        if (chosen)
            running.chosen = chosen;
    }
    DisposeWindow(w);
    return running.chosen;
}

}  // namespace ui
