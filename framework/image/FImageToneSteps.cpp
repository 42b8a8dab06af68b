// The band's run of pixel steps taken together a few rows at a time. Every step works each row
// on its own, so a row range carried through all of them gives what the steps give one after
// another over the whole band, on any number of threads.
#include "framework/image/FImage.h"
#include "framework/image/RowParts.h"
#include "framework/image/UImage.h"

#include <algorithm>

namespace {

// Rows carried through the steps at a time: their 16-bit form stays in the core's own cache.
constexpr size_t kRowsBytes = size_t(1) << 17;

bool IsPacked8(UInt32 type) { return type == kPixelGray8 || type == kPixelRGB24; }

void Gamma(SImageParam& p, const FImage::SToneSteps& s)
{
    if (s.gammaStages == 1)
        UImage::DoApply16bitUserGamma(&p, s.first[0], s.first[1], s.first[2]);
    else if (s.gammaStages == 2)
        UImage::DoApply16bitUserGamma(&p, s.first[0], s.first[1], s.first[2], s.second[0], s.second[1],
                                      s.second[2]);
}

} // namespace

SInt16 FImage::DoToneSteps(const SToneSteps& s)
{
    if (!s.widenCurve && !s.masking && !s.widen && s.gammaStages == 0 && !s.narrow)
        return noErr;
    const UInt32 type = m_pixelType;
    const bool widens = s.widenCurve || s.widen;
    const bool colour = type == kPixelRGB24 || type == kPixelRGB48;
    // Other bands, and a widening of a band that is wide already (an error of the step),
    // take the steps one by one.
    const bool together = m_height > 0 && m_image &&
                          (widens ? IsPacked8(type) && m_rowBytes == m_width * m_bytesPerPixel
                                  : Is16BitType(type) || (IsPacked8(type) && !s.narrow));
    if (!together) {
        SInt16 err = noErr;
        if (s.widenCurve && (err = DoApplyGammaAnd8bitTo16bit(s.widenCurve, s.widenCurve, s.widenCurve)))
            return err;
        if (s.masking && (err = DoMaskingImage(s.masking)))
            return err;
        if (s.widen && !Is16bitMode() && (err = Do8bitTo16bit()))
            return err;
        if (s.gammaStages == 1)
            err = DoApply16bitUserGamma(s.first[0], s.first[1], s.first[2]);
        else if (s.gammaStages == 2)
            err = DoApply16bitUserGamma(s.first[0], s.first[1], s.first[2], s.second[0], s.second[1], s.second[2]);
        if (err)
            return err;
        return s.narrow ? Do16bitTo8bit() : SInt16(noErr);
    }

    const UInt32 narrowType = colour ? kPixelRGB24 : kPixelGray8;
    const UInt32 wideType = colour ? kPixelRGB48 : kPixelGray16;
    const UInt32 wideRowBytes = Is16BitType(type) ? m_rowBytes : m_width * (colour ? 6 : 2);
    const UInt32 narrowRowBytes = m_width * (colour ? 3 : 1);
    // A widened band's 16-bit rows go to the spare buffer and come back narrowed into the rows
    // they came from (each part only ever writes its own rows). A band wide from the start is
    // worked in place and narrowed into the spare buffer.
    UInt8* wide = m_image;
    if (widens && !(wide = ConversionRoom(wideType)))
        return memFullErr;
    UInt8* narrow = nullptr;
    if (s.narrow)
        if (!(narrow = widens ? m_image : ConversionRoom(narrowType)))
            return memFullErr;

    const size_t rowsAtOnce = std::max<size_t>(1, kRowsBytes / wideRowBytes);
    imagerows::ForRowParts(m_height, wideRowBytes, [&](UInt32 top, UInt32 bottom) {
        for (UInt32 y = top; y < bottom; y += UInt32(rowsAtOnce)) {
            const UInt32 rows = std::min<UInt32>(bottom - y, UInt32(rowsAtOnce));
            SImageParam in{type, m_width, rows, m_rowBytes, m_image + size_t(y) * m_rowBytes};
            SImageParam out{wideType, m_width, rows, wideRowBytes, wide + size_t(y) * wideRowBytes};
            if (s.widenCurve)
                UImage::DoApplyGammaAnd8bitTo16bit(&in, s.widenCurve, s.widenCurve, s.widenCurve,
                                                   reinterpret_cast<UInt16*>(out.data));
            SImageParam& current = s.widenCurve || Is16BitType(type) ? out : in;
            if (s.masking && colour)
                UImage::DoMaskingImage(&current, s.masking);
            if (s.widen && !s.widenCurve && !Is16BitType(type))
                UImage::Do8bitTo16bit(&in, reinterpret_cast<UInt16*>(out.data));
            if (!widens && !Is16BitType(type))
                continue;
            Gamma(out, s);
            if (narrow)
                UImage::Do16bitTo8bitInto(&out, narrow + size_t(y) * narrowRowBytes);
        }
    });

    if (narrow) {
        if (!widens)
            UseSpare(narrowType, narrowRowBytes);
        else {
            m_pixelType = narrowType;
            m_bytesPerPixel = colour ? 3 : 1;
            m_rowBytes = narrowRowBytes;
        }
    } else if (widens) {
        UseSpare(wideType, wideRowBytes);
    }
    return noErr;
}
