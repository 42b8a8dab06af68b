/*
 * Converts a length between inches, centimetres and pixels and reduces it to a number of decimals.
 * The MakeValue overloads fill the three fields from one number, so later reads need no
 * resolution. The getters, setters and Compare go through Reduced, which picks rounding or
 * cutting. Both of those pass through text, so the result is the number that the printed digits
 * stand for.
 */
#include "framework/ui/toolkit/CImageValue.h"

#include "framework/engine/NumberText.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {
constexpr double kCmPerInch = 2.54;
}

void CImageValue::MakeValue(double value, double resolution, uint32_t unit, CImageValue& out)
{
    // At 300 dots per inch, 600 pixels give 2 inches and 5.08 cm. The pixel case divides by the
    // resolution, which must not be zero there.
    switch (unit) {
    case kInches:
        out.in = value;
        out.px = value * resolution;
        out.cm = kCmPerInch * value;
        break;
    case kCentimeters:
        out.in = value / kCmPerInch;
        out.px = resolution * value / kCmPerInch;
        out.cm = value;
        break;
    case kPixels:
        out.in = value / resolution;
        out.px = value;
        out.cm = kCmPerInch * value / resolution;
        break;
    default:
        break;
    }
}

void CImageValue::MakeValue(double value, double scaleNum, double scaleDen, uint32_t unit,
                            CImageValue& out)
{
    // Multiplies before dividing, so a fractional resolution needs no rounded quotient first: 2
    // inches at 3000 / 10 give 6000 / 10 = 600 pixels.
    switch (unit) {
    case kInches:
        out.in = value;
        out.px = scaleNum * value / scaleDen;
        out.cm = kCmPerInch * value;
        break;
    case kCentimeters:
        out.in = value / kCmPerInch;
        out.px = scaleNum * value / scaleDen / kCmPerInch;
        out.cm = value;
        break;
    case kPixels:
        out.in = value * scaleDen / scaleNum;
        out.px = value;
        out.cm = kCmPerInch * value * scaleDen / scaleNum;
        break;
    default:
        break;
    }
}

void CImageValue::MakeValue(ConstStr255Param text, double resolution, uint32_t unit,
                            CImageValue& out)
{
    MakeValue(StrToDouble(text, true), resolution, unit, out);
}

double CImageValue::GetValue(uint32_t unit, SInt16 digits, bool round) const
{
    // This overrides the caller's round flag: 299.6 pixels asked for with -2 and false come back
    // as 300. A value of -1 is not caught here and returns the stored field.
    if (digits <= -2) {
        digits = unit == kPixels ? 0 : 2;
        round = true;
    }
    switch (unit) {
    case kInches:
        return GetIn(digits, round);
    case kCentimeters:
        return GetCm(digits, round);
    case kPixels:
        return GetPx(digits, round);
    default:
        return 0.0;
    }
}

bool CImageValue::Compare(const CImageValue& a, const CImageValue& b, uint32_t unit,
                          SInt16 digits, bool round)
{
    double left, right;
    switch (unit) {
    case kInches:
        left = a.GetIn(digits, round);
        right = b.GetIn(digits, round);
        break;
    case kCentimeters:
        left = a.GetCm(digits, round);
        right = b.GetCm(digits, round);
        break;
    case kPixels:
        left = a.GetPx(digits, round);
        right = b.GetPx(digits, round);
        break;
    default:
        return false;
    }
    // Both sides have been reduced the same way, so equal digits give equal numbers: 2.541 and
    // 2.544 rounded to 2 decimals both become 2.54 and match. With negative digits the stored
    // values themselves must agree this closely.
    const double difference = left > right ? left - right : right - left;
    return difference < std::numeric_limits<double>::epsilon();
}

void CImageValue::OmitValue(double& value, SInt16 digits)
{
    char text[400];
    // The print itself rounds at the sixth decimal, so 1.9999999 becomes 2.000000 and is cut to 2,
    // not 1.
    const int length = std::snprintf(text, sizeof text, "%f", value);
    // Lengths stay far below this; a number too long for a Pascal string keeps its value.
    if (length <= 0 || length > 255)
        return;
    std::string printed(text, size_t(length));
    const size_t point = printed.find('.');
    if (point != std::string::npos) {
        // For 2.549 and 2 digits, the text 2.549000 has its point at index 1 and is shortened to 4
        // characters, 2.54. With 0 digits the point goes too; with 6 or more nothing is cut.
        if (digits <= 0)
            printed.resize(point);
        else if (point + size_t(digits) + 1 < printed.size())
            printed.resize(point + size_t(digits) + 1);
    }
    Str255 pascal;
    pascal[0] = UInt8(printed.size());
    std::memcpy(pascal + 1, printed.data(), printed.size());
    value = StrToDouble(pascal, false);
}

void CImageValue::RoundValue(double& value, SInt16 digits)
{
    Str255 text;
    // The text is written and read back with the user's separator, whereas OmitValue reads its own
    // print with the flag false.
    DoubleToStr(value, text, digits);
    value = StrToDouble(text, true);
}

double CImageValue::Reduced(double value, SInt16 digits, bool round)
{
    if (digits < 0)
        return value;
    if (round)
        RoundValue(value, digits);
    else
        OmitValue(value, digits);
    return value;
}
