// The wording of every message code: which string list item, alert kind and buttons, and what
// the parameter prints into a format item.
#include "framework/engine/ShowMessage.h"

#include "framework/engine/ValueUtils.h"
#include "platform/core/PascalStrings.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUnitCentimetres = 1;
constexpr uint32_t kUnitPixels = 5;
// The longest list of selectable resolutions a message prints.
constexpr size_t kMaxListValues = 10;

void Text(Str255 message, SInt16 list, SInt16 item) { GetIndString(message, list, item); }

// The item used as a C format, printed with the values.
template <class... Values> void Format(Str255 message, SInt16 list, SInt16 item, Values... values)
{
    Str255 format = {0};
    GetIndString(format, list, item);
    // A Pascal string has at most 255 characters, so 256 leaves room for the terminator.
    char cformat[256];
    CopyPascalStringToC(format, cformat);
    char text[256];
    SetString(text, cformat, values...);
    CopyCStringToPascal(text, message);
}

// Whole pixels, limited to the unsigned 32-bit range.
uint32_t ToPixels(double v)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(v > 0))
        return 0;
    // A double beyond the target range must not reach the cast, whose result would be undefined;
    // below the limit the cast drops the fraction, 12.9 giving 12.
    if (v >= 4294967295.0)
        return 4294967295u;
    return uint32_t(v);
}

// The limits are turned into text first, so items 4, 5 and 6 take two strings whatever the unit.
// Pixels print as whole numbers; centimetres and every other unit print with two decimals, 2.5 as
// "2.50", and differ just in the item.
void RangeMessage(Str255 message, const SCropErrorParam* range)
{
    char low[64];
    char high[64];
    SInt16 item;
    if (range->units == kUnitPixels) {
        SetString(low, "%u", ToPixels(range->minimum));
        SetString(high, "%u", ToPixels(range->maximum));
        item = 4;
    } else {
        SetString(low, "%.02f", range->minimum);
        SetString(high, "%.02f", range->maximum);
        item = range->units == kUnitCentimetres ? 5 : 6;
    }
    Format(message, kOutputSizeMessageStrings, item, low, high);
}

} // namespace

// The message is both input and output: it arrives holding the format, whose "%d" run is stretched
// or shrunk to the number of values and then printed back over it. When the list or the text does
// not fit, the function returns early and the message stays as it came.
void SetParamToString(Str255 message, const SResParam* param)
{
    if (!param)
        return;
    char cmessage[256];
    CopyPascalStringToC(message, cmessage);
    std::string text = cmessage;

    // Where the "%d" placeholders start; "%%" is a literal percent sign. Any other conversion
    // would print the values as what they are not: such a message is not formatted.
    bool printable = true;
    // Offsets go stale with each insert or erase, so the text is scanned anew after every edit; a
    // scan also clears printable on meeting an unsupported conversion.
    auto placeholders = [&text, &printable] {
        std::vector<size_t> found;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%')
                continue;
            // A percent sign at the very end gets 0 here, which counts as an unsupported
            // conversion.
            const char next = i + 1 < text.size() ? text[i + 1] : 0;
            if (next == 'd')
                found.push_back(i);
            else if (next != '%')
                printable = false;
            // Steps over the character after the percent sign, so in "%%d" the second percent does
            // not start a placeholder.
            ++i;
        }
        return found;
    };
    std::vector<size_t> at = placeholders();
    const size_t count = param->count > 0 ? size_t(param->count) : 0;
    if (!printable || at.size() > kMaxListValues || count == 0 || count > kMaxListValues || !param->values)
        return;

    // With "%d, %d, %d or %d" and 6 values the unit is "%d, ", put in twice before the third
    // placeholder to give "%d, %d, %d, %d, %d or %d". A text with fewer than three placeholders
    // has no such unit to copy and is not stretched.
    if (at.size() < count && at.size() >= 3) {
        // The unit repeated: the second placeholder and its separator up to the third.
        const std::string unit = text.substr(at[1], at[2] - at[1]);
        while (at.size() < count) {
            text.insert(at[2], unit);
            at = placeholders();
        }
    }
    // Units go from the same place; the last two go with the separator after the first, so
    // the text before the last placeholder ("or") stays.
    while (at.size() > count && at.size() >= 2) {
        // From the same four-placeholder text, 3 values take out one "%d, " in the middle and
        // leave "%d, %d or %d"; 2 values then drop the first unit as well and leave "%d or %d".
        // With three placeholders left, cutting between the second and third would lose the "or".
        if (at.size() >= 4)
            text.erase(at[1], at[2] - at[1]);
        else
            text.erase(at[0], at[1] - at[0]);
        at = placeholders();
    }
    // Still unequal when a text of fewer than three placeholders meets a longer list.
    if (at.size() != count)
        return;

    int32_t v[kMaxListValues] = {};
    for (size_t i = 0; i < count; ++i)
        v[i] = param->values[i];
    char printed[256];
    // Every list length is printed; the format uses as many values as it has placeholders.
    SetString(printed, text.c_str(), int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]),
              int(v[5]), int(v[6]), int(v[7]), int(v[8]), int(v[9]));
    CopyCStringToPascal(printed, message);
}

