// A length held at once in inches, pixels (at the resolution it was made with) and centimetres,
// read back in any of them with a chosen number of decimals. Units are TWAIN unit codes.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>

class CImageValue {
public:
    enum : uint32_t { kInches = 0, kCentimeters = 1, kPixels = 5 };

    double in = 0.0;
    double px = 0.0;
    double cm = 0.0;

    CImageValue() = default;
    // An unsupported unit leaves all three at 0.
    CImageValue(double value, uint32_t resolution, uint32_t unit)
    {
        MakeValue(value, double(resolution), unit, *this);
    }

    // Fill out from a number in unit at resolution dots per inch; other units leave out as it was.
    static void MakeValue(double value, double resolution, uint32_t unit, CImageValue& out);
    // The resolution as the fraction scaleNum / scaleDen dots per inch.
    static void MakeValue(double value, double scaleNum, double scaleDen, uint32_t unit,
                          CImageValue& out);
    // A length-prefixed number the user typed, with the user's decimal separator.
    static void MakeValue(ConstStr255Param text, double resolution, uint32_t unit,
                          CImageValue& out);

    // A negative number of digits stores the value as it is.
    void SetIn(double value, SInt16 digits) { in = Reduced(value, digits, true); }
    void SetPx(double value, SInt16 digits) { px = Reduced(value, digits, true); }
    void SetCm(double value, SInt16 digits) { cm = Reduced(value, digits, true); }

    // Rounded or cut to digits decimals; a negative number of digits gives the field as stored.
    double GetIn(SInt16 digits, bool round) const { return Reduced(in, digits, round); }
    double GetPx(SInt16 digits, bool round) const { return Reduced(px, digits, round); }
    double GetCm(SInt16 digits, bool round) const { return Reduced(cm, digits, round); }
    // digits -2 or less: the unit's own precision (2 decimals for inches and centimetres, whole
    // pixels), rounded. An unsupported unit gives 0.
    double GetValue(uint32_t unit, SInt16 digits, bool round) const;

    // Equal as displayed in unit with digits decimals; an unsupported unit is never equal.
    static bool Compare(const CImageValue& a, const CImageValue& b, uint32_t unit, SInt16 digits,
                        bool round);

    // Cuts the value after digits decimals of its six-decimal print.
    static void OmitValue(double& value, SInt16 digits);
    // The value as its localised text with digits decimals shows it.
    static void RoundValue(double& value, SInt16 digits);

private:
    static double Reduced(double value, SInt16 digits, bool round);
};
static_assert(sizeof(CImageValue) == 24);
