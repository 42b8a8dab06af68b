// The entry points of Tamrel: the analysis of one image and the apply phase of one line.

#include "libs/restoration/DerodEntry.h"

#include <cstring>
#include <memory>

#include "libs/parallel/ParallelFor.h"
#include "libs/restoration/DerodApply.h"
#include "libs/restoration/DerodAreaScan.h"
#include "libs/restoration/DerodParam.h"
#include "libs/restoration/DerodSteps.h"

namespace {

int32_t gExecFlug[kDerodStepCount] = {1, 1, 1, 1, 1, 1};

// Pixels of a line a thread gets at least: a line is corrected in tenths of a millisecond,
// which the pool's workers share out well above this.
constexpr size_t kApplyPixelsPerPart = 1024;

// The analysis of each step; shine higher has none.
constexpr DerodView kViews[kDerodStepCount] = {
    ViewColorToneBalance, ViewBlackBalance,      ViewWhiteBalance,
    ViewContrastBalance,  ViewHighShadowBalance, nullptr,
};

uint32_t CheckDepth(uint8_t colors, uint8_t bits, int* index)
{
    if (bits != 8 && bits != 16)
        return kDerodBadBits;
    if (colors != 3)
        return kDerodBadColors;
    *index = bits == 8 ? 0 : 1;
    return kDerodOK;
}

// The apply steps `steps` over every line of the image, the lines split over the call's threads.
void ExecLineRestore(const tagDEROD_RC_BIT_INFO_DAT* record, const tagDEROD_IMAGE_INFO* imageInfo,
                     uint8_t* firstLine, unsigned steps, const DerodLineFilter* earlier)
{
    if (steps == 0)
        return;
    const DerodLineFilter filter(*record, steps, imageInfo->bBits, earlier);
    parallel::ForRanges(imageInfo->dwHeight, DerodRowGrain(imageInfo->dwWidth),
                        [&](size_t top, size_t bottom) {
                            for (size_t y = top; y < bottom; ++y)
                                filter.Apply(firstLine + y * imageInfo->dwRowBytes,
                                             imageInfo->dwWidth);
                        });
}

// The part of the image the analyses look at: the margins cut from each side. The start is
// also returned pointer-sized, since a large row stride times the top margin can pass 32 bits.
tagDEROD_IMAGE_INFO AnalysisArea(const tagDEROD_IMAGE_INFO& image,
                                 const tagDEROD_RC_BIT_INFO_DAT& record, size_t* start)
{
    const uint32_t dx = static_cast<uint32_t>(image.dwWidth * record.dMarginX);
    const uint32_t dy = static_cast<uint32_t>(image.dwHeight * record.dMarginY);
    tagDEROD_IMAGE_INFO area = image;
    area.dwWidth = image.dwWidth - 2 * dx;
    area.dwHeight = image.dwHeight - 2 * dy;
    *start = size_t(image.dwOffset) + size_t(dy) * image.dwRowBytes +
             size_t(dx) * image.bColors * image.bBits / 8;
    area.dwOffset = static_cast<uint32_t>(*start);
    return area;
}

} // namespace

uint32_t DEROD_ChkImageInfo(const tagDEROD_IMAGE_INFO* imageInfo,
                            tagDEROD_RC_BIT_INFO_DAT* rcInfo, tagDEROD_RC_BIT_INFO_DAT** record)
{
    int index = 0;
    const uint32_t result = CheckDepth(imageInfo->bColors, imageInfo->bBits, &index);
    if (result == kDerodOK)
        *record = &rcInfo[index];
    return result;
}

uint32_t DEROD_ChkImageSize(const tagDEROD_IMAGE_INFO* imageInfo)
{
    return imageInfo->dwWidth > kDerodMaxPixels || imageInfo->dwHeight > kDerodMaxPixels
               ? kDerodTooLarge
               : kDerodOK;
}

uint32_t DEROD_ChkImageLayout(const tagDEROD_IMAGE_INFO* imageInfo)
{
    const uint64_t pixelBytes =
        uint64_t(imageInfo->dwWidth) * imageInfo->bColors * imageInfo->bBits / 8;
    if (pixelBytes > imageInfo->dwRowBytes)
        return kDerodTooLarge;
    if (imageInfo->dwHeight > 0 && imageInfo->dwOffset >= imageInfo->dwRowBytes)
        return kDerodTooLarge;
    return kDerodOK;
}

uint32_t DEROD_ChkLineBytes(const tagDEROD_LINE_INFO* lineInfo)
{
    const uint64_t pixelBytes = uint64_t(lineInfo->dwPixels) * lineInfo->bColors * lineInfo->bBits / 8;
    if (lineInfo->dwBytes < pixelBytes || lineInfo->dwBytes - pixelBytes > kDerodMaxLinePadding)
        return kDerodTooLarge;
    return kDerodOK;
}

