/*
 * Turns a message code into text and, unless only the text is wanted, into a standard alert.
 * ShowMessage checks the disable count, then has DriverError or ScannerError fill in the message,
 * explanation, alert kind and button set. GetButtonStr looks up the button titles for that set,
 * and ShowAlertDialog runs the alert and reduces the button hit to yes or no.
 */
#include "framework/engine/ShowMessage.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/alerts/MacAlerts.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/quickdraw/QDCursors.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/resources/MacResources.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// One count shared by all StDisableErr objects, so they can nest: alerts stay off while it is
// above 0.
CRefCount sDisableErrRefCount;

// The graphics world of the caller comes back whatever the alert does.
class StGWorldOnMainDevice {
public:
    StGWorldOnMainDevice()
    {
        // Port and device are saved before the switch to the main device, since the destructor
        // puts both back.
        GetGWorld(&m_port, &m_device);
        SetGDevice(GetMainDevice());
    }
    ~StGWorldOnMainDevice() { SetGWorld(m_port, m_device); }
    StGWorldOnMainDevice(const StGWorldOnMainDevice&) = delete;
    StGWorldOnMainDevice& operator=(const StGWorldOnMainDevice&) = delete;

private:
    CGrafPtr m_port = nullptr;
    GDHandle m_device = nullptr;
};

} // namespace

StDisableErr::StDisableErr() : StDisableOpr(&sDisableErrRefCount) {}

int32_t StDisableErr::GetDisableCount() { return sDisableErrRefCount.Get(); }

int SetString(char* s, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Stores at most 251 characters and a terminator. The result is the full formatted length, so
    // 252 or more means the text was cut.
    const int n = std::vsnprintf(s, 252, format, args);
    va_end(args);
    return n;
}

void GetButtonStr(unsigned char kind, Str255 defaultText, Str255 cancelText)
{
    // The items of the default and cancel texts, by set; 0: the set has no cancel button.
    static constexpr SInt16 kItems[][2] = {
        {1, 0}, // kButtonsOK
        {1, 5}, // kButtonsOKCancel
        {2, 3}, // kButtonsYesNo
        {4, 5}, // kButtonsContinueCancel
        {3, 2}, // kButtonsNoYes
    };
    // A kind past the end of the table gets the one-button set, which keeps the index in range.
    const SInt16* items = kind < std::size(kItems) ? kItems[kind] : kItems[kButtonsOK];
    GetIndString(defaultText, kButtonStrings, items[0]);
    // With one button cancelText stays as it came in, so the caller must empty it first, or
    // ShowAlertDialog would take old text for a cancel button.
    if (items[1])
        GetIndString(cancelText, kButtonStrings, items[1]);
}

bool ShowAlertDialog(ConstStr255Param message, ConstStr255Param explanation,
                     ConstStr255Param defaultText, ConstStr255Param cancelText,
                     ModalFilterUPP filter, short alertKind)
{
    const bool hasCancel = cancelText && cancelText[0] != 0;
    AlertStdAlertParamRec param{};
    param.movable = false;
    param.helpButton = false;
    param.filterProc = filter;
    // An empty default text would make a button without a title: the standard word instead.
    param.defaultText = defaultText && defaultText[0] ? defaultText : kAlertDefaultOKText;
    param.cancelText = hasCancel ? cancelText : nullptr;
    param.otherText = nullptr;
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = hasCancel ? kAlertStdAlertCancelButton : 0;
    param.position = kWindowAlertPositionParentWindowScreen;

    // Preset so that an alert that leaves hit unchanged counts as the default button, not as
    // cancel.
    DialogItemIndex hit = kAlertStdAlertOKButton;
    {
        StDesktopDeactivator deactivator;
        StandardAlert(alertKind, message, explanation && explanation[0] ? explanation : nullptr, &param,
                      &hit);
    }
    // Disposed only after the alert has returned, as the filter is in use while it runs; the
    // caller must not use it again.
    if (filter)
        DisposeModalFilterUPP(filter);
    return hit != kAlertStdAlertCancelButton;
}

unsigned char ShowMessage(short code, void* param, bool textOnly, bool)
{
    StCurResAndSetLVResFile driverResources;
    // Tested before the text-only branch, so while alerts are disabled a text-only call also
    // answers 1 and leaves its buffer unwritten.
    if (sDisableErrRefCount.Get() > 0)
        return 1;
    StGWorldOnMainDevice world;

    Str255 message = {0};
    Str255 explanation = {0};
    Str255 defaultText = {0};
    Str255 cancelText = {0};
    short alertKind = kMessageStop;
    unsigned char buttonKind = kButtonsOK;
    // In text-only mode param is the caller's output buffer, not an input record.
    void* input = textOnly ? nullptr : param;
    const bool wanted = code < 0
        ? DriverError(code, message, explanation, &alertKind, &buttonKind, input)
        : ScannerError(code, message, explanation, &alertKind, &buttonKind, input);

    if (textOnly) {
        // Text only, a note status gives its number rather than the generic note.
        if (IsNoteStatus(code))
            NumberedStatusMessage(code, message);
        // Copies all 256 bytes of the Str255, whatever the text's length, so a smaller buffer
        // would be overrun.
        if (param)
            std::memcpy(param, message, sizeof message);
        return 0;
    }
    if (!wanted)
        return 0;
    InitCursor();
    GetButtonStr(buttonKind, defaultText, cancelText);
    return ShowAlertDialog(message, explanation, defaultText, cancelText, nullptr, alertKind) ? 1 : 0;
}
