// The one path for the driver's user-visible errors and warnings. A message code picks texts
// from the framework's string lists, an alert kind and a button set; ShowMessage then shows a
// standard alert, or hands back only the text. Negative codes are the driver's own and Mac OS
// errors (DriverError), the others device statuses (ScannerError); 0 and -128 show nothing.
#pragma once

#include "framework/engine/CRefCount.h"
#include "platform/alerts/DialogTypes.h"
#include "platform/core/MacTypes.h"

#include <cstdint>

// String lists of the message texts.
inline constexpr SInt16 kGeneralMessageStrings = 16020;
inline constexpr SInt16 kDriverMessageStrings = 16021;
inline constexpr SInt16 kButtonStrings = 16022;
inline constexpr SInt16 kQuestionMessageStrings = 16023;
inline constexpr SInt16 kFileMessageStrings = 16024;
inline constexpr SInt16 kChangeMessageStrings = 16026;
inline constexpr SInt16 kOutputSizeMessageStrings = 16028;

// Alert kinds (the standard alert types) and button sets of GetButtonStr.
enum : SInt16 { kMessageStop = 0, kMessageNote = 1, kMessageCaution = 2 };
enum : UInt8 {
    kButtonsOK = 0,       // one button
    kButtonsOKCancel = 1,
    kButtonsYesNo = 2,
    kButtonsContinueCancel = 3,
    kButtonsNoYes = 4,    // the safe answer is the default
};

// The parameter of code -20009 (and -20026): count values of the list.
struct SResParam {
    int32_t count;
    const int32_t* values;
};

// The parameter of code -20062: the allowed range of a custom output size in its TWAIN unit
// (TWUN_PIXELS 5 prints whole numbers, centimetres 1 and the others two decimals).
struct SCropErrorParam {
    double minimum;
    double maximum;
    uint32_t units;
};

// Shows the message of code; answers 1 for the default button, 0 for cancel or when nothing was
// shown. While an StDisableErr lives: 1 at once, nothing shown. textOnly: param is only the
// 256-byte buffer that receives the message (a Str255), never an input record; answers 0.
// The last argument is accepted and ignored.
unsigned char ShowMessage(short code, void* param = nullptr, bool textOnly = false, bool = true);

// Fill message and explanation by the code's row; true when an alert is wanted. Kind and
// buttons start at 0 (stop, one button).
bool DriverError(short code, Str255 message, Str255 explanation, short* alertKind,
                 unsigned char* buttonKind, void* param);
bool ScannerError(short code, Str255 message, Str255 explanation, short* alertKind,
                  unsigned char* buttonKind, void* param);
// The device statuses ScannerError answers with the generic note and its explanation.
bool IsNoteStatus(short code);
// The generic message numbered with code: the text of the statuses without one of their own,
// and of the note statuses when only the text is asked for.
void NumberedStatusMessage(short code, Str255 message);

// A standard alert, centred on the parent window's screen, with a cancel button (item 2) only
// when cancelText is not empty; the class library's desktop is deactivated around it. False
// only when cancel was hit. A given filter is disposed.
bool ShowAlertDialog(ConstStr255Param message, ConstStr255Param explanation,
                     ConstStr255Param defaultText, ConstStr255Param cancelText,
                     ModalFilterUPP filter, short alertKind);

// The button texts of a set (STR# 16022); for one-button sets cancelText is not touched.
void GetButtonStr(unsigned char kind, Str255 defaultText, Str255 cancelText);

// Fills the "%d" placeholders of message with the list's values, first bringing the number of
// placeholders to the list's count (the unit repeated is the second placeholder with the text
// that follows it up to the third).
void SetParamToString(Str255 message, const SResParam* param);

// vsnprintf into s with room for 252 characters.
int SetString(char* s, const char* format, ...);

// While one exists, ShowMessage shows nothing and answers 1.
class StDisableErr : public StDisableOpr {
public:
    StDisableErr();
    static int32_t GetDisableCount();
};
