/*
 * Converts multi-byte fields between host order and big-endian in place, driven by tables that
 * give the offset, width and count of each run. One routine walks whichever table it is handed and
 * mirrors the bytes of every field, so a second call on the same buffer undoes the first. Bytes
 * outside the runs, such as the header's single-byte flags, stay as they are.
 */
#include "framework/image/FlattenLayout.h"

#include <algorithm>
#include <bit>

namespace flatten {

void SwapFields(uint8_t* base, const SField* map, size_t fields)
{
    if constexpr (std::endian::native == std::endian::big)
        return;
    for (size_t f = 0; f < fields; ++f) {
        uint8_t* p = base + map[f].offset;
        for (uint32_t k = 0; k < map[f].count; ++k, p += map[f].width)
            std::reverse(p, p + map[f].width);
    }
}

const SField kHeaderMap[] = {
    {kClassId, 4, 2},          {kBounds, 2, 4},
    {kBitsPerSample, 4, 4},    // bits, samples, resolution, image class
    {kImageState, 4, 7},       // state, height override, colour mode, threshold, rotations, setting
    {kDocumentType, 2, 1},     {kLastStadRect, 2, 4},
    {kDerodSetting, 4, 2},     {kReservedRect, 2, 4},
    {kToneInfoSizeField, 4, 4},     // tone info size, scale index, scale 1, scale 2
    {kSelection, 8, 4},        {kStadGamma, 2, 3 * 65536},
    {kFirstGamma, 2, 3 * 65536}, {kPurposeItem, 4, 3},
    {kUnits, 4, 1},
};
const size_t kHeaderFields = sizeof kHeaderMap / sizeof kHeaderMap[0];

// Offsets count from the start of this record, not of the stream. Bytes 8 to 11 belong to no run
// and keep their order.
const SField kToneInfoMap[] = {
    {0, 4, 2},   {12, 4, 1},  {16, 4, 4},  {32, 4, 4},  {48, 4, 1},  {52, 8, 4},  {84, 4, 1},
    {88, 4, 16}, {152, 4, 2}, {160, 2, 120}, {400, 2, 4}, {408, 2, 4},
};
const size_t kToneInfoFields = sizeof kToneInfoMap / sizeof kToneInfoMap[0];

const SField kDerodMap[] = {
    {0, 8, 5},    {40, 4, 3},   {52, 4, 768}, {3124, 4, 3}, {3136, 8, 6},  {3184, 4, 9},
    {3220, 8, 2}, {3236, 4, 7}, {3264, 8, 3}, {3288, 4, 11}, {3332, 8, 3},
};
const size_t kDerodFields = sizeof kDerodMap / sizeof kDerodMap[0];

} // namespace flatten
