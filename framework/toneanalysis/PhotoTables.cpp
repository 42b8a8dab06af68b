/*
 * Turns the photo analysis of a working histogram into one or three tone tables and returns the
 * exposure code the analysis gave. The four entry points differ only in the parameter words of
 * IPPforSTAD they pass on; Version10 and Version11 do the work. Each worker runs the analysis,
 * asks Channels for the tables to fill and their base curves, then picks a table writer according
 * to the switch level. The results are held in function statics, so calls into the same worker
 * must not overlap.
 */
#include "framework/toneanalysis/PhotoTables.h"

#include <algorithm>

#include "framework/toneanalysis/PhotoAnalysis.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneCurves.h"
#include "framework/toneanalysis/ToneTableChannels.h"

namespace stad {
namespace {

constexpr UInt16 kGammaLimit = 280;

UInt16 Version10(const UInt32* heap, UInt32 samples, UInt8 switchLevel, UInt16 p01, UInt16 p02,
                 UInt16 p04, UInt16 p05, UInt16 p06, void* r, void* g, void* b)
{
    static double ResultGamma;
    static UInt16 ResultHighlight, ResultShadow, ResultExposure;
    ResultExposure = AnalyzeGammaPhoto_ver10(heap, samples, p01, p02, kGammaLimit, p04, p05, p06,
                                             IPPforSTAD.fPhotoParameterF1, &ResultGamma,
                                             &ResultHighlight, &ResultShadow);
    void* tables[3];
    const UInt16* bases[3];
    int n = Channels(r, g, b, tables, bases);
    if (OnSecondBase(switchLevel)) {
        // The 8-bit levels become 16-bit indexes into the base curves, pushed about half a step
        // outwards: highlight 200 gives 51327 and shadow 10 gives 2433. Shadow 0 would give -127,
        // so it is raised to 0 to stay inside the curve.
        int highlight = std::min(ResultHighlight * 256 + 127, 65535);
        int shadow = std::max(ResultShadow * 256 - 127, 0);
        // One output range for every channel: the widest their base curves give.
        int outMax = 0, outMin = 65535;
        for (int c = 0; c < n; ++c) {
            outMax = std::max<int>(outMax, bases[c][highlight]);
            outMin = std::min<int>(outMin, bases[c][shadow]);
        }
        // A second loop is needed because no table can be written until every channel has widened
        // the range.
        for (int c = 0; c < n; ++c)
            AdaptiveGammaPhotoCalulateType2(ResultGamma, outMax, outMin, outMax - outMin + 1,
                                            bases[c], tables[c]);
    } else {
        for (int c = 0; c < n; ++c)
            AdaptiveGammaPhotoCalulateType1(ResultGamma, ResultHighlight, ResultShadow, tables[c]);
    }
    return ResultExposure;
}

UInt16 Version11(const UInt32* heap, UInt32 samples, UInt8 switchLevel, const UInt32* block,
                 void* r, void* g, void* b)
{
    static double ResultGamma;
    static ToneTailPoints result;
    // Parameter words are stored unsigned and read back as signed here, so 0xFFFFFFFF arrives as
    // -1.
    auto e = [&](int i) { return int(SInt32(block[i])); };
    const double d1 = IPPforSTAD.fPhotoParameterD1;
    // The block's word order is not the argument order: words 15 and 16 go first, word 14 follows
    // the gamma limit, and word 25 comes last, after 27. Words 18 to 23 go to the strength below
    // instead.
    UInt16 exposure = AnalyzeGammaPhoto_ver11(
        heap, samples, d1, e(15), e(16), kGammaLimit, e(14), e(0), e(1), e(2), e(3), e(4), e(5),
        e(6), e(7), e(8), e(9), e(10), e(11), e(12), e(13), e(24), e(26), e(27), e(25),
        &ResultGamma, &result.catchlight, &result.highlightMax, &result.highlightMin,
        &result.midtoneMax, &result.midtoneMin, &result.shadowMax, &result.shadowMin,
        &result.solid);
    ToneTailStrength strength{d1, e(18), e(19), e(20), e(21), e(22), e(23)};
    void* tables[3];
    const UInt16* bases[3];
    int n = Channels(r, g, b, tables, bases);
    for (int c = 0; c < n; ++c) {
        if (OnSecondBase(switchLevel))
            AdaptiveGammaPhotoCalulateType4(ResultGamma, result, strength, bases[c], tables[c]);
        else
            AdaptiveGammaPhotoCalulateType3(ResultGamma, result, strength, tables[c]);
    }
    return exposure;
}

// Keeps the low half of a parameter word, so 0x00012345 becomes 0x2345.
UInt16 Low16(UInt32 v) { return UInt16(v & 0xFFFF); }

} // namespace

UInt16 AdaptiveGammaPhoto_ver10(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r, void* g,
                                void* b)
{
    const UInt32* p = IPPforSTAD.Ver10Parameter;
    return Version10(heap, samples, switchLevel, Low16(p[3]), Low16(p[4]), Low16(p[2]),
                     Low16(p[5]), Low16(p[6]), r, g, b);
}

UInt16 AdaptiveGammaIllustration_ver10(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                       const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r,
                                       void* g, void* b)
{
    // Illustrations always take exposure mode 1.
    const UInt32* p = IPPforSTAD.Ver10Parameter;
    // Words 11 to 14 take the places that words 3 to 6 have for photos.
    return Version10(heap, samples, switchLevel, Low16(p[11]), Low16(p[12]), 1, Low16(p[13]),
                     Low16(p[14]), r, g, b);
}

UInt16 AdaptiveGammaPhoto_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r, void* g,
                                void* b)
{
    return Version11(heap, samples, switchLevel, IPPforSTAD.PhotoVer11Parameter, r, g, b);
}

UInt16 AdaptiveGammaIllustration_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                       const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*, void* r,
                                       void* g, void* b)
{
    return Version11(heap, samples, switchLevel, IPPforSTAD.IllustrationVer11Parameter, r, g, b);
}

} // namespace stad