uint32_t DEROD_ChkDocumentInfo(tagDEROD_DOC_INFO* docInfo)
{
    if (docInfo->wFilm == 0) {
        docInfo->wNegative = 0;
        return kDerodOK;
    }
    if (docInfo->wFilm == 1)
        return docInfo->wNegative > 1 ? kDerodBadNegative : kDerodOK;
    return kDerodBadFilm;
}

uint32_t DEROD_ChkLineInfo(const tagDEROD_LINE_INFO* lineInfo,
                           const tagDEROD_RC_BIT_INFO_DAT* rcInfo,
                           const tagDEROD_RC_BIT_INFO_DAT** record)
{
    int index = 0;
    const uint32_t result = CheckDepth(lineInfo->bColors, lineInfo->bBits, &index);
    if (result == kDerodOK)
        *record = &rcInfo[index];
    return result;
}

void SetMinMaxDataToRCinfo(const tagDEROD_IMAGE_INFO* imageInfo, tagDEROD_RC_BIT_INFO_DAT* record)
{
    if (imageInfo->bBits == 8) {
        record->dwMaxLevel = 255;
        record->dMinChroma = -128.0;
        record->dMaxChroma = 127.0;
    } else if (imageInfo->bBits == 16) {
        record->dwMaxLevel = 65535;
        record->dMinChroma = -32768.0;
        record->dMaxChroma = 32767.0;
    } else {
        record->dwMaxLevel = 17;
    }
}

void Conv_Dat_Bit(const tagDEROD_IMAGE_INFO* imageInfo, tagDEROD_RC_BIT_INFO_DAT rcInfo[2])
{
    const bool up = imageInfo->bBits == 8;
    const tagDEROD_RC_BIT_INFO_DAT& from = rcInfo[up ? 0 : 1];
    tagDEROD_RC_BIT_INFO_DAT& to = rcInfo[up ? 1 : 0];

    to.dMarginX = from.dMarginX;
    to.dMarginY = from.dMarginY;
    to.dNeutralRate = from.dNeutralRate;
    to.dMinorHueRate = from.dMinorHueRate;
    to.dChromaDiv = from.dChromaDiv;
    std::memcpy(to.dwMeanRGB, from.dwMeanRGB, sizeof to.dwMeanRGB);
    std::memcpy(to.dwToneRGB, from.dwToneRGB, sizeof to.dwToneRGB);
    to.dWhiteGainR = from.dWhiteGainR;
    to.dWhiteGainB = from.dWhiteGainB;
    for (int c = 0; c < 3; ++c)
        to.dContrastGamma[c] = from.dContrastGamma[c];
    to.dwBlendRate = from.dwBlendRate;
    to.dwExpRate = from.dwExpRate;
    to.dwMeanRate = from.dwMeanRate;
    to.dwNeutralLow = from.dwNeutralLow;
    to.dwNeutralHigh = from.dwNeutralHigh;
    to.dBlendGain = from.dBlendGain;
    to.dSuppressGain = from.dSuppressGain;
    to.dMeanGain = from.dMeanGain;
    to.dwHighShadowMode = from.dwHighShadowMode;
    for (int c = 0; c < 3; ++c) {
        to.dShineRGB[c] = from.dShineRGB[c];
        to.dwBlackRGB[c] = up ? from.dwBlackRGB[c] << 8 : from.dwBlackRGB[c] >> 8;
        to.dwHighRGB[c] = up ? from.dwHighRGB[c] << 8 : from.dwHighRGB[c] >> 8;
        to.dwShadowRGB[c] = up ? from.dwShadowRGB[c] << 8 : from.dwShadowRGB[c] >> 8;
    }
    // -1.0 marks contrast balance off in both depths.
    if (from.dContrastMean < 0.0)
        to.dContrastMean = from.dContrastMean;
    else
        to.dContrastMean = up ? from.dContrastMean * 256.0 : from.dContrastMean / 256.0;
}

