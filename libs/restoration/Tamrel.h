#pragma once
// Tamrel, the faded-colour restoration library. The analysis (DERODInciry) measures a faded
// image once, corrects it in place and fills a restoration record; the apply phase
// (DERODExecute) corrects each line of the final scan from that record alone.
// One call at a time: the step flags and the level histogram are process-wide.

#include <cstddef>
#include <cstdint>

#define TAMREL_EXPORT extern "C" __attribute__((visibility("default")))

// The image given to the analysis. Samples are R, G, B interleaved; 16-bit samples are in
// host order, as the framework's image buffers hold them.
struct tagDEROD_IMAGE_INFO {
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint32_t dwRowBytes;  // must hold dwWidth pixels
    uint32_t dwOffset;    // of the first pixel from the pixel pointer; less than dwRowBytes
    uint8_t bColors;    // must be 3
    uint8_t bBits;      // 8 or 16
};
static_assert(sizeof(tagDEROD_IMAGE_INFO) == 20);
static_assert(offsetof(tagDEROD_IMAGE_INFO, dwOffset) == 12);
static_assert(offsetof(tagDEROD_IMAGE_INFO, bColors) == 16 &&
              offsetof(tagDEROD_IMAGE_INFO, bBits) == 17);

struct tagDEROD_DOC_INFO {
    uint16_t wFilm;      // 0 print on the glass, 1 film
    uint16_t wNegative;  // 1 negative film; read only on film
    uint16_t wDocType;   // 0x1000 text, 0x2000 illustration, 0x3000 photo (top four bits count)
};
static_assert(sizeof(tagDEROD_DOC_INFO) == 6);

// One line of the final scan.
struct tagDEROD_LINE_INFO {
    uint32_t dwPixels;
    uint32_t dwBytes;  // copied from source to destination: the pixels and at most 63 more
    uint8_t bColors;
    uint8_t bBits;
};
static_assert(sizeof(tagDEROD_LINE_INFO) == 12);
static_assert(offsetof(tagDEROD_LINE_INFO, bColors) == 8 &&
              offsetof(tagDEROD_LINE_INFO, bBits) == 9);

// The restoration record. The caller passes two: element 0 serves 8-bit lines, element 1
// 16-bit lines. The framework stores the pair field by field, so the layout is fixed at
// 4-byte alignment. "Own scale" levels are 0..255 in element 0 and 0..65535 in element 1;
// the colour tone fields stay in 8-bit scale in both.
#pragma pack(push, 4)
struct tagDEROD_RC_BIT_INFO_DAT {
    double dMarginX;
    double dMarginY;
    double dNeutralRate;
    double dMinorHueRate;
    double dChromaDiv;
    uint32_t dwMeanRGB[3];
    uint32_t dwToneRGB[256][3];
    uint32_t dwBlackRGB[3];
    double dWhiteGainR;
    double dWhiteGainB;
    double dContrastMean;      // -1.0 when contrast balance is off
    double dContrastGamma[3];  // -1.0 when off
    uint32_t dwReserved[2];
    uint32_t dwHighRGB[3];
    uint32_t dwShadowRGB[3];
    uint32_t dwMaxLevel;
    double dMinChroma;
    double dMaxChroma;
    uint32_t dwNeutralU;
    uint32_t dwNeutralV;
    uint32_t dwBlendRate;
    uint32_t dwExpRate;
    uint32_t dwMeanRate;
    uint32_t dwNeutralLow;
    uint32_t dwNeutralHigh;
    double dBlendGain;
    double dSuppressGain;
    double dMeanGain;
    uint32_t dwContrastUpper;
    uint32_t dwContrastLower;
    uint32_t dwSpare1;
    uint32_t dwSpare2;
    uint32_t dwHighShadowMode;
    int32_t lOutHighRGB[3];
    int32_t lOutLowRGB[3];
    double dShineRGB[3];
};
#pragma pack(pop)
static_assert(sizeof(tagDEROD_RC_BIT_INFO_DAT) == 3356);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwMeanRGB) == 40);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwToneRGB) == 52);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwBlackRGB) == 3124);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dWhiteGainR) == 3136);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dContrastMean) == 3152);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dContrastGamma) == 3160);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwReserved) == 3184);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwHighRGB) == 3192);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwShadowRGB) == 3204);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwMaxLevel) == 3216);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dMinChroma) == 3220);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dMaxChroma) == 3228);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwNeutralU) == 3236);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwNeutralHigh) == 3260);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dBlendGain) == 3264);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dMeanGain) == 3280);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwContrastUpper) == 3288);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwSpare1) == 3296);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dwHighShadowMode) == 3304);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, lOutHighRGB) == 3308);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, lOutLowRGB) == 3320);
static_assert(offsetof(tagDEROD_RC_BIT_INFO_DAT, dShineRGB) == 3332);