// Returns false for the codes that call for no alert and true for the rest. What param means
// depends on the code alone: a pointer to a Str255 name, a resolution list, a crop range, a
// double, two int32_t limits or a byte, and for some codes the pointer value itself is the data. A
// caller must pair code and parameter exactly, since the casts check nothing.
bool DriverError(short code, Str255 message, Str255, short* alertKind, unsigned char* buttonKind,
                 void* param)
{
    *alertKind = kMessageStop;
    *buttonKind = kButtonsOK;
    // Rows that call neither this nor note keep the stop alert with a lone OK button set above.
    auto caution = [&](unsigned char buttons = kButtonsOK) {
        *alertKind = kMessageCaution;
        *buttonKind = buttons;
    };
    auto note = [&](unsigned char buttons = kButtonsOK) {
        *alertKind = kMessageNote;
        *buttonKind = buttons;
    };
    // Only the rows whose parameter is a name (a Str255) read it as one; none prints as nothing.
    auto name = [param] { return PascalToString(static_cast<ConstStringPtr>(param)); };

    switch (code) {
    case 0:
    case -128:
        return false;
    case -27:
        Text(message, kGeneralMessageStrings, 2);
        break;
    case -33:
    case -34:
        Text(message, kDriverMessageStrings, 9);
        break;
    case -37:
        Format(message, kFileMessageStrings, 3, "xxx.txt");
        caution();
        break;
    case -43:
        Text(message, kDriverMessageStrings, 8);
        break;
    case -108:
    case -20013:
        Text(message, kDriverMessageStrings, 7);
        break;
    case -20001:
        Text(message, kQuestionMessageStrings, 1);
        note(kButtonsYesNo);
        break;
    case -20002:
        Format(message, kDriverMessageStrings, 3, "ABC");
        caution(kButtonsOKCancel);
        break;
    case -20003:
        Text(message, kDriverMessageStrings, 4);
        note(kButtonsNoYes);
        break;
    case -20004:
        Text(message, kDriverMessageStrings, 6);
        caution();
        break;
    case -20006:
        Text(message, kDriverMessageStrings, 10);
        break;
    case -20007:
        Text(message, kDriverMessageStrings, 5);
        caution();
        break;
    case -20009:
        if (param) {
            // Loaded first because SetParamToString takes its format from the message; a list it
            // cannot fit leaves this text unformatted.
            Text(message, kDriverMessageStrings, 11);
            SetParamToString(message, static_cast<const SResParam*>(param));
        }
        caution();
        break;
    case -20010:
        Text(message, kFileMessageStrings, 4);
        caution();
        break;
    case -20011:
        Text(message, kDriverMessageStrings, 1);
        caution();
        break;
    case -20012: {
        // The two limits packed into the parameter slot itself.
        const uint32_t packed = uint32_t(reinterpret_cast<uintptr_t>(param));
        // High word first: a parameter of 0x012C0258 prints 300 and then 600.
        Format(message, kDriverMessageStrings, 12, int(HiWord_(packed)), int(LoWord_(packed)));
        caution();
        break;
    }
    case -20014:
        Text(message, kQuestionMessageStrings, 2);
        caution();
        break;
    case -20015:
        // Here param is just a flag: a non-null value picks item 17, and nothing is read through
        // it.
        Text(message, kDriverMessageStrings, param ? 17 : 16);
        note();
        break;
    case -20016:
        Text(message, kQuestionMessageStrings, 3);
        note(kButtonsOKCancel);
        break;
    case -20017:
        Text(message, kFileMessageStrings, 1);
        caution();
        break;
    case -20018:
        Text(message, kFileMessageStrings, 5);
        caution();
        break;
    case -20019:
        Text(message, kFileMessageStrings, 6);
        caution();
        break;
    case -20020:
        Text(message, kDriverMessageStrings, 2);
        caution();
        break;
    case -20022:
        Format(message, kFileMessageStrings, 2, "xxx.txt");
        caution();
        break;
    case -20023:
        Text(message, kChangeMessageStrings, 1);
        caution(kButtonsOKCancel);
        break;
    case -20024:
        Text(message, kGeneralMessageStrings, 4);
        break;
    case -20025:
        Text(message, kDriverMessageStrings, 14);
        caution();
        break;
    // Prints the same item as -20012, but from the first two list entries, each cut to its low 16
    // bits; a shorter list leaves the message untouched.
    case -20026:
        if (const auto* list = static_cast<const SResParam*>(param); list && list->count >= 2 && list->values)
            Format(message, kDriverMessageStrings, 12, int(list->values[0] & 0xFFFF),
                   int(list->values[1] & 0xFFFF));
        caution();
        break;
    case -20028:
        Text(message, kQuestionMessageStrings, 4);
        caution(kButtonsOKCancel);
        break;
    case -20030:
        Text(message, kChangeMessageStrings, 2);
        caution(kButtonsOKCancel);
        break;
    case -20031:
        Text(message, kDriverMessageStrings, 18);
        caution();
        break;
    case -20032:
        Text(message, kDriverMessageStrings, 19);
        caution(kButtonsOKCancel);
        break;
    case -20033:
        // The string from name() is a temporary that lives until the end of this statement, long
        // enough for Format to use its characters.
        Format(message, kDriverMessageStrings, 20, name().c_str());
        caution(kButtonsOKCancel);
        break;
    case -20036:
        Text(message, kQuestionMessageStrings, 9);
        caution();
        break;
    case -20037:
        Format(message, kDriverMessageStrings, 27, name().c_str());
        caution();
        break;
    case -20038:
        Format(message, kDriverMessageStrings, 22, name().c_str());
        caution();
        break;
    case -20039:
        Text(message, kChangeMessageStrings, 3);
        caution(kButtonsOKCancel);
        break;
    case -20040:
        // Null and a pointed-to byte of 0 both pick item 23; the null test comes first so that the
        // byte is read only when there is one.
        Text(message, kDriverMessageStrings, param && *static_cast<const UInt8*>(param) ? 28 : 23);
        note();
        break;
    case -20042:
    case -20046:
        Format(message, kDriverMessageStrings, 24, name().c_str());
        caution();
        break;
    case -20043:
        if (param)
            Format(message, kDriverMessageStrings, 25, *static_cast<const double*>(param));
        caution(kButtonsOKCancel);
        break;
    case -20044:
        // Unlike Text, Format runs the item through the C formatter even without values, so a "%%"
        // in it comes out as one percent sign.
        Format(message, kDriverMessageStrings, 26);
        caution(kButtonsOKCancel);
        break;
    case -20045:
        Text(message, kQuestionMessageStrings, 11);
        caution(kButtonsOKCancel);
        break;
    case -20047:
        Text(message, kChangeMessageStrings, 4);
        caution(kButtonsOKCancel);
        break;
    case -20048:
        Text(message, kQuestionMessageStrings, 12);
        caution(kButtonsOKCancel);
        break;
    case -20049:
        Text(message, kQuestionMessageStrings, 13);
        caution(kButtonsOKCancel);
        break;
    case -20050:
        Text(message, kQuestionMessageStrings, 14);
        caution(kButtonsOKCancel);
        break;
    case -20052:
        Text(message, kQuestionMessageStrings, 15);
        note(kButtonsYesNo);
        break;
    case -20053:
        // The window's output limits: width and height in pixels.
        if (const auto* limits = static_cast<const int32_t*>(param)) {
            Format(message, kQuestionMessageStrings, 16, int(limits[0]), int(limits[1]));
            caution();
        }
        break;
    case -20054:
        Text(message, kOutputSizeMessageStrings, 1);
        caution();
        break;
    case -20055:
        Format(message, kOutputSizeMessageStrings, 2, name().c_str());
        caution(kButtonsOKCancel);
        break;
    case -20056:
        Format(message, kOutputSizeMessageStrings, 3, name().c_str());
        caution();
        break;
    case -20060:
        Text(message, kOutputSizeMessageStrings, 7);
        caution();
        break;
    case -20061:
        Format(message, kOutputSizeMessageStrings, 8, name().c_str());
        caution(kButtonsOKCancel);
        break;
    case -20062:
        if (param)
            RangeMessage(message, static_cast<const SCropErrorParam*>(param));
        caution();
        break;
    case -20063:
        Text(message, kChangeMessageStrings, 5);
        caution(kButtonsOKCancel);
        break;
    case -20064:
        Text(message, kChangeMessageStrings, 6);
        caution();
        break;
    case -20065:
        Text(message, kDriverMessageStrings, 29);
        caution();
        break;
    case -20070:
        // Of the rows that print a name, only this one keeps the stop alert.
        Format(message, kDriverMessageStrings, 15, name().c_str());
        break;
    // A code without a row still gets an alert: item 13, as a stop.
    default:
        Text(message, kDriverMessageStrings, 13);
        break;
    }
    return true;
}

