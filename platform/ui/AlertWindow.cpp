#include "platform/ui/AlertWindow.h"

#include "platform/alerts/DialogTypes.h"
#include "platform/cf/CFString.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ui {
namespace {

constexpr SInt16 kWidth = 420, kMargin = 20, kButtonWidth = 84, kButtonHeight = 20, kButtonGap = 12;
constexpr SInt16 kMessageLine = 16, kExplanationLine = 14;
constexpr int kCharsPerLine = 52;  // of the text area's width in the system font

struct Running {
    WindowRef window = nullptr;
    DialogItemIndex chosen = 0;
};

struct ButtonHit {
    Running* running;
    DialogItemIndex item;
};

OSStatus ButtonClicked(EventHandlerCallRef, EventRef, void* data)
{
    auto* hit = static_cast<ButtonHit*>(data);
    hit->running->chosen = hit->item;
    return noErr;
}

// Lines the text wraps to, roughly: its breaks and its length.
SInt16 LinesOf(const std::string& text)
{
    if (text.empty())
        return 0;
    int lines = 1, run = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || ++run > kCharsPerLine) {
            ++lines;
            run = 0;
        }
    }
    return SInt16(std::min(lines, 30));
}

CFStringRef MacRomanString(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                   kCFStringEncodingMacRoman, false);
}

void AddText(WindowRef w, const std::string& text, SInt16 top, SInt16 lineHeight)
{
    Rect r{top, kMargin, SInt16(top + LinesOf(text) * lineHeight), SInt16(kWidth - kMargin)};
    CFStringRef s = MacRomanString(text);
    ControlRef c = nullptr;
    CreateStaticTextControl(w, &r, s, nullptr, &c);
    if (s)
        CFRelease(s);
}

// The keys of an alert: Return and Enter the default, Escape and Command-period the cancel.
DialogItemIndex KeyChoice(EventRef e, const platform::alerts::AlertPresentation& alert)
{
    UInt8 c = 0;
    UInt32 modifiers = 0;
    GetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
    GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (c == kReturnCharCode || c == kEnterCharCode)
        return alert.defaultItem;
    if (c == kEscapeCharCode || (c == '.' && (modifiers & cmdKey)))
        return alert.cancelItem;
    return 0;
}

// Whether the event may go on to its handlers while the alert is up: a click only inside the
// alert (or a floating window), keys only as the alert's own choices.
bool LetThrough(EventRef e, const Running& running, const platform::alerts::AlertPresentation& alert,
                DialogItemIndex* chosen)
{
    const UInt32 cls = GetEventClass(e), kind = GetEventKind(e);
    if (cls == kEventClassKeyboard) {
        if (kind == kEventRawKeyDown)
            *chosen = KeyChoice(e, alert);
        return false;
    }
    if (cls == kEventClassMouse && kind == kEventMouseDown) {
        Point where{};
        GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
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
    if (alert.buttons.empty())
        return alert.defaultItem;
    const SInt16 messageLines = std::max<SInt16>(1, LinesOf(alert.message));
    const SInt16 explanationTop = SInt16(kMargin + messageLines * kMessageLine + 8);
    const SInt16 buttonsTop = SInt16(explanationTop + LinesOf(alert.explanation) * kExplanationLine + 16);
    const SInt16 height = SInt16(buttonsTop + kButtonHeight + kMargin);
    Rect content{0, 0, height, kWidth};
    Running running;
    if (CreateNewWindow(kMovableAlertWindowClass, kWindowStandardHandlerAttribute, &content, &running.window) != noErr ||
        !running.window)
        return alert.defaultItem;
    WindowRef w = running.window;
    CFStringRef title = MacRomanString(alert.message.substr(0, alert.message.find('\r')));
    SetWindowTitleWithCFString(w, title);
    if (title)
        CFRelease(title);
    RepositionWindow(w, nullptr, kWindowAlertPositionMainScreen);
    ControlRef root = nullptr;
    CreateRootControl(w, &root);
    AddText(w, alert.message, kMargin, kMessageLine);
    if (!alert.explanation.empty())
        AddText(w, alert.explanation, explanationTop, kExplanationLine);

    // The buttons right-aligned: the default at the right, the cancel button beside it, the
    // others to their left.
    std::vector<platform::alerts::AlertButton> row = alert.buttons;
    auto rank = [&](const platform::alerts::AlertButton& b) {
        return b.item == alert.defaultItem ? 2 : b.item == alert.cancelItem ? 1 : 0;
    };
    std::stable_sort(row.begin(), row.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    std::vector<ButtonHit> hits(row.size());
    SInt16 right = SInt16(kWidth - kMargin - (SInt16(row.size()) - 1) * (kButtonWidth + kButtonGap));
    for (size_t i = 0; i < row.size(); ++i) {
        Rect r{buttonsTop, SInt16(right - kButtonWidth), SInt16(buttonsTop + kButtonHeight), right};
        right = SInt16(right + kButtonWidth + kButtonGap);
        CFStringRef t = MacRomanString(row[i].title);
        ControlRef b = nullptr;
        CreatePushButtonControl(w, &r, t, &b);
        if (t)
            CFRelease(t);
        if (!b)
            continue;
        if (row[i].item == alert.defaultItem) {
            Boolean isDefault = true;
            SetControlData(b, 0, 'dflt', sizeof isDefault, &isDefault);
        }
        hits[i] = ButtonHit{&running, row[i].item};
        const EventTypeSpec hit{kEventClassControl, kEventControlHit};
        InstallEventHandler(GetControlEventTarget(b), ButtonClicked, 1, &hit, &hits[i], nullptr);
    }
    ShowWindow(w);
    SelectWindow(w);

    // The alert's own loop: the same queue as the application's, other windows kept out.
    while (!running.chosen) {
        EventRef e = nullptr;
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
