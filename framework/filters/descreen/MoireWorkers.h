// The row workers, one set per pixel format (8 grey, 16 grey 16-bit, 24 colour, 48 colour
// 16-bit): the border form looks every cell up and skips the ones no buffer holds, the centre
// form runs on the offsets of CalcFilterOffset, the running-sum form serves uniform patterns
// column by column. Each writes output pixel (x, y) at column x / xStep of dstRow.
#pragma once

#include "framework/filters/descreen/MoireFilter.h"

namespace moire {

// Quotient of a weighted sum by a divisor fixed for a row. (n + 0.5) / d is never within
// 0.5 / d of a whole number and the product's rounding error is far smaller, so the floor is
// the exact integer quotient for every sum a pattern can make (n below 2^31).
struct Divider {
    explicit Divider(UInt32 d) : reciprocal(1.0 / d) {}
    UInt32 operator()(UInt32 n) const { return UInt32((double(n) + 0.5) * reciprocal); }
    double reciprocal;
};

using DescreenWorker = void (*)(const tagFILTER_INFO& filter, const tagIMAGE_INFO_BUFF& buffers,
                                const tagEXECUTE_INFO& exec, UInt8* dstRow);

void DescreenBorder8(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenCenter8(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenDifference8(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenBorder16(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenCenter16(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenDifference16(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenBorder24(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenCenter24(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenDifference24(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenBorder48(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenCenter48(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);
void DescreenDifference48(const tagFILTER_INFO&, const tagIMAGE_INFO_BUFF&, const tagEXECUTE_INFO&, UInt8*);

} // namespace moire
