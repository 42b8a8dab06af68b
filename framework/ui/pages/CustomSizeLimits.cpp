/*
 * Checks an edited width, height and side ratio against rows of the scanner's crop-size table, and
 * trims and proposes names. CustomSizeLimit scales a table row to a resolution, and both checks
 * build on it. They also correct their arguments: CheckOutputLimitsValue puts the broken limit
 * into a value it refuses, while CheckRatioLimitsValue changes the pair only when it accepts it.
 * Nothing is kept between calls.
 */
#include "framework/ui/pages/CustomSizeLimits.h"

#include "framework/engine/CScanner.h"

#include <algorithm>
#include <cmath>

namespace {

double RowLength(ECropMode inRow, bool inWidth, UInt32 inResolution)
{
    return CustomSizeLimit(inRow, inWidth, double(inResolution));
}

// The value in units, cut to the units' decimals.
double Cut(double inPixels, UInt32 inUnits, UInt32 inResolution)
{
    const CImageValue value(inPixels, inResolution, CImageValue::kPixels);
    // The small addition keeps rounding from costing a whole pixel: 47.9999999999 gives 48, not
    // 47.
    return inUnits == CImageValue::kPixels ? std::floor(value.px + 1e-9) : value.GetValue(inUnits, 2, false);
}

}  // namespace

// Lengths scale linearly: 2552 pixels in a 300 dpi row become 5104 at 600. A row without a
// resolution is returned as it stands, which also avoids dividing by zero.
double CustomSizeLimit(ECropMode inRow, bool inWidth, double inResolution)
{
    const CScanner::SCropSize row = CScanner::GetCropSize(inRow);
    const double length = inWidth ? row.width : row.height;
    return row.resolution > 0 ? length * inResolution / double(row.resolution) : length;
}

bool CheckOutputLimitsValue(CImageValue& ioValue, UInt32 inUnits, bool inWidth, UInt32 inResolution,
                            SCropErrorParam& outError)
{
    const double low = RowLength(kCropRowSmallest, inWidth, inResolution);
    const double high = RowLength(kCropRowLargest, inWidth, inResolution);
    const double pixels = ioValue.px;
    if (pixels >= low && pixels <= high)
        return true;
    const CImageValue smallest(low, inResolution, CImageValue::kPixels);
    // The minimum shown in centimetres is cut, so typing it back falls just short. With a minimum
    // of 48 pixels at 300 dpi, 0.4064 cm shows as 0.40, which is only 47.2 pixels; such a value is
    // raised to the exact minimum instead of being refused.
    if (pixels < low && inUnits == CImageValue::kCentimeters && std::fabs(ioValue.cm - smallest.GetCm(2, false)) < 1e-9) {
        ioValue = smallest;
        return true;
    }
    outError.minimum = Cut(low, inUnits, inResolution);
    outError.maximum = Cut(high, inUnits, inResolution);
    outError.units = inUnits;
    ioValue = CImageValue(pixels < low ? low : high, inResolution, CImageValue::kPixels);
    return false;
}

bool CheckRatioLimitsValue(CImageValue& ioWidth, CImageValue& ioHeight, UInt32 inUnits, UInt32 inResolution)
{
    const double w = ioWidth.px, h = ioHeight.px;
    if (w <= 0 || h <= 0)
        return false;
    // A square counts as lying. The two directions have limits of their own: 2552 / 48 is about
    // 53.2 lying, and 3508 / 48 about 73.1 standing. The 300 passed below cancels out in the
    // division.
    const bool lying = w >= h;
    const double limit = lying ? RowLength(kCropRowLongSide, true, 300) / RowLength(kCropRowShortSide, false, 300)
                               : RowLength(kCropRowLongSide, false, 300) / RowLength(kCropRowShortSide, true, 300);
    if ((lying ? w / h : h / w) <= limit)
        return true;
    // Pixel sizes get no second chance, as the allowance below is only for decimals lost in
    // centimetre and inch fields.
    if (inUnits == CImageValue::kPixels)
        return false;
    // The extreme pair as two-decimal fields show it.
    const double longSide = RowLength(kCropRowLongSide, lying, inResolution);
    const double shortSide = RowLength(kCropRowShortSide, !lying, inResolution);
    const CImageValue pairWidth(lying ? longSide : shortSide, inResolution, CImageValue::kPixels);
    const CImageValue pairHeight(lying ? shortSide : longSide, inResolution, CImageValue::kPixels);
    // Cutting can push the extreme pair over its own limit: 2552 x 48 pixels at 300 dpi shows as
    // 21.60 x 0.40 cm, a ratio of 54 against 53.2. Both sides must match the shown pair, and the
    // exact pixels then replace them.
    if (ioWidth.GetValue(inUnits, 2, false) == pairWidth.GetValue(inUnits, 2, false) &&
        ioHeight.GetValue(inUnits, 2, false) == pairHeight.GetValue(inUnits, 2, false)) {
        ioWidth = pairWidth;
        ioHeight = pairHeight;
        return true;
    }
    return false;
}

std::string RemoveFrontAndBackSpace(std::string inName, bool inFullWidth)
{
    const auto fullWidthAt = [&](size_t at) {
        return inFullWidth && inName.size() >= 2 && UInt8(inName[at]) == 0x81 && UInt8(inName[at + 1]) == 0x40;
    };
    // Each pass takes at most one space from either end, and the loop ends after a pass that
    // changes nothing, so ordinary and full-width spaces may be mixed in any order.
    for (bool changed = true; changed && !inName.empty();) {
        changed = false;
        if (inName.front() == ' ') {
            inName.erase(0, 1);
            changed = true;
        } else if (fullWidthAt(0)) {
            inName.erase(0, 2);
            changed = true;
        }
        // The front step may have taken the last character, and back() on an empty string is
        // undefined. Three spaces lose two in the first pass and the third here in the second.
        if (inName.empty())
            break;
        if (inName.back() == ' ') {
            inName.pop_back();
            changed = true;
        } else if (inName.size() >= 2 && fullWidthAt(inName.size() - 2)) {
            inName.erase(inName.size() - 2);
            changed = true;
        }
    }
    return inName;
}

// The comparison is exact, so case and spaces count. With "Size" and "Size-2" taken, the result is
// "Size-3".
std::string DefaultCustomSizeName(const std::string& inBase, const std::vector<std::string>& inTaken)
{
    const auto taken = [&](const std::string& name) {
        return std::find(inTaken.begin(), inTaken.end(), name) != inTaken.end();
    };
    if (!taken(inBase))
        return inBase;
    for (int n = 2; n <= 20; ++n) {
        const std::string name = inBase + "-" + std::to_string(n);
        if (!taken(name))
            return name;
    }
    return inBase;
}