// ScannerError asks this before its own switch, so a code added here loses any text it has there.
bool IsNoteStatus(short code)
{
    switch (code) {
    case 7: case 11: case 107: case 108: case 178: case 181:
        return true;
    default:
        return false;
    }
}

void NumberedStatusMessage(short code, Str255 message)
{
    Format(message, kGeneralMessageStrings, 1, int(code));
}

// The explanation is filled just for the note codes; for the rest it stays as the caller passed
// it, and the last parameter is not used.
bool ScannerError(short code, Str255 message, Str255 explanation, short* alertKind,
                  unsigned char* buttonKind, void*)
{
    *alertKind = kMessageStop;
    *buttonKind = kButtonsOK;
    if (IsNoteStatus(code)) {
        Text(message, kGeneralMessageStrings, 5);
        Text(explanation, kGeneralMessageStrings, 6);
        *alertKind = kMessageNote;
        return true;
    }
    switch (code) {
    case 0:
    case 162:
        return false;
    case 1: case 3: case 155: case 172: case 173: case 174: case 250:
        Text(message, kGeneralMessageStrings, 2);
        break;
    case 176:
    case 179:
        Text(message, kGeneralMessageStrings, 3);
        break;
    case 152:
        Text(message, kDriverMessageStrings, 7);
        break;
    case 252:
        Text(message, kFileMessageStrings, 6);
        break;
    // Statuses without a text of their own show the number itself, so they can still be told apart
    // in the alert.
    default:
        NumberedStatusMessage(code, message);
        break;
    }
    return true;
}
