// Band processing: raw rows become the displayed picture (degamma, first gamma, soft masking,
// colour to grey, tone curves, colour matching, black and white, restoration, back-light,
// reduction to 8 bits, negative/positive, mirror, unsharp mask) and are rotated into the
// offscreen. The whole-image steps run only when the whole image is processed; otherwise the
// image stays dirty so that the next full processing does them.
#include "framework/image/CImage.h"

#include "framework/engine/CParamDB.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/CImageSupport.h"
#include "framework/image/ColorProfiles.h"
#include "framework/image/UImage.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>

namespace {

using cimage::StWorkBlock;

// Counts the colour channels and not the bytes: XRGB32 has 3, although a pixel takes 4 bytes.
UInt32 Channels(UInt32 pixelType) { return IsColorType(pixelType) || pixelType == kPixelXRGB32 ? 3 : 1; }

} // namespace

UInt32 CImage::RawPixelType() const
{
    // Anything other than 3 samples counts as grey, and any depth other than 16 as 8 bits.
    if (m_samplesPerPixel == 3)
        return m_bitsPerSample == 16 ? kPixelRGB48 : kPixelRGB24;
    return m_bitsPerSample == 16 ? kPixelGray16 : kPixelGray8;
}

// The result points into the raw image itself, so steps that work in place need a copy first. The
// raw image must be loaded before the call, or data is null. The row range is not checked here;
// the callers clip it.
SImageParam CImage::DescribeRawRows(long row, long rows)
{
    SImageParam param;
    param.pixelType = RawPixelType();
    param.width = UInt32(std::max<SInt32>(0, GetWidth()));
    param.height = UInt32(rows);
    param.rowBytes = GetRowBytes();
    UInt8* raw = GetRawImage();
    param.data = raw ? raw + size_t(row) * param.rowBytes : nullptr;
    return param;
}