// The parameter set of one record of the parameter file, decoded (8-bit variant as read;
// the 16-bit variant holds the level-valued fields times 256).
struct tagDEROD_PARAM {
    double dMarginX;
    double dMarginY;
    uint32_t dwNeutralU;
    uint32_t dwNeutralV;
    uint32_t dwMinorHueDiv;
    uint32_t dwBlendRate;
    uint32_t dwExpRate;
    uint32_t dwMeanRate;
    uint32_t dwNeutralLow;
    uint32_t dwNeutralHigh;
    double dBlendGain;
    double dSuppressGain;
    double dMeanGain;
    uint32_t dwToneSmooth;
    uint32_t dwBlackLevel;
    uint32_t dwBlackRate;
    uint32_t dwBlackCumRate;
    uint32_t dwBlackDevR;
    uint32_t dwBlackDevB;
    uint32_t dwWhiteLevel;
    uint32_t dwWhiteRate;
    uint32_t dwWhiteCumRate;
    uint32_t dwWhiteDevR;
    uint32_t dwWhiteDevB;
    double dWhiteTintA;
    double dWhiteTintB;
    uint32_t dwContrastUpper;
    uint32_t dwContrastLower;
    uint32_t dwContrastPerChannel;
    uint32_t dwContrastTargetRGB[3];
    uint32_t dwContrastOffset;
    uint32_t dwLevelUpper;
    uint32_t dwLevelLower;
    double dSpareRate1;
    double dSpareRate2;
    uint32_t dwSpare1;
    uint32_t dwSpare2;
    uint32_t dwHighShadowMode;
    double dHighRate[3];
    double dShadowRate[3];
    int32_t lOutHighRGB[3];
    int32_t lOutLowRGB[3];
    double dShineRGB[3];
};

// Result codes (the low 8 bits count).
enum : uint32_t {
    kDerodOK = 0,
    kDerodBadColors = 16,
    kDerodBadBits = 17,
    kDerodBadFilm = 18,
    kDerodBadNegative = 19,
    kDerodTooLarge = 20,
    kDerodZeroDenominator = 48,
    kDerodBadContainer = 209,
    kDerodContainerLength = 210,
    kDerodNoModule = 211,
    kDerodModuleLength = 212,
    kDerodBadModule = 213,
    kDerodNoProduct = 214,
    kDerodSubBlockLength = 215,
    kDerodNoRecord = 216,
    kDerodFailure = 255,
};

inline constexpr uint32_t kDerodModuleId = 0x10900;
inline constexpr int kDerodStepCount = 6;

// The analysis: finds the record for the product, document and level (0, 1, 2) in the
// parameter container, analyses and corrects the image in place, fills both records.
TAMREL_EXPORT uint32_t DERODInciry(const uint8_t* paramData, uint32_t paramSize,
                                   const char* productKey, const tagDEROD_DOC_INFO* docInfo,
                                   tagDEROD_RC_BIT_INFO_DAT* rcInfo, uint16_t level,
                                   const tagDEROD_IMAGE_INFO* imageInfo, uint8_t* pixels);

// The apply phase for one line; source and destination must not overlap.
TAMREL_EXPORT uint32_t DERODExecute(const tagDEROD_RC_BIT_INFO_DAT* rcInfo,
                                    const tagDEROD_LINE_INFO* lineInfo, const uint8_t* source,
                                    uint8_t* destination);

// Replaces the six step flags (colour tone, black, white, contrast, highlight/shadow,
// shine higher) for every later call.
TAMREL_EXPORT uint32_t DERODConfig(const int32_t* flags);

// Range check of an 8-bit parameter set: 0 or 48.
TAMREL_EXPORT uint32_t DEROD_CHK_ParamDat(const tagDEROD_PARAM* paramSet);

// The level histogram of the highlight/shadow analysis: R, G, B counts interleaved per level.
extern "C" __attribute__((visibility("default"))) uint32_t dwRGB_Hist[65536 * 3];