uint32_t DERODInciry(const uint8_t* paramData, uint32_t paramSize, const char* productKey,
                     const tagDEROD_DOC_INFO* docInfo, tagDEROD_RC_BIT_INFO_DAT* rcInfo,
                     uint16_t level, const tagDEROD_IMAGE_INFO* imageInfo, uint8_t* pixels)
{
    if (docInfo == nullptr || rcInfo == nullptr || imageInfo == nullptr || pixels == nullptr)
        return kDerodFailure;
    std::memset(rcInfo, 0, 2 * sizeof(tagDEROD_RC_BIT_INFO_DAT));
    tagDEROD_DOC_INFO doc = *docInfo;

    tagDEROD_RC_BIT_INFO_DAT* record = nullptr;
    uint32_t result = DEROD_ChkImageInfo(imageInfo, rcInfo, &record);
    if (result == kDerodOK)
        result = DEROD_ChkImageSize(imageInfo);
    if (result == kDerodOK)
        result = DEROD_ChkImageLayout(imageInfo);
    if (result == kDerodOK)
        result = DEROD_ChkDocumentInfo(&doc);
    tagDEROD_PARAM paramSet{};
    if (result == kDerodOK)
        result = DEROD_SetParam(&paramSet, paramData, paramSize, productKey, &doc, level);
    if (result != kDerodOK)
        return result;

    tagDEROD_PARAM variant8, variant16;
    SetConvParam(&paramSet, rcInfo, &variant8, &variant16);
    const tagDEROD_PARAM& working = imageInfo->bBits == 8 ? variant8 : variant16;
    SaveDataToRCinfo(&working, record);
    SetMinMaxDataToRCinfo(imageInfo, record);

    size_t areaStart = 0;
    const tagDEROD_IMAGE_INFO area = AnalysisArea(*imageInfo, *record, &areaStart);
    const uint8_t* areaPixels = pixels + areaStart;
    uint8_t* imagePixels = pixels + imageInfo->dwOffset;
    // The steps that change each channel by its own value are not written into the image one
    // by one: the analyses after them read the image through their tables, and they are
    // written together with the next step that mixes the channels, or at the end.
    unsigned pending = 0;
    std::unique_ptr<const DerodLineFilter> through;
    for (int s = 0; s < kDerodStepCount; ++s) {
        if (gExecFlug[s] == 0)
            continue;
        if (kViews[s] != nullptr) {
            const AreaThroughTables seen(through ? through->ChannelTables() : nullptr);
            result = kViews[s](&working, record, 0, &area, areaPixels);
            if (result != kDerodOK) {
                ExecLineRestore(record, imageInfo, imagePixels, pending, through.get());
                return result;
            }
        }
        if ((1u << s) & kDerodChannelSteps) {
            pending |= 1u << s;
            through = std::make_unique<const DerodLineFilter>(*record, pending, imageInfo->bBits,
                                                              through.get());
        } else {
            ExecLineRestore(record, imageInfo, imagePixels, pending | (1u << s), through.get());
            pending = 0;
            through.reset();
        }
    }
    ExecLineRestore(record, imageInfo, imagePixels, pending, through.get());
    Conv_Dat_Bit(imageInfo, rcInfo);
    return kDerodOK;
}

uint32_t DERODExecute(const tagDEROD_RC_BIT_INFO_DAT* rcInfo, const tagDEROD_LINE_INFO* lineInfo,
                      const uint8_t* source, uint8_t* destination)
{
    if (rcInfo == nullptr || lineInfo == nullptr || source == nullptr || destination == nullptr)
        return kDerodFailure;
    const tagDEROD_RC_BIT_INFO_DAT* record = nullptr;
    if (const uint32_t result = DEROD_ChkLineInfo(lineInfo, rcInfo, &record); result != kDerodOK)
        return result;
    if (lineInfo->dwPixels > kDerodMaxPixels)
        return kDerodTooLarge;
    if (const uint32_t result = DEROD_ChkLineBytes(lineInfo); result != kDerodOK)
        return result;
    // A record no analysis prepared (the pair a failed analysis leaves cleared) would clamp
    // every sample to 0; such a line passes as scanned, as its preview was shown.
    const unsigned steps = DerodEnabledSteps(gExecFlug);
    if (steps == 0 || record->dwMaxLevel != (lineInfo->bBits == 8 ? 255u : 65535u)) {
        std::memcpy(destination, source, lineInfo->dwBytes);
        return kDerodOK;
    }
    const std::shared_ptr<const DerodLineFilter> filter =
        DerodFilterFor(*record, steps, lineInfo->bBits);
    // The line's pixels over the call's threads, each part corrected on its own from the source
    // into the destination (every pixel's result depends on that pixel alone); the bytes past
    // the pixels as they are.
    const size_t pixelBytes = size_t(3) * lineInfo->bBits / 8;
    const size_t pixelEnd = size_t(lineInfo->dwPixels) * pixelBytes;
    parallel::ForRanges(lineInfo->dwPixels, kApplyPixelsPerPart, [&](size_t from, size_t to) {
        filter->Apply(source + from * pixelBytes, destination + from * pixelBytes,
                      uint32_t(to - from));
    });
    std::memcpy(destination + pixelEnd, source + pixelEnd, lineInfo->dwBytes - pixelEnd);
    return kDerodOK;
}

uint32_t DERODConfig(const int32_t* flags)
{
    if (flags == nullptr)
        return kDerodFailure;
    std::memcpy(gExecFlug, flags, sizeof gExecFlug);
    return kDerodOK;
}