// Processes raw rows from top up to, but not including, bottom. The bands are stacked in one work
// buffer, so that steps needing the whole picture can run when the last band is in. The early
// exits return 0; otherwise the result is that of the last whole-image step that ran.
SInt16 CImage::ImageProcessing(long top, long bottom, unsigned char firstGamma, unsigned char showBands)
{
    const long height = std::max<SInt32>(0, GetHeight());
    const long width = std::max<SInt32>(0, GetWidth());
    top = std::max<long>(top, 0);
    bottom = std::min(bottom, height);
    if (m_refreshLock.Get() != 0)
        return 0;
    // A hidden image does no work but notes that it is owed; the flag is cleared once a processing
    // has run to its end.
    if (!m_visible) {
        m_pendingWork |= kPendingProcessing;
        return 0;
    }
    if (bottom <= top || width == 0)
        return 0;
    LoadRawImage();
    if (!GetRawImage())
        return 0;

    const long total = bottom - top;
    const bool partial = total != height;
    // Sized for 16-bit RGB, so every band fits whatever type it ends up with.
    StWorkBlock work(size_t(total) * size_t(width) * 6);
    if (!work.Get())
        return 0;

    const bool matching = IsColorMode(m_colorMode) && m_colorSetting == kColorSettingMatching;
    // Excludes matching, so restoration and colour matching do not meet in one run.
    const bool restore = IsColorMode(m_colorMode) && !matching && m_colorSetting != kColorSettingPlain &&
                         m_derod != kDeroDOff;
    const bool backLight = m_colorMode != kColorModeBlackWhite && m_colorSetting == kColorSettingNormal &&
                           m_backLight != kBackLightOff && !(m_imageState & kImageStateNoBackLight);
    // Film is sharpened even when m_unsharp is off; DoAdvUSM is then told that this is the film
    // case.
    const bool filmSharpening = m_imageClass == kImageFilm && !m_unsharp;
    const bool sharpen = m_colorMode != kColorModeBlackWhite && (m_unsharp || filmSharpening);

    bool keepDirty = false;
    SInt16 result = 0;
    UInt8* position = work.Get();
    for (long row = top; row < bottom;) {
        // Without a callback the whole range is one band. With one, 1000 rows and a callback line
        // of 300 give bands of 300, 300, 300 and 100. The minimum of 1 keeps the loop moving when
        // the setting is 0 or less.
        const long band = sCallback ? std::min(bottom - row, std::max<long>(sCallbackLine, 1)) : bottom - row;
        const bool last = row + band == bottom;
        const bool whole = !partial && last;

        // The flow is chosen at the top of the image and then kept, so an image processed over
        // several calls goes through the same steps in each. A call that starts lower down selects
        // one only if there is none.
        if (row == 0 || !m_scanFlow) {
            SetScanFlow(nullptr);
            // A new image gets a new colour world, and one left open by an unfinished run is
            // closed first.
            if (matching && (row == 0 || !m_colorWorld)) {
                if (m_colorWorld)
                    cmm_Close(m_colorWorld);
                m_colorWorld = nullptr;
                cmm_Open(m_sourceProfile, m_destinationProfile, &m_colorWorld);
            }
        }
        // Reports the rows finished before this band, so the first report is 0. The call after the
        // loop reports the full total.
        if (sCallback)
            sCallback(row - top, total, sCallbackUserData1, sCallbackUserData2);

        SImageParam param = DescribeRawRows(row, band);
        ImageProcessingSelf(&param, position, UInt32(width) * 6, firstGamma);
        if (matching)
            DoColorSync(m_colorWorld, &param);
        if (const SInt32 method = FlowWord(10); method != 0)
            cimage::ConvertBandToBW(param, m_threshold, method);

        auto wholeBuffer = [&] {
            param.data = work.Get();
            param.height = UInt32(total);
        };
        long drawRow = row;
        // A film step that is still waiting for the last band turns this off, so the band stays at
        // 16 bits. With the last band, param covers the whole buffer and all rows are converted
        // together.
        bool convert = true;
        // A whole image processed in bands keeps its bands at 16 bits for the whole-image step of
        // its last band, so that the buffer holds one layout.
        const bool keep16 = firstGamma || !partial;
        // A whole-image step runs over the whole buffer with the last band; until then the image
        // owes it.
        auto wholeStep = [&](SInt16 (CImage::*step)(SImageParam*), bool holdsBands) {
            // Once the whole picture is in the buffer, param is widened to all of it and drawing
            // starts again from top. Otherwise the step is left out and the image stays dirty.
            if (whole) {
                wholeBuffer();
                result = (this->*step)(&param);
                drawRow = top;
                keepDirty = false;
            } else {
                keepDirty = true;
                if (holdsBands)
                    convert = convert && !keep16;
            }
        };
        // Both steps run on 16-bit data, before the reduction, for every class but reflective;
        // reflective images get them after it, on 8-bit data.
        const bool film = m_imageClass != kImageReflective;
        if (restore && film)
            wholeStep(&CImage::DoDEROD, true);
        if (backLight && film)
            wholeStep(&CImage::DoMirel, true);
        // The reduction leaves packed rows, so type and stride must change with it: a colour row
        // of 1000 pixels goes from 6000 bytes to 3000.
        if (convert && Is16BitType(param.pixelType)) {
            UImage::Do16bitTo8bit(&param, 0);
            param.pixelType = param.pixelType == kPixelRGB48 ? kPixelRGB24 : kPixelGray8;
            param.rowBytes = param.width * Channels(param.pixelType);
        }
        if (restore && !film)
            wholeStep(&CImage::DoDEROD, false);
        if (backLight && !film)
            wholeStep(&CImage::DoMirel, false);
        // Taken before param may be widened to the whole buffer. It is the space this band really
        // occupies, so the next band starts right behind it and the buffer can be read as one
        // picture.
        const UInt32 bandBytes = param.rowBytes * param.height;
        // Negative and mirror wait for the last band and then run once over all rows of this call,
        // including those of earlier bands.
        if (last) {
            wholeBuffer();
            if (m_negaPosi)
                UImage::DoNegaPosi(&param);
            if (m_mirror)
                UImage::DoInversion(&param);
            drawRow = top;
        }
        // Comes after the reduction and the mirror, so it sees the final picture. It needs
        // neighbouring rows across band borders, hence the wait for a whole image.
        if (sharpen) {
            if (whole) {
                result = DoAdvUSM(&param, filmSharpening);
                drawRow = top;
                keepDirty = false;
            } else {
                keepDirty = true;
            }
        }
        // A complete image is drawn in full at its last band. Earlier bands are drawn at once only
        // if neither restoration nor sharpening is to follow. In a partial run showBands forces
        // drawing even though those steps are still owed.
        if ((showBands && partial) || (!restore && !sharpen) || whole)
            Rotate(&param, UInt32(drawRow), param.height);
        position += bandBytes;
        row += band;
    }
    // Closed only when the bottom of the image is reached. A partial run that stops higher up
    // leaves it open for the call that continues.
    if (bottom >= height && m_colorWorld) {
        cmm_Close(m_colorWorld);
        m_colorWorld = nullptr;
    }
    if (sCallback)
        sCallback(total, total, sCallbackUserData1, sCallbackUserData2);
    m_pendingWork &= ~kPendingProcessing;
    // Stays set while a whole-image step is owed, so that a later full processing catches up on
    // it.
    m_dirty = keepDirty ? 1 : 0;
    m_imageState &= ~kImageStateBackLightChanged;
    return result;
}

