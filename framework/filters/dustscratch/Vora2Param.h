// The parameters of module 0x10400: which method a document type gets and its values for a
// scan resolution and strength level.
#pragma once

#include "framework/filters/ParamFileFormat.h"
#include "platform/core/MacTypes.h"

namespace vora2 {

enum : UInt8 { kModeCopy = 0, kModePhoto = 1, kModeText = 2 };

// One group of the text method: used when the pixel is the brightest or the darkest.
struct tagSPECK_PARAM {
    UInt8 contrast;         // least spread of the neighbourhood
    UInt8 bandWidth;        // background band the border must lie in
    UInt8 keepWidth;        // pixels this close to the background stay
    UInt8 percent;          // least share of the neighbourhood in the background band
};

struct tagVORA2_PARAM {
    UInt8 mode;
    UInt8 probeNear;
    UInt8 probeFar;
    UInt16 edgeThreshold;
    UInt8 levelWidthR;
    UInt8 levelWidthG;
    UInt8 levelWidthB;
    UInt8 dominancePercent;
    double photoRadius;
    UInt8 minDeviation;
    double gamma;
    double textRadius;
    tagSPECK_PARAM brightSpeck;
    tagSPECK_PARAM darkSpeck;
    UInt32 timeStamp;
    UInt32 filterSize;      // rows a destination band may exceed its source band by
};

constexpr char kVora2ProductTag[8] = {'F', 'T', 'P', 'P', 'S', 'B', ' ', ' '};
constexpr UInt32 kVora2BlockVersion = 0x20001;

// Reads the record for a scan (direction 1; no other direction is offered): 208..216, 21, 48.
int Vora2Param(tagVORA2_PARAM* record, UInt32 xResolution, UInt16 level, UInt16 documentType,
               const char* productId, const void* paramData, UInt32 paramSize, int direction);

// The directory entry of a module: 209, 210 (file header), 211 (none).
UInt32 SearchModuleID(const void* data, UInt32 size, UInt32 moduleId, UInt16 subId,
                      const UInt8** entry);
// The first product entry of the 0x10400 block with this code and variant, whatever its
// device-type option: 213, 211, 212 (block), 214 (none).
UInt32 SearchProductID(const void* module, UInt32 blockSize, UInt32 spaceLeft,
                       const char* productId, UInt16 variant, const UInt8** entry);

// The rows the shape reaches: trunc(radius), and 1 for the cross of a radius below 1.
inline UInt32 ShapeReach(double radius)
{
    return radius < 1.0 ? 1u : UInt32(radius);
}

} // namespace vora2
