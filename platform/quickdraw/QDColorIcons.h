// Colour icons ('cicn' resources): an indexed pixel image with its colours, a mask and a
// black-and-white image, drawn through the mask.
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <vector>

struct CIcon {
    PixMap iconPMap;          // pixels in iconData, colours in pmTable (both owned)
    BitMap iconMask;          // rows in iconMaskData
    BitMap iconBMap;          // rows after the mask's; rowBytes 0: none
    Handle iconData;
    SInt16 iconMaskData[1];
};
using CIconPtr = CIcon*;
using CIconHandle = CIconPtr*;

// The 'cicn' of the id from the resource chain; nil when it is missing or damaged
// (QDError() == cicnDataErr for damage, ResError() for a missing resource).
CIconHandle GetCIcon(SInt16 iconID);
// The same from the bytes of a 'cicn' (a file or a resource read some other way).
CIconHandle NewCIconFromData(const void* data, Size size);
// Draws the icon stretched to the rectangle of the current port, through its mask.
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
void DisposeCIcon(CIconHandle theIcon);
Boolean IsValidCIcon(CIconHandle theIcon);

enum : OSErr { cicnDataErr = -11007 };  // a colour icon whose data is damaged

namespace qd {
// The icon's pixels as RGBA rows (alpha 0 where the mask hides them), for Icon Utilities.
bool ColorIconRGBA(CIconHandle theIcon, int& outWidth, int& outHeight, std::vector<UInt8>& outRGBA);
}  // namespace qd