// DoDegamma must come first: it moves the pixels to dest, and the steps after it work in place.
// Each step updates type, stride and data in param, so the caller must read the result through
// param. An LException does not leave this method; its error code is returned.
SInt16 CImage::ImageProcessingSelf(SImageParam* param, void* dest, unsigned long destRowBytes,
                                   unsigned char firstGamma)
{
    SInt16 result = 0;
    try {
        result = DoDegamma(param, dest, destRowBytes);
        if (firstGamma && m_imageClass == kImageFilm && s1stGamma) {
            Use1stGamma(true);
            // A gamma set is three tables of 65536 entries one after another, for red, green and
            // blue. The green entry for 40000 is at index 105536.
            UImage::DoApply16bitUserGamma(param, s1stGamma, s1stGamma + 65536, s1stGamma + 2 * 65536);
        }
        if (FlowWord(7) && IsColorMode(m_colorMode))
            result = DoSoftMasking(param);
        // The grey rows are written over the colour rows, since both descriptions share one data
        // pointer. The stride shrinks to packed grey: 1000 pixels at 16 bits take 2000 bytes. The
        // soft gamma below then sees a grey image.
        if (const SInt32 toGray = FlowWord(9); toGray != 0 && IsColorType(param->pixelType)) {
            SImageParam gray = *param;
            gray.pixelType = param->pixelType == kPixelRGB48 ? kPixelGray16 : kPixelGray8;
            gray.rowBytes = param->width * (gray.pixelType == kPixelGray16 ? 2 : 1);
            UImage::DoColorToGray(*param, gray, toGray == 2);
            *param = gray;
        }
        if (FlowWord(8) != 0)
            result = DoSoftGamma(param);
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
    return result;
}

// Mode 3 widens 8-bit data to 16 bits through a curve, and mode 1 applies an 8-bit curve without
// widening. Data that is already 16-bit, or any other mode, is copied as it is.
SInt16 CImage::DoDegamma(SImageParam* param, void* dest, unsigned long destRowBytes)
{
    if (!param || !param->data)
        return 0;
    const SInt32 mode = FlowWord(6);
    const bool eightBit = param->pixelType == kPixelGray8 || param->pixelType == kPixelRGB24;
    const UInt32 channels = Channels(param->pixelType);
    if (mode == 3 && eightBit) {
        const UInt16* curve = UImage::GetDefDegammaCurve16();
        UInt8* out = UImage::DoApplyGammaAnd8bitTo16bit(param, curve, curve, curve, static_cast<UInt16*>(dest));
        if (!out)
            return memFullErr;
        // The widened rows are packed, whatever destRowBytes asked for, so later steps must go by
        // param->rowBytes.
        param->pixelType = channels == 3 ? kPixelRGB48 : kPixelGray16;
        param->rowBytes = param->width * channels * 2;
        param->data = out;
        return 0;
    }
    if (mode == 1 && eightBit && UImage::GetDefDegammaCurve8()) {
        const UInt8* curve = UImage::GetDefDegammaCurve8();
        UImage::DoApply8bitUserGamma(param, curve, curve, curve, static_cast<UInt8*>(dest));
        if (dest)
            param->data = static_cast<UInt8*>(dest);
        param->rowBytes = param->width * channels;
        return 0;
    }
    // Any other case copies into the destination, so that the later steps, which work in
    // place, never touch the raw data. Only the band's own pixels are read.
    if (dest) {
        const UInt32 pixelRow = param->width * BytesPerPixel(param->pixelType);
        // A destination stride of 0 means packed rows. The smaller of both lengths is copied, so a
        // narrow stride cannot make one row run into the next.
        const UInt32 outRow = destRowBytes ? UInt32(destRowBytes) : pixelRow;
        const UInt32 copy = std::min(pixelRow, outRow);
        UInt8* out = static_cast<UInt8*>(dest);
        for (UInt32 y = 0; y < param->height; ++y)
            std::memmove(out + size_t(y) * outRow, param->data + size_t(y) * param->rowBytes, copy);
        param->data = out;
        param->rowBytes = outRow;
    }
    return 0;
}

// The matrix is chosen by film class, negative film and colour mode. When there is none for the
// combination, the pixels stay as they are and 0 is returned.
SInt16 CImage::DoSoftMasking(SImageParam* param)
{
    const SInt32 film = IsFilmClass(m_imageClass) ? 1 : 0;
    const SInt32 colours = IsColorMode(m_colorMode) ? 2 : 1;
    const SMasking* matrix = UImage::GetSoftMaskingData(film, IsNegativeFilm() ? 1 : 0, colours, 0);
    if (!matrix)
        return 0;
    if (IsColorMode(m_colorMode)) {
        UImage::DoMaskingImage(param, matrix);
        return 0;
    }
    // Grey: every output channel takes the green row.
    SMasking gray = *matrix;
    // Works on a local copy, so the matrix from UImage is not changed. The clamp limits the
    // copying to nine coefficients a row.
    const SInt32 count = std::clamp<SInt32>(gray.count, 0, 9);
    for (SInt32 k = 0; k < count; ++k) {
        gray.coefficient[0][k] = gray.coefficient[1][k];
        gray.coefficient[2][k] = gray.coefficient[1][k];
    }
    UImage::DoMaskingImage(param, &gray);
    return 0;
}

// Picks the tone curves from the colour setting and the flow mode. The normal setting joins two
// stages, first the histogram or second gamma set and then the automatic or base one; the other
// settings use at most one stage.
SInt16 CImage::DoSoftGamma(SImageParam* param)
{
    const SInt32 mode = FlowWord(8);
    if (mode == 0)
        return 0;
    auto apply = [&](unsigned short* set) {
        if (set)
            UImage::DoApply16bitUserGamma(param, set, set + 65536, set + 2 * 65536);
    };
    // With colour matching only mode 3 applies a curve, the same one for all three channels; other
    // modes leave the pixels alone.
    if (m_colorSetting == kColorSettingMatching) {
        if (mode == 3) {
            Use2ndGamma(true);
            const UInt16* soft = UImage::GetSoftGamma18Curve();
            if (soft)
                UImage::DoApply16bitUserGamma(param, soft, soft, soft);
        }
        return 0;
    }
    // Settings that are neither matching nor normal get the first stage only, without the
    // automatic or base curves.
    if (m_colorSetting != kColorSettingNormal) {
        if (mode == 5) {
            UseHistGamma(true);
            apply(sHistGamma);
        } else {
            Use2ndGamma(true);
            apply(s2ndGamma);
        }
        return 0;
    }

    // The second stage: the automatic tone set, or the base gamma.
    const UInt16 *r2 = nullptr, *g2 = nullptr, *b2 = nullptr;
    if (m_stadMode) {
        UseSTADGamma(true);
        if (sSTADGamma)
            r2 = sSTADGamma, g2 = sSTADGamma + 65536, b2 = sSTADGamma + 2 * 65536;
    } else if (EnsureBaseGamma()) {
        r2 = m_baseGammaR, g2 = m_baseGammaG, b2 = m_baseGammaB;
    }
    // Mode 4 is the second stage alone; if its tables are missing, nothing is applied.
    if (mode == 4) {
        if (r2)
            UImage::DoApply16bitUserGamma(param, r2, g2, b2);
        return 0;
    }
    unsigned short* first = nullptr;
    if (mode == 5) {
        UseHistGamma(true);
        first = sHistGamma;
    } else {
        Use2ndGamma(true);
        first = s2ndGamma;
    }
    // Without the first set the second stage is left out too.
    if (!first)
        return 0;
    // Both stages go into one call, so each pixel is visited once. If the second stage is missing,
    // the first is applied by itself.
    if (r2)
        UImage::DoApply16bitUserGamma(param, first, first + 65536, first + 2 * 65536, r2, g2, b2);
    else
        apply(first);
    return 0;
}

// Hands out pointers into the block the parameter database returned, not copies. Null arguments
// are skipped. In grey modes all three point to the same table; in colour they are 65536 entries
// apart. Without a database or a matching entry they become null.
void CImage::Get2ndBaseGamma(unsigned short** r, unsigned short** g, unsigned short** b)
{
    CParamDB* db = CParamDB::GetDB();
    unsigned short* data = nullptr;
    if (db) {
        SPDBHeader key;
        key.kind = 0x10000007;
        key.id = SInt16(IsFilmClass(m_imageClass) ? 1 : 0);
        key.longKey = IsColorMode(m_colorMode) ? 2 : 1;
        key.byteKey = IsNegativeFilm() ? 1 : 0;
        key.flags = 8;
        data = static_cast<unsigned short*>(db->GetData(key));
    }
    const bool colour = IsColorMode(m_colorMode);
    if (r)
        *r = data;
    if (g)
        *g = data && colour ? data + 65536 : data;
    if (b)
        *b = data && colour ? data + 2 * 65536 : data;
}

// The tables are looked up once and then kept in the members; a failed lookup is tried again on
// the next call. The key depends on image class, colour mode and negative film, and the kept
// pointers are not compared with it, so code that changes one of these has to reset them.
bool CImage::EnsureBaseGamma()
{
    if (!m_baseGammaR || !m_baseGammaG || !m_baseGammaB)
        Get2ndBaseGamma(&m_baseGammaR, &m_baseGammaG, &m_baseGammaB);
    return m_baseGammaR && m_baseGammaG && m_baseGammaB;
}

// Does nothing and still returns 0 when there is no colour world, when 48-bit matching is not
// available (even for 24-bit data), or when the pixels are not RGB. A band already turned to grey
// therefore passes through unmatched.
SInt16 CImage::DoColorSync(OpaqueCMWorldRef* world, SImageParam* param)
{
    if (!world || !param || !UImage::IsColorSync48bit())
        return 0;
    if (param->pixelType != kPixelRGB48 && param->pixelType != kPixelRGB24)
        return 0;
    return UImage::DoColorSync(param, world);
}
