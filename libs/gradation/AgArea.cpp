/*
 * Checks that an image's geometry can be measured, then trims a twentieth from each side to get
 * the inner area. Sums are taken in 64 bits, since left plus width can pass 32. The area is
 * written only after the last check, so a refusal leaves it unchanged.
 */
#include "libs/gradation/AgArea.h"

namespace {
constexpr uint64_t kAddressable = uint64_t(1) << 32;
}

bool AgMeasurableArea(const uint16_t* image, const IMAGE_INFO& info, AgArea& area)
{
    if (image == nullptr || info.dwWidth == 0 || info.dwHeight == 0)
        return false;
    const uint64_t right = uint64_t(info.dwLeft) + info.dwWidth;
    const uint64_t bottom = uint64_t(info.dwTop) + info.dwHeight;
    const uint64_t bytesPerLine = info.dwBytesPerLine;
    if (bytesPerLine < right * 6)
        return false;
    // The last line needs only its pixels, not its full stride.
    if ((bottom - 1) * bytesPerLine + right * 6 > kAddressable)
        return false;

    const double k = double(info.dwWidth) * double(info.dwHeight) * 0.001;
    if (k < 1.0)
        return false;
    area.k = static_cast<uint32_t>(k);  // under 2^32 / 6 / 1,000 by the checks above

    // Truncated, so a side under 20 pixels loses nothing.
    const uint32_t marginY = static_cast<uint32_t>(0.05 * info.dwHeight);
    const uint32_t marginX = static_cast<uint32_t>(0.05 * info.dwWidth);
    area.image = reinterpret_cast<const uint8_t*>(image);
    area.bytesPerLine = bytesPerLine;
    area.top = info.dwTop + marginY;
    area.bottom = static_cast<uint32_t>(bottom - marginY);
    area.left = info.dwLeft + marginX;
    area.right = static_cast<uint32_t>(right - marginX);
    area.innerPixels = uint64_t(area.bottom - area.top) * (area.right - area.left);
    return true;
}
